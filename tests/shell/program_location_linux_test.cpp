// The program's folder on Linux: the path is file-system bytes (UTF-8) and is cut at its
// last "/" byte. The cases of both builds are program_location_test.cpp.
#include <vector>

#include "shell/program_in_a_folder.h"

namespace zerlith::testing {

std::vector<ProgramPathCase> program_paths() {
    return {
        {"plain", "/opt/zerlith/zerlith", "/opt/zerlith"},
        {"in the root", "/zerlith", "/"},
        {"no separator", "zerlith", ""},
        {"one Chinese character", "/opt/站/zerlith", "/opt/站"},
        {"three Chinese characters", "/home/李/权重器/zerlith", "/home/李/权重器"},
        {"Chinese file name", "/opt/z/站长工具", "/opt/z"},
    };
}

}  // namespace zerlith::testing
