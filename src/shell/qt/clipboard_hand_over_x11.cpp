#include "shell/qt/clipboard_hand_over.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <cstdlib>
#include <memory>

namespace zerlith {

namespace {

xcb_atom_t atom_named(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(QByteArray(name).size()), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t owner_of(xcb_connection_t* connection, xcb_atom_t selection) {
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection),
                                      nullptr),
        &std::free);
    return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
}

// A window of the program's own, unseen, for the manager to answer to.
xcb_window_t new_requestor_window(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    return window;
}

// Waits in an event loop of its own for the manager's answer, a SelectionNotify of the
// CLIPBOARD_MANAGER selection to the requestor window. Meanwhile Qt's clipboard answers the
// manager's requests for the contents as it always does, from the same loop.
class ManagerAnswer final : public QAbstractNativeEventFilter {
  public:
    ManagerAnswer(xcb_window_t requestor, xcb_atom_t selection)
        : requestor_(requestor), selection_(selection) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~ManagerAnswer() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    ManagerAnswer(const ManagerAnswer&) = delete;
    ManagerAnswer& operator=(const ManagerAnswer&) = delete;

    // True when the manager took the contents, false when it refused or did not answer.
    bool wait(std::chrono::milliseconds at_most) {
        QTimer::singleShot(at_most, &loop_, &QEventLoop::quit);
        if (!answered_)
            loop_.exec(QEventLoop::ExcludeUserInputEvents);
        return taken_;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The high bit marks an event sent by another client, as the manager's answer is.
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return false;
        const auto* notify = static_cast<const xcb_selection_notify_event_t*>(message);
        if (notify->requestor != requestor_ || notify->selection != selection_)
            return false;
        answered_ = true;
        taken_ = notify->property != XCB_ATOM_NONE;
        loop_.quit();
        return true;
    }

  private:
    xcb_window_t requestor_;
    xcb_atom_t selection_;
    QEventLoop loop_;
    bool answered_ = false;
    bool taken_ = false;
};

}  // namespace

bool hand_clipboard_to_manager(std::chrono::milliseconds at_most) {
    if (qGuiApp == nullptr)
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return false;  // not on X11
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || !clipboard->ownsClipboard())
        return false;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t manager = atom_named(connection, "CLIPBOARD_MANAGER");
    const xcb_atom_t save_targets = atom_named(connection, "SAVE_TARGETS");
    const xcb_atom_t answer_property = atom_named(connection, "ZERLITH_CLIPBOARD_SAVED");
    if (manager == XCB_ATOM_NONE || save_targets == XCB_ATOM_NONE ||
        answer_property == XCB_ATOM_NONE || owner_of(connection, manager) == XCB_WINDOW_NONE)
        return false;

    // A fresh window has no property of that name: the manager then asks for every target
    // the clipboard offers and keeps them all.
    const xcb_window_t requestor = new_requestor_window(connection);
    ManagerAnswer answer(requestor, manager);
    xcb_convert_selection(connection, requestor, manager, save_targets, answer_property,
                          XCB_CURRENT_TIME);
    xcb_flush(connection);
    const bool taken = answer.wait(at_most);
    xcb_destroy_window(connection, requestor);
    xcb_flush(connection);
    return taken;
}

}  // namespace zerlith
