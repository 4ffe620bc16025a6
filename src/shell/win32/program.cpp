#include "shell/win32/program.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdlib>

#include "lookups/gbk_conversion.h"
#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"
#include "shell/model/site_links.h"
#include "shell/program/program_end.h"
#include "shell/program/program_location.h"
#include "shell/program/startup.h"
#include "shell/win32/main_window.h"
#include "shell/win32/message_loop.h"
#include "shell/win32/screen_text.h"
#include "shell/win32/ui_thread.h"

namespace zerlith {

namespace {

void start_common_controls() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
}

// Nothing has been read or written yet; the release step does not run.
[[noreturn]] void report_window_failure() {
    const std::wstring text = gbk_to_screen(system_text("主窗口无法创建，程序将退出。"));
    MessageBoxW(nullptr, text.c_str(), L"Zerlith", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace

void run_program() {
    // Whatever folder the program was started from, its data lies beside the program file.
    make_program_folder_current();
    start_common_controls();

    // The data files, their state, the hand-over and the window stay until the process is
    // gone: runs still going at the end may call into them (see program_end.h).
    auto* files = new DataFiles;
    auto* state = new DataFileState(*files);
    register_release_step([state] { state->release(); });

    auto* ui = new UiThread;
    auto* window = new MainWindow(*ui, state);
    if (!window->built())
        report_window_failure();
    ViewOperations& view = window->view();
    window->set_handlers({
        .box_changed =
            [&view, state](Control box, const Text& text, const TextChange& change) {
                state->save_on_change(view, box, text, change);
            },
        .delay_picked = [&view, state] { state->take_picked_delay(view); },
        .destroyed =
            [&view, ui] {
                view.open_web_page(exit_page_url());
                // Operations of runs that come later are never carried out: their worker
                // waits until the process ends.
                ui->close();
                PostQuitMessage(0);
            },
    });
    window->make_events_live();
    run_window_created_sequence(view, *state, current_directory());
    window->show_centred();

    const int status = run_message_loop(window->window());
    end_program(status);
}

}  // namespace zerlith
