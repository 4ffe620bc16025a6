// A stand-in for the program's start, for the program location tests: makes the folder of
// its own program file current as the program does, then prints that directory and the
// domain list loaded from data/url.txt below it, one line each.

#include <cstdio>

#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"
#include "shell/program/program_location.h"

int main() {
    zerlith::make_program_folder_current();
    const zerlith::Text folder = zerlith::current_directory();
    zerlith::DataFiles files;
    const zerlith::Text list =
        files.load_data_file(zerlith::data_paths_below(folder).domain_list_file);
    std::printf("%s\n%s\n", folder.c_str(), list.c_str());
    return 0;
}
