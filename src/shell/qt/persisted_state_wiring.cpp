#include "shell/qt/persisted_state_wiring.h"

#include "shell/data_files/data_file_state.h"
#include "shell/qt/gbk_edit_box.h"
#include "shell/qt/main_window.h"
#include "shell/view/view_operations.h"

namespace zerlith {

void connect_persisted_state(MainWindow& window, DataFileState& state) {
    ViewOperations& view = window.view();
    // The saves run on the user-interface thread and read the box's bytes where they are,
    // with what the box's last change did, so that an append saves its piece alone.
    const auto save = [&](Control box) {
        const auto* edit_box = static_cast<const GbkEditBox*>(window.control(box));
        return [&view, &state, box, edit_box] {
            state.save_on_change(view, box, edit_box->text(), edit_box->last_change());
        };
    };
    QObject::connect(&window, &MainWindow::domainListBoxChanged, &window,
                     save(Control::多行域名编辑框));
    QObject::connect(&window, &MainWindow::prBoxChanged, &window, save(Control::pr编辑框));
    QObject::connect(&window, &MainWindow::batchReportBoxChanged, &window,
                     save(Control::多行编辑框));
    QObject::connect(&window, &MainWindow::delayPicked, &window,
                     [&] { state.take_picked_delay(view); });
}

}  // namespace zerlith
