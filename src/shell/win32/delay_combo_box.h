#pragma once
// 延时组合框 of the Win32 window: an editable drop-down combo box of the ten delays whose
// closed box and open list are kDelayBoxWithListHeight tall together.
//
// Its pick, the system's list-item-selected event, is the item chosen when the open list
// closes with a selection (a click on an item, Return), and the item that Up or Down (Page Up,
// Page Down) on the closed box steps to from the one the field shows. A step in the open list
// picks nothing (the combo box shows it in the field meanwhile); Escape or a click elsewhere
// closes the list with the field and the selection as they were when it opened. The mouse
// wheel over the closed box does nothing. The box's parent hands every notification of the box
// to picked_by(), which tells when a pick is complete; the field then shows the item.

#include <windows.h>

#include <string>

#include "shell/model/window_model.h"

namespace zerlith {

// The notification (WM_COMMAND) of an item picked with a key on the closed box.
inline constexpr WORD kDelayBoxStepPicked = 0x0F11;

class DelayComboBox {
  public:
    static HWND create(const ControlModel& model, HWND parent);
    static DelayComboBox* of(HWND box);

    // Follows the box's notification `code`; true when it completes a pick.
    bool picked_by(WORD code);

  private:
    explicit DelayComboBox(HWND box);
    static LRESULT CALLBACK box_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                          UINT_PTR id, DWORD_PTR data);
    static LRESULT CALLBACK field_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                            UINT_PTR id, DWORD_PTR data);
    bool dropped() const;
    // The field's text and the list's selection; `text` last, since a selection also sets it.
    void show(LRESULT selection, const std::wstring& text);
    std::wstring item_text(LRESULT index) const;
    void step_pick(int step);

    enum class Closing { Unknown, WithSelection, Cancelled };

    HWND box_;
    HWND field_ = nullptr;
    bool open_ = false;
    Closing closing_ = Closing::Unknown;
    std::wstring text_at_open_;
    LRESULT selection_at_open_ = CB_ERR;
};

}  // namespace zerlith
