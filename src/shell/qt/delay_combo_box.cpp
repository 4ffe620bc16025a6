#include "shell/qt/delay_combo_box.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include <limits>
#include <optional>

#include "shell/model/delay_box_steps.h"
#include "shell/model/window_model.h"

namespace zerlith {

namespace {

// -1 or 1 for a key that steps through the items of the closed box, 0 for any other.
int step_of(const QKeyEvent& event) {
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return 0;  // Alt+Down opens the list, as F4 does
    switch (event.key()) {
        case Qt::Key_Up:
        case Qt::Key_PageUp:
            return -1;
        case Qt::Key_Down:
        case Qt::Key_PageDown:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

DelayComboBox::DelayComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setFocusPolicy(Qt::StrongFocus);  // a wheel turned over it does not take the focus
    lineEdit()->setMaxLength(std::numeric_limits<int>::max());  // no length limit
    // The open list tells QComboBox of the item chosen in it with its itemSelected() signal,
    // and only then; QComboBox takes the item into the field before this connection runs.
    connect(view()->parentWidget(), SIGNAL(itemSelected(QModelIndex)), this, SIGNAL(picked()));
}

void DelayComboBox::showPopup() {
    QComboBox::showPopup();
    // The list opens on the item the field shows, or on none over a typed text, as a Windows
    // combo box does: the first step goes from there.
    const int shown = findText(currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    view()->setCurrentIndex(shown < 0 ? QModelIndex() : model()->index(shown, modelColumn()));
    QWidget* list = view()->window();
    const QPoint below = mapToGlobal(QPoint(0, height()));
    list->setGeometry(QRect(below, QSize(width(), kDelayBoxWithListHeight - height())));
}

void DelayComboBox::keyPressEvent(QKeyEvent* event) {
    if (const int step = step_of(*event)) {
        step_pick(step);
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DelayComboBox::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void DelayComboBox::step_pick(int step) {
    const std::optional<int> target = delay_box_step_target(
        findText(currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive), step, count());
    if (!target)
        return;
    setCurrentIndex(*target);
    setEditText(itemText(*target));
    emit picked();
}

}  // namespace zerlith
