#pragma once
// Zerlith installed for a user by scripts/install.sh from the program of this build, into a
// prefix in a fresh temporary folder:
//
//   prefix/      what the script installs there (lib/zerlith, bin, share)
//   home/        HOME of the script and of the programs the tests start
//   elsewhere/   a folder to start the program from that is not its own

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace zerlith::install {

class InstalledForUser {
  public:
    // Runs the install; see install_result() for how it went.
    InstalledForUser();

    const testing::ToolResult& install_result() const { return install_result_; }
    // scripts/install.sh with these arguments, its stdout and stderr together.
    testing::ToolResult run_script(const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& extra_environment = {}) const;
    testing::ToolResult install_again() const;
    testing::ToolResult uninstall() const;

    std::string prefix() const { return root_ / "prefix"; }
    std::string program_folder() const { return prefix() + "/lib/zerlith"; }
    std::string data_folder() const { return program_folder() + "/data"; }
    std::string launcher() const { return prefix() + "/bin/zerlith"; }
    // The one desktop entry and the one metainfo file installed ("" when not exactly one).
    std::string desktop_entry() const;
    std::string metainfo() const;
    std::string icon_theme() const { return prefix() + "/share/icons/hicolor"; }
    std::string home_folder() const { return root_ / "home"; }
    std::string elsewhere_folder() const { return root_ / "elsewhere"; }
    // Every file and link under the prefix, relative to it, sorted.
    std::vector<std::string> files_under_prefix() const;

  private:
    testing::TempFolder root_;
    testing::ToolResult install_result_;
};

// The value of `key` in the [Desktop Entry] group of a desktop entry's text; "" when absent.
std::string desktop_entry_value(const std::string& entry_text, const std::string& key);

// The program's own environment in the tests: the test's PATH and locale, HOME of `home`,
// the sanitizers' options of a sanitizer build.
std::vector<std::string> base_environment(const std::string& home);

}  // namespace zerlith::install
