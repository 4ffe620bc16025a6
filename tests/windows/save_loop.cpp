// Saves two texts over one data file in turn, for ever, until it is killed: the other
// program of the crash-safety test, which kills it at a random moment.
//   save_loop <path>

#include <windows.h>

#include <string>
#include <vector>

#include "shell/data_files/data_file_access.h"
#include "support/wide_text_windows.h"

int main() {
    const std::vector<std::string> arguments = zerlith::testing::utf8_arguments();
    if (arguments.size() != 2)
        return 2;
    const std::string texts[] = {std::string(std::size_t{4} << 20, 'a'),
                                 std::string(std::size_t{4} << 20, 'b') + "end"};
    for (std::size_t saves = 0;; ++saves)
        zerlith::replace_data_file(arguments[1], texts[saves % 2]);
}
