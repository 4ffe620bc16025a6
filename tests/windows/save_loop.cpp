// Saves two texts over one data file in turn, for ever, until it is killed: the other
// program of the crash-safety test, which kills it at a random moment.
//   save_loop <path>

#include <windows.h>

#include <string>

#include "shell/data_files/data_file_access.h"
#include "support/wide_text_windows.h"

int main() {
    // The path comes as the system's wide command line, whatever characters it holds.
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 2)
        return 2;
    const std::string path = zerlith::testing::utf8(arguments[1]);
    const std::string texts[] = {std::string(std::size_t{4} << 20, 'a'),
                                 std::string(std::size_t{4} << 20, 'b') + "end"};
    for (std::size_t saves = 0;; ++saves)
        zerlith::replace_data_file(path, texts[saves % 2]);
}
