/*
 * Builds a throwaway installation tree and gives its paths to the tests. The constructor creates
 * the folders, copies the built program in and writes a shell-script opener. The script appends
 * its arguments as one line to opened-pages.log, and opened_pages reads that log back.
 */
#include "e2e/installed_program.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zerlith::e2e {

namespace fs = std::filesystem;

InstalledProgram::InstalledProgram(const std::string& built_program) {
    for (const char* folder : {"app/data", "bin", "elsewhere", "home"})
        fs::create_directories(root_.path() / folder);
    fs::create_directories(runtime_folder());
    // Permissions are replaced with owner-only access (0700) on the runtime folder.
    fs::permissions(runtime_folder(), fs::perms::owner_all, fs::perm_options::replace);

    std::error_code error;
    fs::copy_file(built_program, program_file(), fs::copy_options::overwrite_existing, error);
    // A failed copy is recorded but does not stop construction, so the test goes on and fails
    // later at start-up.
    if (error)
        ADD_FAILURE() << "the program " << built_program
                      << " could not be copied: " << error.message();

    // The program hands every web page it opens to xdg-open; this one only writes down
    // what it was given.
    const std::string opener = opener_folder() + "/xdg-open";
    // "$*" joins all arguments with blanks, so each call leaves exactly one line, even when it has
    // several arguments.
    testing::write_file(opener, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" +
                                    root_ / "opened-pages.log" + "'\nexit 0\n");
    // Replaces the mode with 0750 so the script can be run.
    fs::permissions(opener, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::replace);
}

std::string InstalledProgram::opened_pages() const {
    // Before any call the log does not exist, which reads as "".
    return testing::read_file(root_ / "opened-pages.log").value_or("");
}

}  // namespace zerlith::e2e
