/*
 * Shows the shared message-box logic as Qt boxes, each with one OK button and plain text. On the
 * user-interface thread the box is modal to the owner window, or to the whole program when there
 * is no owner. From a worker, the box is shown without modality on the user-interface thread while
 * the worker blocks on a promise that the box's finished signal fulfils.
 */
#include "shell/qt/message_box.h"

#include <QMessageBox>
#include <QPointer>

#include <future>
#include <memory>

#include "shell/qt/screen_text.h"
#include "shell/qt/ui_thread.h"

namespace zerlith {

namespace {

// A QPointer resets to null when its widget is destroyed, which is how a destroyed owner gets
// forgotten.
QPointer<QWidget>& owner_slot() {
    static QPointer<QWidget> owner;
    return owner;
}

// One OK button, which Esc and the close button trigger as well.
QMessageBox* make_box(const Text& text, const Text& title, QWidget* owner = nullptr) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, gbk_to_screen(title), gbk_to_screen(text),
                                QMessageBox::Ok, owner);
    box->setTextFormat(Qt::PlainText);
    // The box deletes itself once closed; no other code deletes it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

class QtMessageBoxScreen final : public MessageBoxScreen {
  public:
    void show_from_ui_thread(const Text& text, const Text& title) override {
        QWidget* owner = owner_slot();
        QMessageBox* box = make_box(text, title, owner);
        box->setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
        box->exec();
    }

    // exec() would make the box modal; instead the box is shown as it is and this worker
    // waits for it to finish.
    bool show_from_worker(UiThreadHandOver& ui, const Text& text, const Text& title) override {
        // The promise is held in a shared_ptr because the connection's lambda keeps a copy of it.
        auto dismissed = std::make_shared<std::promise<void>>();
        std::future<void> done = dismissed->get_future();
        const bool shown = ui.run([&] {
            QMessageBox* box = make_box(text, title);
            box->setWindowModality(Qt::NonModal);
            QObject::connect(
                box, &QMessageBox::finished, box, [dismissed] { dismissed->set_value(); },
                Qt::SingleShotConnection);
            box->show();
        });
        // When the hand-over does not run the code, nothing is waiting to be dismissed, so the
        // worker returns at once.
        if (!shown)
            return false;
        // This blocks only the calling worker, until the box emits finished.
        done.wait();
        return true;
    }
};

}  // namespace

void set_message_box_owner(QWidget* window) {
    owner_slot() = window;
}

MessageBoxScreen& qt_message_box_screen() {
    static QtMessageBoxScreen screen;
    return screen;
}

int show_message_box(UiThread& ui, const Text& text, int style, const Text& title) {
    return show_message_box(qt_message_box_screen(), ui, text, style, title);
}

}  // namespace zerlith
