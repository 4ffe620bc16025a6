#pragma once
// The hand-over to the user-interface thread on Qt (see shell/view/ui_thread_hand_over.h):
// Qt wakes the thread with a queued call, posted, never blocking. Qt's nested event loops (a
// modal message box, a drop-down list) deliver those wake-ups too, so workers' operations go
// on while the user-interface thread sits in a message box.

#include <QObject>

#include "shell/view/ui_thread_hand_over.h"

namespace zerlith {

class UiThread : public QObject, public UiThreadHandOver {
    Q_OBJECT

  public:
    // The thread that constructs the object is the user-interface thread.
    explicit UiThread(QObject* parent = nullptr);
    ~UiThread() override;

  private:
    void post_wake_up() override;
    Q_INVOKABLE void drain_hand_over();
};

}  // namespace zerlith
