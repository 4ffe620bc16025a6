#pragma once
// The program's window over a data folder of its own: MainWindow with its DataFileState over
// a temporary folder's data/, tied together by connect_persisted_state and filled by the
// window-created sequence, on Qt's offscreen platform, as the program starts.

#include <unistd.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "lookups/text.h"
#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"
#include "shell/program/startup.h"
#include "shell/qt/main_window.h"
#include "shell/qt/persisted_state_wiring.h"
#include "shell/qt/ui_thread.h"
#include "shell/view/view_operations.h"

namespace zerlith::bench {

// A benchmark's QApplication, on Qt's offscreen platform unless the environment names one.
class OffscreenApplication : public QApplication {
  public:
    OffscreenApplication(int& argc, char** argv)
        : QApplication(offscreen_unless_named(argc), argv) {}

  private:
    static int& offscreen_unless_named(int& argc) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
};

// A temporary folder with an empty data/ in it, removed with everything in it at the end.
class DataFolder {
  public:
    DataFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zerlith-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(EXIT_FAILURE);
        }
        folder_ = pattern;
        std::filesystem::create_directory(folder_ / "data");
    }
    ~DataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    const std::filesystem::path& path() const { return folder_; }
    std::string data_file(const char* name) const { return (folder_ / "data" / name).string(); }

  private:
    std::filesystem::path folder_;
};

class ProgramWindow {
  public:
    // Starts on the data files in `folder` as they are.
    ProgramWindow(const DataFolder& folder, DataFiles::FlushPolicy policy) : files_(policy) {
        connect_persisted_state(window_, state_);
        run_window_created_sequence(window_.view(), state_, folder.path().string());
        window_.show();
        QApplication::processEvents();
    }

    ViewOperations& view() { return window_.view(); }

  private:
    UiThread ui_;
    DataFiles files_;
    DataFileState state_{files_};
    MainWindow window_{ui_, &state_};
};

}  // namespace zerlith::bench
