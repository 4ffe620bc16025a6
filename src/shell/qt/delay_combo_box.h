#pragma once
// 延时组合框: an editable drop-down box whose open list reaches a fixed height below it, so
// that the closed box and the list are kDelayBoxWithListHeight tall together.
//
// Its pick, the system's list-item-selected event, is picked(): raised once for the item
// chosen when the open list closes with a selection (a click on an item, Return), and for the
// item that Up or Down (Page Up, Page Down) on the closed box steps to; always after the pick
// has taken effect, so that the edit field shows the item. Nothing else is a pick: not a step
// in the open list, Escape or a click elsewhere (the field keeps its text), not typing, Return,
// Tab or a change of focus (on which QComboBox's activated() also fires when the field holds
// an item's text). The list opens on the item the field shows, or on none. The mouse wheel over the
// closed box does nothing, so that a wheel turned on the way to another control never changes the
// delay; the field completes nothing that is typed.

#include <QComboBox>

namespace zerlith {

class DelayComboBox : public QComboBox {
    Q_OBJECT

  public:
    explicit DelayComboBox(QWidget* parent = nullptr);

    void showPopup() override;

  signals:
    void picked();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    // Picks the item `step` places from the one the field shows, or the first item when the
    // field shows none; nothing beyond either end of the list.
    void step_pick(int step);
};

}  // namespace zerlith
