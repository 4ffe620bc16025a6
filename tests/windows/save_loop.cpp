// Saves two texts over one data file in turn, for ever, until it is killed: the other
// program of the crash-safety test, which kills it at a random moment.
//   save_loop <path>

#include <string>

#include "shell/data_files/data_file_access.h"

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const std::string texts[] = {std::string(std::size_t{4} << 20, 'a'),
                                 std::string(std::size_t{4} << 20, 'b') + "end"};
    for (std::size_t saves = 0;; ++saves)
        zerlith::replace_data_file(argv[1], texts[saves % 2]);
}
