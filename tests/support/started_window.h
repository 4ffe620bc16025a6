#pragma once
// The real Qt window started over a folder's data files as the program starts it: built on
// the data files' state, its box changes saved through it, and filled by the window-created
// sequence; the caller shows it once it has connected what it watches.

#include <optional>
#include <string>

#include "shell/data_files/data_file_state.h"
#include "shell/program/startup.h"
#include "shell/qt/main_window.h"
#include "shell/qt/persisted_state_wiring.h"
#include "shell/qt/ui_thread.h"

namespace zerlith::testing {

inline MainWindow& start_as_the_program_does(std::optional<MainWindow>& window, UiThread& ui,
                                             DataFileState& state, const std::string& folder) {
    window.emplace(ui, &state);
    connect_persisted_state(*window, state);
    run_window_created_sequence(window->view(), state, folder);
    return *window;
}

}  // namespace zerlith::testing
