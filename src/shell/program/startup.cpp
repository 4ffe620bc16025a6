/*
 * Runs the steps that follow the window's creation. The data paths are built from the current
 * directory before the boxes and the delay setting are loaded. Each tip then goes to its control
 * by index, and the start-up status comes last.
 */
#include "shell/program/startup.h"

#include "shell/data_files/data_file_state.h"
#include "shell/model/tip_table.h"
#include "shell/model/window_texts.h"
#include "shell/view/view_operations.h"

namespace zerlith {

void run_window_created_sequence(ViewOperations& view, DataFileState& state,
                                 const Text& current_directory) {
    state.build_data_paths(current_directory);
    state.load_boxes(view);
    state.load_delay_setting();
    const WindowTexts& texts = window_texts();
    for (std::size_t i = 0; i < kTipControls.size(); ++i)
        view.add_tooltip(kTipControls[i], texts.tips[i], kTipNoIcon);
    view.set_control_text(Control::状态框, texts.started);
}

}  // namespace zerlith
