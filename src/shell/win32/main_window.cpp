/*
 * Builds the main window and its controls and routes their messages. The window class is
 * registered with DefWindowProcW; after creation the constructor stores `this` in GWLP_USERDATA
 * and swaps in MainWindow::procedure. build_controls() then creates every control in kTopToBottom
 * order and records each in the registry inside Parts. Group boxes are subclassed so that
 * WM_COMMAND and colour messages from the controls they hold reach handle_control_message, as the
 * main window's own messages do. Commands reach on_command only after make_events_live(). The run
 * buttons start workers that hold their own reference to Parts.
 */
#include "shell/win32/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "runs/batch_run.h"
#include "runs/single_domain_run.h"
#include "runs/worker.h"
#include "shell/model/copy_on_double_click.h"
#include "shell/model/site_links.h"
#include "shell/model/window_model.h"
#include "shell/model/window_texts.h"
#include "shell/win32/balloon_tooltip.h"
#include "shell/win32/caption_button.h"
#include "shell/win32/control_registry.h"
#include "shell/win32/delay_combo_box.h"
#include "shell/win32/fonts.h"
#include "shell/win32/gbk_edit_box.h"
#include "shell/win32/hypertext_strip.h"
#include "shell/win32/resources.h"
#include "shell/win32/screen_text.h"
#include "shell/win32/ui_thread.h"
#include "shell/win32/win32_view_operations.h"

namespace zerlith {

namespace {

constexpr wchar_t kMainWindowClass[] = L"ZerlithMainWindow";
// Without WS_THICKFRAME or WS_MAXIMIZEBOX the window keeps the fixed size kOuterSize and cannot be
// maximised.
constexpr DWORD kMainWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// Dark red text for 状态框, set in WM_CTLCOLOREDIT.
constexpr COLORREF kStatusTextColour = RGB(191, 0, 0);
// Given to SetWindowSubclass and handed back to container_procedure as `id`, which uses it to
// remove the subclass on WM_NCDESTROY.
constexpr UINT_PTR kContainerSubclass = 1;

// Every control from the top of the stacking order to its bottom; the stacking order is the
// tab order. A new child window goes below its siblings, so that building the controls in this
// order stacks them without moving one: each group box comes before the controls on it, and
// controls that overlap keep the model's order (the frames of 分组框1, 2 and 4 lie under the
// controls on them).
constexpr Control kTopToBottom[] = {
    Control::域名编辑框,     Control::pr按钮,     Control::pr编辑框,   Control::分组框3,
    Control::多行域名编辑框, Control::延时组合框, Control::多行按钮,   Control::标签1,
    Control::气球提示框,     Control::分组框4,    Control::多行编辑框, Control::分组框5,
    Control::简单超文本框1,  Control::状态框,     Control::标签,       Control::分组框1,
    Control::分组框2,
};
// Checks only the count. A control added to the model but not listed here then fails to compile
// instead of never being built.
static_assert(std::size(kTopToBottom) == kControlCount);

HINSTANCE instance() {
    return GetModuleHandleW(nullptr);
}

void register_main_class() {
    // The static runs the lambda once per process. The class procedure is DefWindowProcW, so
    // WM_NCCREATE and WM_CREATE get default handling before the constructor installs
    // MainWindow::procedure. A failed registration is not reported here: CreateWindowExW then
    // fails, and built() is false.
    static const bool registered = [] {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = instance();
        window_class.hIcon = LoadIconW(instance(), MAKEINTRESOURCEW(ZERLITH_PROGRAM_ICON));
        // The small icon is loaded at the system's small-icon size, so it is not scaled down from
        // the large one.
        window_class.hIconSm = static_cast<HICON>(
            LoadImageW(instance(), MAKEINTRESOURCEW(ZERLITH_PROGRAM_ICON), IMAGE_ICON,
                       GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
        window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        window_class.lpszClassName = kMainWindowClass;
        return RegisterClassExW(&window_class) != 0;
    }();
    (void)registered;
}

// Precondition: `control` has an entry in window_model(), since the found iterator is dereferenced
// unchecked.
const ControlModel& model_of(Control control) {
    return *std::find_if(window_model().begin(), window_model().end(),
                         [control](const ControlModel& each) { return each.control == control; });
}

// CreateWindowExW takes a child's id in its menu parameter, so the id is widened into an HMENU.
HMENU id_of(Control control) {
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id(control)));
}

// WS_CLIPSIBLINGS keeps overlapping siblings, such as a group box and the controls over it, from
// painting over each other. The place is in the parent's client coordinates.
HWND make_child(DWORD ex_style, const wchar_t* window_class, const std::wstring& text, DWORD style,
                const ControlModel& model, HWND parent) {
    return CreateWindowExW(ex_style, window_class, text.c_str(),
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, model.place.x,
                           model.place.y, model.place.width, model.place.height, parent,
                           id_of(model.control), instance(), nullptr);
}

// FALSE asks for no redraw; the window is still hidden while it is built.
void use_font(HWND window, HFONT font) {
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

HFONT gui_font() {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Only 域名编辑框 gets the sunken edge and the sample domain; other single-line boxes start empty and
// flat.
HWND make_single_line_box(const ControlModel& model, HWND parent) {
    const bool domain = model.control == Control::域名编辑框;
    HWND box = make_child(domain ? WS_EX_CLIENTEDGE : 0, WC_EDITW, L"",
                          WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, model, parent);
    if (box == nullptr)
        return nullptr;
    use_font(box, gui_font());
    SendMessageW(box, EM_SETLIMITTEXT, 0, 0);  // 0: as long as the system allows
    // The EN_CHANGE this raises arrives while live_ is false, so it does not put domain_changed
    // into 状态框.
    if (domain)
        SetWindowTextW(box, gbk_to_screen(sample_domain()).c_str());
    return box;
}

HWND make_label(const ControlModel& model, HWND parent, HFONT font) {
    const WindowTexts& texts = window_texts();
    // 标签 shows the domain label; any other label shows the delay label.
    const Text& text = model.control == Control::标签 ? texts.domain_label : texts.delay_label;
    HWND label = make_child(0, WC_STATICW, gbk_to_screen(text),
                            SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, model, parent);
    use_font(label, font);
    return label;
}

}  // namespace

// The members initialise in declaration order, so controls and tips exist before operations takes
// references to them. Parts is held by shared_ptr so that a worker's copy keeps it alive.
struct MainWindow::Parts {
    Parts(UiThread& ui, HWND owner) : tips(owner), operations(ui, owner, controls, tips) {}
    ControlRegistry controls;
    BalloonTooltip tips;
    Win32ViewOperations operations;
    HFONT button_font = song_font(kButtonFontPixels);
    HFONT domain_label_font = song_font(kDomainLabelFontPixels);
    // One font for the buttons and 标签1 while their heights agree.
    HFONT delay_label_font =
        kDelayLabelFontPixels == kButtonFontPixels ? button_font : song_font(kDelayLabelFontPixels);
};

// If the window cannot be made, parts_ stays empty: control() returns nullptr and built() is
// false, while view() and tips() must not be called.
MainWindow::MainWindow(UiThread& ui, PersistedState* state) : state_(state) {
    register_main_class();
    window_ = CreateWindowExW(0, kMainWindowClass, gbk_to_screen(window_texts().title).c_str(),
                              kMainWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, kOuterSize.width,
                              kOuterSize.height, nullptr, nullptr, instance(), nullptr);
    if (window_ == nullptr)
        return;
    parts_ = std::make_shared<Parts>(ui, window_);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The procedure is swapped in only after GWLP_USERDATA is set, so procedure() finds `self`
    // from its first message on.
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindow::procedure));
    build_controls();
}

MainWindow::~MainWindow() {
    if (window_ != nullptr && IsWindow(window_)) {
        // Clearing the pointer first sends WM_DESTROY to DefWindowProcW, so destroying the window
        // from here never calls handlers_.destroyed.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

HWND MainWindow::control(Control control) const {
    return parts_ ? parts_->controls.find(control) : nullptr;
}

ViewOperations& MainWindow::view() {
    return parts_->operations;
}

BalloonTooltip& MainWindow::tips() {
    return parts_->tips;
}

void MainWindow::set_handlers(WindowEventHandlers handlers) {
    handlers_ = std::move(handlers);
}

void MainWindow::build_controls() {
    bool all = true;
    for (const Control each : kTopToBottom) {
        const ControlModel& model = model_of(each);
        // The parent is looked up in the registry, so it must come earlier in kTopToBottom. Each
        // group box does.
        HWND parent = model.parent ? control(*model.parent) : window_;
        HWND made = nullptr;
        switch (model.kind) {
            case ControlKind::MultiLineEdit:
                made = GbkEditBox::create(parent, control_id(model.control), model.place.x,
                                          model.place.y, model.place.width, model.place.height);
                break;
            case ControlKind::SingleLineEdit:
                made = make_single_line_box(model, parent);
                break;
            case ControlKind::Button:
                made = make_caption_button(model, parent, parts_->button_font);
                break;
            case ControlKind::ComboBox:
                made = DelayComboBox::create(model, parent);
                break;
            case ControlKind::Label:
                made = make_label(model, parent,
                                  model.control == Control::标签 ? parts_->domain_label_font
                                                                 : parts_->delay_label_font);
                break;
            case ControlKind::GroupBox:
                made = make_child(WS_EX_CONTROLPARENT, WC_BUTTONW, L"",
                                  BS_GROUPBOX | WS_CLIPCHILDREN, model, parent);
                use_font(made, gui_font());
                // Group boxes that hold controls pass their controls' messages on.
                SetWindowSubclass(made, &MainWindow::container_procedure, kContainerSubclass,
                                  reinterpret_cast<DWORD_PTR>(this));
                break;
            case ControlKind::BalloonTooltip:
                // The balloon component itself is a popup of its own; this invisible
                // stand-in keeps its place in the model.
                made = CreateWindowExW(0, WC_STATICW, L"", WS_CHILD, model.place.x, model.place.y,
                                       model.place.width, model.place.height, parent,
                                       id_of(model.control), instance(), nullptr);
                break;
            case ControlKind::Hypertext:
                made = HypertextStrip::create(parent, control_id(model.control), model.place.x,
                                              model.place.y, model.place.width, model.place.height,
                                              strip_links());
                break;
        }
        // A failed control is still added, as nullptr, and the rest are still built; `all` records
        // that any one failed.
        all = all && made != nullptr;
        parts_->controls.add(model.control, made);
    }
    all_controls_built_ = all;
    focus_ = control(Control::域名编辑框);
}

void MainWindow::show_centred() {
    RECT outer{};
    GetWindowRect(window_, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    // Centred on the primary screen: for example, a 1920-pixel screen and a 600-pixel window give
    // left = (1920 - 600) / 2 = 660.
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    // The focus is set after showing, since a hidden window's control cannot usefully take it.
    if (focus_ != nullptr)
        SetFocus(focus_);
}

void MainWindow::on_command(Control control, WORD code) {
    ViewOperations& view = parts_->operations;
    switch (control) {
        case Control::域名编辑框:
            if (code == EN_CHANGE)
                view.set_control_text(Control::状态框, window_texts().domain_changed);
            break;
        case Control::pr编辑框:
        case Control::多行编辑框:
        case Control::多行域名编辑框:
            // An EN_CHANGE with no handler set falls through to the double-click test, which it
            // does not match.
            if (code == EN_CHANGE && handlers_.box_changed) {
                if (const GbkEditBox* box = GbkEditBox::of(this->control(control)))
                    handlers_.box_changed(control, box->text(), box->last_change());
            } else if (code == kGbkEditDoubleClicked && control != Control::多行编辑框) {
                copy_on_double_click(view, control);
            }
            break;
        case Control::pr按钮:
            if (code == BN_CLICKED)
                start_worker([parts = parts_] { single_domain_run(parts->operations); });
            break;
        case Control::多行按钮:
            if (code == BN_CLICKED && state_ != nullptr) {
                // state_ is copied as a raw pointer; the PersistedState must outlive the run.
                start_worker([parts = parts_, state = state_] {
                    batch_run(parts->operations, *state, sleep_pause);
                });
            }
            break;
        case Control::延时组合框:
            if (DelayComboBox* box = DelayComboBox::of(this->control(control));
                box != nullptr && box->picked_by(code) && handlers_.delay_picked)
                handlers_.delay_picked();
            break;
        default:
            break;
    }
}

bool MainWindow::handle_control_message(UINT message, WPARAM wparam, LPARAM lparam,
                                        LRESULT& result) {
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            // A zero lparam marks a menu or accelerator command, not a control. Ids outside the
            // range are not this window's controls; the control is the id's offset from
            // kFirstControlId, so kFirstControlId + 3 gives the Control whose value is 3.
            if (lparam == 0 || id < kFirstControlId ||
                id >= kFirstControlId + static_cast<int>(kControlCount))
                return false;
            if (live_)
                on_command(static_cast<Control>(id - kFirstControlId), HIWORD(wparam));
            // Handled even while not live, so early notifications are swallowed instead of
            // reaching DefWindowProcW.
            result = 0;
            return true;
        }
        case WM_CTLCOLOREDIT:
            // Only 状态框 is recoloured; every other edit box keeps the system colours.
            if (reinterpret_cast<HWND>(lparam) != control(Control::状态框))
                return false;
            SetTextColor(reinterpret_cast<HDC>(wparam), kStatusTextColour);
            SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_BTNFACE));
            result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
            return true;
        case WM_CTLCOLORSTATIC:
            // Every control that sends WM_CTLCOLORSTATIC gets black text on the button-face
            // colour.
            SetTextColor(reinterpret_cast<HDC>(wparam), RGB(0, 0, 0));
            SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_BTNFACE));
            result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
            return true;
        case WM_SETCURSOR: {
            const auto over = reinterpret_cast<HWND>(wparam);
            // The hand cursor is shown only over the client areas of the two run buttons.
            if (LOWORD(lparam) == HTCLIENT &&
                (over == control(Control::pr按钮) || over == control(Control::多行按钮))) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                result = TRUE;
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcW(window, message, wparam, lparam);
    return self->handle(message, wparam, lparam);
}

LRESULT CALLBACK MainWindow::container_procedure(HWND window, UINT message, WPARAM wparam,
                                                 LPARAM lparam, UINT_PTR id, DWORD_PTR data) {
    auto* self = reinterpret_cast<MainWindow*>(data);
    LRESULT result = 0;
    // WM_NCDESTROY is the group box's last message, so the subclass is removed there.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, &MainWindow::container_procedure, id);
    } else if (message == WM_ERASEBKGND) {
        // A group box draws its frame alone; the window's background under it is drawn
        // here, since its parent clips its children out of its own painting.
        RECT inside{};
        GetClientRect(window, &inside);
        FillRect(reinterpret_cast<HDC>(wparam), &inside, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    } else if (message != WM_SETCURSOR &&
               self->handle_control_message(message, wparam, lparam, result))
        return result;
    return DefSubclassProc(window, message, wparam, lparam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    LRESULT result = 0;
    // Control messages sent straight to the main window take the same path as those passed on by
    // the group boxes.
    if (handle_control_message(message, wparam, lparam, result))
        return result;
    switch (message) {
        case WM_ACTIVATE:
            if (LOWORD(wparam) == WA_INACTIVE) {
                HWND focused = GetFocus();
                // IsChild also accepts deeper descendants, so a control inside a group box is
                // remembered. WM_SETFOCUS gives the focus back to it when the window is
                // reactivated.
                if (focused != nullptr && IsChild(window_, focused))
                    focus_ = focused;
            }
            break;
        case WM_SETFOCUS:
            if (focus_ != nullptr && IsWindow(focus_))
                SetFocus(focus_);
            return 0;
        case WM_DESTROY:
            // Before make_events_live() the destroyed handler is not called, so no quit is posted
            // from it.
            if (live_ && handlers_.destroyed)
                handlers_.destroyed();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace zerlith
