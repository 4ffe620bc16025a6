#pragma once
// Start-up: the program's folder as the current directory, the data files tied to the
// window's events, and the window-created sequence that fills the hidden window.

#include "lookups/text.h"

namespace zerlith {

class DataFileState;
class MainWindow;
class ViewOperations;

// The saves on change of the three persisted boxes and the taking of a picked delay.
void connect_persisted_state(MainWindow& window, DataFileState& state);

// The data paths from `current_directory`, the boxes and the delay setting from their
// files, the ten tips, and the start-up message in 状态框.
void run_window_created_sequence(ViewOperations& view, DataFileState& state,
                                 const Text& current_directory);

}  // namespace zerlith
