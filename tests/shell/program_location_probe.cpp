// A stand-in for the program's start, for the program location tests: makes the folder of
// its own program file current as the program does, loads the data files below it as
// start-up does (each load followed by the save that the box's change makes, which creates a
// missing file with 0 bytes and leaves a loaded one alone), then prints that directory and
// the domain list, one line each. Given a text, it then saves it over the domain list file,
// as typing into the box does, and prints "saved" or "not saved".
//   program_location_probe [typed text]

#include <cstdio>

#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"
#include "shell/program/program_location.h"

int main(int argc, char** argv) {
    zerlith::make_program_folder_current();
    const zerlith::Text folder = zerlith::current_directory();
    const zerlith::DataPaths paths = zerlith::data_paths_below(folder);
    zerlith::DataFiles files;
    zerlith::Text list;
    for (const zerlith::Text* box_file :
         {&paths.domain_list_file, &paths.single_report_file, &paths.batch_report_file}) {
        const zerlith::Text loaded = files.load_data_file(*box_file);
        files.save_text(*box_file, loaded);
        if (box_file == &paths.domain_list_file)
            list = loaded;
    }
    files.close_all_data_files();
    std::printf("%s\n%s\n", folder.c_str(), list.c_str());
    if (argc == 2)
        std::printf("%s\n",
                    files.save_text(paths.domain_list_file, argv[1]) ? "saved" : "not saved");
    return 0;
}
