/*
 * Wires the main window's box-changed signals to the data-file saves, and runs the sequence that
 * fills the window once it is created. The data paths must be built before the boxes and the delay
 * setting are loaded from them. The tips are added in kTipControls order, matched by index against
 * window_texts().tips.
 */
#include "shell/startup.h"

#include <array>

#include "shell/data_file_state.h"
#include "shell/gbk_edit_box.h"
#include "shell/main_window.h"
#include "shell/view_operations.h"
#include "shell/window_texts.h"

namespace zerlith {

namespace {

// The controls of the tips, in the order of window_texts().tips.
constexpr std::array kTipControls = {
    Control::pr编辑框,       Control::多行编辑框, Control::pr按钮, Control::域名编辑框,
    Control::多行域名编辑框, Control::延时组合框, Control::标签1,  Control::多行按钮,
    Control::简单超文本框1,  Control::状态框,
};

constexpr int kNoIcon = -1;

}  // namespace

void connect_persisted_state(MainWindow& window, DataFileState& state) {
    ViewOperations& view = window.view();
    // The saves run on the user-interface thread and read the box's bytes where they are.
    const auto save = [&](Control box) {
        // The static_cast assumes that each of the three saved controls is a GbkEditBox. The
        // pointer is taken once, at connect time, and captured by value.
        const auto* edit_box = static_cast<const GbkEditBox*>(window.control(box));
        return
            [&view, &state, box, edit_box] { state.save_on_change(view, box, edit_box->text()); };
    };
    QObject::connect(&window, &MainWindow::domainListBoxChanged, &window,
                     save(Control::多行域名编辑框));
    QObject::connect(&window, &MainWindow::prBoxChanged, &window, save(Control::pr编辑框));
    QObject::connect(&window, &MainWindow::batchReportBoxChanged, &window,
                     save(Control::多行编辑框));
    // view and state are captured by reference, so both must outlive the window's connections.
    QObject::connect(&window, &MainWindow::delayPicked, &window,
                     [&] { state.take_picked_delay(view); });
}

void run_window_created_sequence(ViewOperations& view, DataFileState& state,
                                 const Text& current_directory) {
    state.build_data_paths(current_directory);
    state.load_boxes(view);
    state.load_delay_setting();
    const WindowTexts& texts = window_texts();
    // The loop bound comes from kTipControls, so texts.tips needs at least ten entries.
    for (std::size_t i = 0; i < kTipControls.size(); ++i)
        view.add_tooltip(kTipControls[i], texts.tips[i], kNoIcon);
    view.set_control_text(Control::状态框, texts.started);
}

}  // namespace zerlith
