#pragma once
// Start-up: the window-created sequence that fills the hidden window from the data files.

#include "lookups/text.h"

namespace zerlith {

class DataFileState;
class ViewOperations;

// The data paths from `current_directory`, the boxes and the delay setting from their
// files, the ten tips, and the start-up message in 状态框.
void run_window_created_sequence(ViewOperations& view, DataFileState& state,
                                 const Text& current_directory);

}  // namespace zerlith
