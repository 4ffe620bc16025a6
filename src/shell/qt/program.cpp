#include "shell/qt/program.h"

#include <QApplication>
#include <QScreen>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"
#include "shell/model/site_links.h"
#include "shell/model/window_model.h"
#include "shell/program/program_end.h"
#include "shell/program/program_location.h"
#include "shell/program/startup.h"
#include "shell/qt/clipboard_hand_over.h"
#include "shell/qt/fonts.h"
#include "shell/qt/main_window.h"
#include "shell/qt/persisted_state_wiring.h"
#include "shell/qt/program_icon.h"
#include "shell/qt/ui_thread.h"
#include "shell/view/view_operations.h"

namespace zerlith {

namespace {

bool application_started = false;

// As long as Qt's own hand-over at its teardown waits for the clipboard manager.
constexpr std::chrono::milliseconds kClipboardHandOverLimit{5000};

// Qt takes options of its own from the command line it is given (-style, -qwindowtitle,
// -platform...), and the program reads no command line: Qt gets the program's name alone.
// Qt keeps referring to these for as long as the application lives.
int toolkit_argument_count = 1;
char toolkit_program_name[] = "zerlith";
char* toolkit_arguments[] = {toolkit_program_name, nullptr};

// Qt ends the process with a fatal message when it finds no display, after warnings about
// each platform it tried; one line on stderr and a failure exit code are all the user needs
// to see then. Nothing has been read or written at that point.
void report_start_failure(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (application_started) {
        qt_message_output(type, context, text);
        return;
    }
    if (type == QtFatalMsg) {
        std::fputs("zerlith: the window cannot be shown: no display could be opened\n", stderr);
        std::_Exit(EXIT_FAILURE);
    }
}

QPoint centred(const QScreen& screen) {
    const QRect area = screen.geometry();
    return {area.x() + (area.width() - kOuterSize.width) / 2,
            area.y() + (area.height() - kOuterSize.height) / 2};
}

}  // namespace

void run_program(const std::function<void(MainWindow&)>& shown) {
    // Whatever folder the program was started from, its data lies beside the program file.
    make_program_folder_current();

    qInstallMessageHandler(report_start_failure);
    QApplication application(toolkit_argument_count, toolkit_arguments);
    application_started = true;
    qInstallMessageHandler(nullptr);
    // The message boxes of runs are windows of their own; only the main window keeps the
    // program going.
    QApplication::setQuitOnLastWindowClosed(false);
    install_song_substitute();
    QApplication::setWindowIcon(program_icon());

    // The data files, their state and the hand-over stay until the process is gone: runs
    // still going at the end may call into them after the loop (see program_end.h).
    auto* files = new DataFiles;
    auto* state = new DataFileState(*files);
    register_release_step([state] { state->release(); });

    auto* ui = new UiThread;
    auto* window = new MainWindow(*ui, state);
    connect_persisted_state(*window, *state);
    run_window_created_sequence(window->view(), *state, current_directory());

    QObject::connect(window, &MainWindow::closed, &application, [window] {
        window->view().open_web_page(exit_page_url());
        QCoreApplication::quit();
    });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(centred(*screen));  // a window's position is its frame's
    window->show();
    if (shown)
        shown(*window);

    const int status = QApplication::exec();
    ui->close();
    delete window;
    run_release_step();
    // The toolkit is never torn down (see program_end.h); what the user copied is handed to
    // the desktop's clipboard manager, if one runs, before the process goes.
    hand_clipboard_to_manager(kClipboardHandOverLimit);
    end_program(status);
}

}  // namespace zerlith
