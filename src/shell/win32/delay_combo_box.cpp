/*
 * Builds 延时组合框 and keeps one DelayComboBox per box. create() allocates it and stores its pointer
 * as the data of both the box's subclass and its edit field's; of() finds it again, and the box's
 * WM_NCDESTROY deletes it. The parent passes each notification to picked_by(), which records the
 * field and selection when the list opens and the last close word the list sends. On close-up,
 * picked_by() either shows the chosen item and reports a pick or restores what was there at open.
 * Arrow and page keys on the closed field go through step_pick(), which sends kDelayBoxStepPicked
 * to the parent so that it comes back into picked_by() as a pick.
 */
#include "shell/win32/delay_combo_box.h"

#include <commctrl.h>

#include <optional>

#include "shell/model/delay_box_steps.h"
#include "shell/model/window_texts.h"
#include "shell/win32/control_registry.h"
#include "shell/win32/screen_text.h"

namespace zerlith {

namespace {

constexpr UINT_PTR kDelayBoxSubclass = 1;

std::wstring text_of(HWND window) {
    // One more than the length leaves room for the terminating zero that GetWindowTextW writes;
    // the string is then cut to the count it returns.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// -1 or 1 for a key that steps through the items of the closed box, 0 for any other.
int step_of(WPARAM key) {
    switch (key) {
        case VK_UP:
        case VK_PRIOR:
            return -1;
        case VK_DOWN:
        case VK_NEXT:
            return 1;
        default:
            return 0;
    }
}

// The closed box takes the model's height: its edit field is made to fit. What the field
// height set becomes differs between systems (Wine adds 2), so it is set, measured and
// corrected once.
void fit_closed_height(HWND box, int height) {
    // Starts from the field's current height (index -1 names the field) and, at most twice, adds
    // the gap between the wanted and the measured closed height. Example: wanted 21, measured 23,
    // request 15 gives request 13; a second round takes up what the system adds on top. A request
    // that would reach zero or below stops the loop.
    int request = static_cast<int>(SendMessageW(box, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (int round = 0; round < 2; ++round) {
        RECT closed{};
        GetWindowRect(box, &closed);
        const int off_by = height - static_cast<int>(closed.bottom - closed.top);
        if (off_by == 0 || request + off_by <= 0)
            break;
        request += off_by;
        SendMessageW(box, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), request);
    }
}

}  // namespace

HWND DelayComboBox::create(const ControlModel& model, HWND parent) {
    // The window height given here covers the closed box and its list together; the closed part is
    // fitted afterwards.
    HWND box = CreateWindowExW(
        0, WC_COMBOBOXW, L"",
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN,
        model.place.x, model.place.y, model.place.width, kDelayBoxWithListHeight, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id(model.control))),
        GetModuleHandleW(nullptr), nullptr);
    if (box == nullptr)
        return nullptr;
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    // CBS_SORT is not set, so the items keep the order of delay_items.
    for (const Text& item : window_texts().delay_items)
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(gbk_to_screen(item).c_str()));
    // No item is selected, and the field starts empty.
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // Zero lifts the default limit on the length of the field's text.
    SendMessageW(box, CB_LIMITTEXT, 0, 0);
    fit_closed_height(box, model.place.height);

    // From here the box owns the object: box_procedure deletes it on WM_NCDESTROY. Both subclasses
    // carry the same pointer and the same id.
    auto* self = new DelayComboBox(box);
    SetWindowSubclass(box, &DelayComboBox::box_procedure, kDelayBoxSubclass,
                      reinterpret_cast<DWORD_PTR>(self));
    if (self->field_ != nullptr)
        SetWindowSubclass(self->field_, &DelayComboBox::field_procedure, kDelayBoxSubclass,
                          reinterpret_cast<DWORD_PTR>(self));
    return box;
}

DelayComboBox* DelayComboBox::of(HWND box) {
    DWORD_PTR data = 0;
    // A null handle, or a window without this subclass, gives nullptr.
    if (box == nullptr ||
        !GetWindowSubclass(box, &DelayComboBox::box_procedure, kDelayBoxSubclass, &data))
        return nullptr;
    return reinterpret_cast<DelayComboBox*>(data);
}

// The field is the box's child of class Edit (GetComboBoxInfo is documented from Vista on).
DelayComboBox::DelayComboBox(HWND box)
    : box_(box), field_(FindWindowExW(box, nullptr, WC_EDITW, nullptr)) {}

bool DelayComboBox::dropped() const {
    return SendMessageW(box_, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
}

std::wstring DelayComboBox::item_text(LRESULT index) const {
    const auto item = static_cast<WPARAM>(index);
    const LRESULT length = SendMessageW(box_, CB_GETLBTEXTLEN, item, 0);
    // An index out of range, such as -1, gives CB_ERR and so an empty text.
    if (length == CB_ERR)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(box_, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void DelayComboBox::show(LRESULT selection, const std::wstring& text) {
    SendMessageW(box_, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
    if (field_ != nullptr)
        SetWindowTextW(field_, text.c_str());
}

bool DelayComboBox::picked_by(WORD code) {
    switch (code) {
        case CBN_DROPDOWN:
            // A snapshot for a close without a selection. closing_ starts as Unknown, so a close
            // that arrives without any SELEND word also restores the snapshot.
            open_ = true;
            closing_ = Closing::Unknown;
            text_at_open_ = field_ != nullptr ? text_of(field_) : std::wstring();
            selection_at_open_ = SendMessageW(box_, CB_GETCURSEL, 0, 0);
            return false;
        // The list says how it closes before it closes; the last word counts.
        case CBN_SELENDOK:
        case CBN_SELENDCANCEL:
            // Ignored unless the opening was seen, so a stray word cannot mark a close.
            if (open_)
                closing_ = code == CBN_SELENDOK ? Closing::WithSelection : Closing::Cancelled;
            return false;
        case CBN_CLOSEUP: {
            if (!open_)
                return false;
            open_ = false;
            // With WithSelection and a valid item, the field is reset to that item's own text and
            // the pick is reported.
            const LRESULT selected = SendMessageW(box_, CB_GETCURSEL, 0, 0);
            if (closing_ == Closing::WithSelection && selected != CB_ERR) {
                show(selected, item_text(selected));
                return true;
            }
            // Cancelled, Unknown, or no item selected: the field and the selection return to their
            // values at open, and no pick is reported.
            show(selection_at_open_, text_at_open_);
            return false;
        }
        // step_pick() has already shown the item; its own notification comes back here as a
        // completed pick.
        case kDelayBoxStepPicked:
            return true;
        default:
            // CBN_SELCHANGE among them, which the box sends for every step in the open list.
            return false;
    }
}

void DelayComboBox::step_pick(int step) {
    // Text matching no item gives -1; delay_box_step_target then decides, from that index, the
    // step and the item count, which item to move to, if any.
    const std::wstring shown = field_ != nullptr ? text_of(field_) : std::wstring();
    const LRESULT found = SendMessageW(box_, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(shown.c_str()));
    // CB_FINDSTRINGEXACT ignores case; the items are digits.
    const std::optional<int> target =
        delay_box_step_target(found == CB_ERR ? -1 : static_cast<int>(found), step,
                              static_cast<int>(SendMessageW(box_, CB_GETCOUNT, 0, 0)));
    // No target means nothing is shown and the parent is not notified.
    if (!target)
        return;
    show(*target, item_text(*target));
    // SendMessageW, so the parent has handled the pick before the key message returns; the id is
    // the box's, so the parent takes it as coming from 延时组合框.
    SendMessageW(GetParent(box_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box_), kDelayBoxStepPicked),
                 reinterpret_cast<LPARAM>(box_));
}

LRESULT CALLBACK DelayComboBox::box_procedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam, UINT_PTR id, DWORD_PTR data) {
    auto* self = reinterpret_cast<DelayComboBox*>(data);
    switch (message) {
        case WM_MOUSEWHEEL:
            // The closed box turns a wheel into Up and Down: a wheel turned on the way to
            // another control would change the delay.
            if (!self->dropped())
                return 0;
            // While the list is open, the wheel scrolls it as usual.
            break;
        case WM_NCDESTROY:
            // Both subclasses are removed before the object they point to is deleted. The field
            // may already be gone, in which case it has cleared field_ itself.
            RemoveWindowSubclass(window, &DelayComboBox::box_procedure, id);
            if (self->field_ != nullptr)
                RemoveWindowSubclass(self->field_, &DelayComboBox::field_procedure, id);
            delete self;
            return DefSubclassProc(window, message, wparam, lparam);
        default:
            break;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

LRESULT CALLBACK DelayComboBox::field_procedure(HWND window, UINT message, WPARAM wparam,
                                                LPARAM lparam, UINT_PTR id, DWORD_PTR data) {
    auto* self = reinterpret_cast<DelayComboBox*>(data);
    switch (message) {
        case WM_NCDESTROY:
            RemoveWindowSubclass(window, &DelayComboBox::field_procedure, id);
            // Clearing field_ makes show(), step_pick() and the box's own cleanup skip the field
            // once it is destroyed.
            self->field_ = nullptr;
            break;
        case WM_KEYDOWN:
            // Alt+Down, which opens the list, comes as WM_SYSKEYDOWN.
            if (const int step = step_of(wparam); step != 0 && !self->dropped()) {
                // The handled key is not passed on, so the combo box makes no selection change of
                // its own.
                self->step_pick(step);
                return 0;
            }
            break;
        case WM_MOUSEWHEEL:
            // Swallowed just as on the box, since the field covers most of the closed box.
            if (!self->dropped())
                return 0;
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace zerlith
