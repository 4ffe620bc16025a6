#pragma once
// The program installed as a distribution would lay it out, in a fresh temporary folder:
//
//   app/zerlith       a copy of the built program
//   app/data/         empty, beside it
//   bin/xdg-open      a stand-in web page opener that records each call as a line
//   opened-pages.log  what it recorded
//   elsewhere/        a folder to start the program from that is not its own

#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace zerlith::e2e {

class InstalledProgram {
  public:
    explicit InstalledProgram(const std::string& built_program);

    std::string program_file() const { return root_ / "app/zerlith"; }
    std::string app_folder() const { return root_ / "app"; }
    // app/data/<name>
    std::string data_file(const std::string& name) const { return root_ / ("app/data/" + name); }
    // The folder holding the stand-in xdg-open, to go first on the program's PATH.
    std::string opener_folder() const { return root_ / "bin"; }
    // Every call of the stand-in opener, one line each ("" when it was never called).
    std::string opened_pages() const;
    std::string elsewhere_folder() const { return root_ / "elsewhere"; }
    // A folder of the installation's own for HOME and the runtime folder of the program.
    std::string home_folder() const { return root_ / "home"; }
    std::string runtime_folder() const { return root_ / "runtime"; }
    std::string log_file() const { return root_ / "zerlith.log"; }

  private:
    testing::TempFolder root_;
};

}  // namespace zerlith::e2e
