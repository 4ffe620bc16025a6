#include "shell/qt/ui_thread.h"

#include <QMetaObject>

namespace zerlith {

UiThread::UiThread(QObject* parent) : QObject(parent) {}

UiThread::~UiThread() {
    close();
}

void UiThread::post_wake_up() {
    // The string form keeps the posted call object entirely inside Qt.
    QMetaObject::invokeMethod(this, "drain_hand_over", Qt::QueuedConnection);
}

void UiThread::drain_hand_over() {
    drain();
}

}  // namespace zerlith
