#pragma once
// The program's folder as both builds find it: the cut of a program file's path at its last
// separator, checked on a table each build gives (program_paths(): "/" on Linux, "\" on
// Windows), and the program location probe copied into a folder and started from another,
// which must make its own folder current and use the data beside it.

#include <ostream>
#include <string>
#include <vector>

#include "support/files.h"

namespace zerlith::testing {

struct ProgramPathCase {
    const char* what;
    const char* path;    // UTF-8, as the program holds paths
    const char* folder;  // what the cut leaves
    friend void PrintTo(const ProgramPathCase& c, std::ostream* out) { *out << c.what; }
};

// This build's paths: program_location_linux_test.cpp, program_location_windows_test.cpp.
std::vector<ProgramPathCase> program_paths();

// The probe copied into the folder `app` below `folder`, with data\url.txt beside it holding
// "beside.com", started from another folder with data of its own and given a text to save:
// it must name `app`, load and save the list beside it and make the first start's files
// there, and leave the other folder's data alone.
void expect_the_probe_uses_the_data_beside_it(const ScratchFolder& folder, const std::string& app);

}  // namespace zerlith::testing
