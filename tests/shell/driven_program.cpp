// The zerlith program itself, with a command line on its standard input so that a test can
// press its buttons and close its window the way the user does, on any platform plugin.
//
//   single <domain>   puts the domain into 域名编辑框 and presses pr按钮
//   batch             presses 多行按钮
//   message-boxes     answers how many message boxes are up
//   report-bytes      answers how many bytes 多行编辑框 holds
//   window            answers what the command line of a Qt program could change: the
//                     window's title and geometry, the style, the style sheet, the layout
//                     direction and the platform plugin
//   close             closes the main window
// Every command but close is answered with one line.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStyle>

#include <cstdio>
#include <string>

#include "shell/qt/main_window.h"
#include "shell/qt/program.h"
#include "shell/view/view_operations.h"

namespace {

void answer(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

int visible_message_boxes() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible())
            ++count;
    return count;
}

std::string window_description(const zerlith::MainWindow& window) {
    const QRect place = window.geometry();
    const QString description =
        QStringLiteral(
            "title=%1;geometry=%2,%3,%4x%5;style=%6;style-sheet=%7;direction=%8;"
            "platform=%9")
            .arg(window.windowTitle())
            .arg(place.x())
            .arg(place.y())
            .arg(place.width())
            .arg(place.height())
            .arg(QApplication::style()->name())
            .arg(qApp->styleSheet())
            .arg(QGuiApplication::layoutDirection() == Qt::LeftToRight ? "ltr" : "rtl")
            .arg(QGuiApplication::platformName());
    return description.toStdString();
}

void carry_out(zerlith::MainWindow& window, const std::string& command) {
    zerlith::ViewOperations& view = window.view();
    if (command.rfind("single ", 0) == 0) {
        view.set_control_text(zerlith::Control::域名编辑框, command.substr(7));
        window.findChild<QPushButton*>(QStringLiteral("pr按钮"))->click();
        answer("ok");
    } else if (command == "batch") {
        window.findChild<QPushButton*>(QStringLiteral("多行按钮"))->click();
        answer("ok");
    } else if (command == "message-boxes") {
        answer(std::to_string(visible_message_boxes()));
    } else if (command == "report-bytes") {
        answer(std::to_string(view.read_control_text(zerlith::Control::多行编辑框).size()));
    } else if (command == "window") {
        answer(window_description(window));
    } else if (command == "close") {
        window.close();
    } else {
        answer("unknown");
    }
}

}  // namespace

int main() {
    zerlith::run_program([](zerlith::MainWindow& window) {
        ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        auto* commands = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
        auto* pending = new std::string;
        QObject::connect(
            commands, &QSocketNotifier::activated, &window, [&window, commands, pending] {
                char chunk[1024];
                const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
                if (got == 0) {
                    commands->setEnabled(false);
                    window.close();  // the test has gone
                    return;
                }
                if (got < 0)
                    return;
                pending->append(chunk, static_cast<std::size_t>(got));
                for (std::size_t end; (end = pending->find('\n')) != std::string::npos;) {
                    const std::string command = pending->substr(0, end);
                    pending->erase(0, end + 1);
                    carry_out(window, command);
                }
            });
        answer("shown");
    });
}
