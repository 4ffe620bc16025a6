/*
 * Builds the main window from window_model(). Each model entry becomes a widget from a small
 * factory for its kind, is parented to its group box or to the window, and is named, placed and
 * stored in the ControlRegistry inside the shared Views. The constructor must build, then stack
 * and order, then wire, because the last two look controls up in that registry. Runs receive the
 * Views by shared_ptr, so the view operations stay alive for them. event() keeps refitting the
 * client size so the framed window matches kOuterSize.
 */
#include "shell/qt/main_window.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>

#include "runs/batch_run.h"
#include "runs/single_domain_run.h"
#include "runs/worker.h"
#include "shell/model/copy_on_double_click.h"
#include "shell/model/site_links.h"
#include "shell/model/window_model.h"
#include "shell/model/window_texts.h"
#include "shell/qt/balloon_tooltip.h"
#include "shell/qt/caption_button.h"
#include "shell/qt/delay_combo_box.h"
#include "shell/qt/fonts.h"
#include "shell/qt/gbk_edit_box.h"
#include "shell/qt/hypertext_strip.h"
#include "shell/qt/message_box.h"
#include "shell/qt/qt_view_operations.h"
#include "shell/qt/screen_text.h"
#include "shell/qt/single_line_edit_box.h"
#include "shell/qt/window_geometry.h"

namespace zerlith {

namespace {

// Dark red text for the status box 状态框.
const QColor kStatusText(191, 0, 0);

// Text is the typed text and Base the field's background; the widget gets a changed copy of its
// own palette, so its other roles stay as they were.
void set_colours(QWidget* widget, QColor text, QColor background) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::Base, background);
    widget->setPalette(colours);
}

QWidget* make_multi_line_box() {
    auto* box = new GbkEditBox;
    set_colours(box, Qt::black, Qt::white);
    return box;
}

// 状态框 loses its frame and takes the window's background, so it reads as red text on the window.
// Every other single-line box starts with sample_domain(), and its cursor is put back at 0 so the
// start of a long domain is the part in view.
QWidget* make_single_line_box(Control control) {
    auto* box = new SingleLineEditBox;
    if (control == Control::状态框) {
        box->setFrame(false);
        set_colours(box, kStatusText, box->palette().color(QPalette::Window));
    } else {
        set_colours(box, Qt::black, Qt::white);
        box->setText(gbk_to_screen(sample_domain()));
        box->setCursorPosition(0);
    }
    return box;
}

// Only pr按钮 gets the pr caption; any other button control gets the batch caption.
QWidget* make_button(Control control) {
    const WindowTexts& texts = window_texts();
    auto* button = new CaptionButton(
        gbk_to_screen(control == Control::pr按钮 ? texts.pr_button : texts.batch_button));
    button->setFont(song_font(kButtonFontPixels));
    return button;
}

// 标签 gets the domain text and font; any other label control gets the delay text and its own font
// size.
QWidget* make_label(Control control) {
    const WindowTexts& texts = window_texts();
    const bool domain = control == Control::标签;
    auto* label = new QLabel(gbk_to_screen(domain ? texts.domain_label : texts.delay_label));
    label->setFont(song_font(domain ? kDomainLabelFontPixels : kDelayLabelFontPixels));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(colours);
    return label;
}

// Index -1 and an empty edit text leave no item chosen until the user picks one.
QWidget* make_delay_box() {
    auto* box = new DelayComboBox;
    for (const Text& item : window_texts().delay_items)
        box->addItem(gbk_to_screen(item));
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    set_colours(box, Qt::black, Qt::white);
    return box;
}

// The frame takes no focus, so keyboard focus goes only to the controls inside it.
QWidget* make_group_box() {
    auto* frame = new QGroupBox;
    frame->setTitle(QString());
    frame->setFocusPolicy(Qt::NoFocus);
    return frame;
}

}  // namespace

// controls is declared before operations, so it is constructed first and is already in place when
// operations is given a reference to it.
struct MainWindow::Views {
    explicit Views(UiThread& ui, BalloonTooltip& tips) : operations(ui, controls, tips) {}
    ControlRegistry controls;
    QtViewOperations operations;
};

// CustomizeWindowHint with only these hints gives a title, a system menu, a minimise button and a
// close button, but no maximise button.
MainWindow::MainWindow(UiThread& ui, PersistedState* state)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      state_(state) {
    setWindowTitle(gbk_to_screen(window_texts().title));
    setAutoFillBackground(true);
    setFixedSize(to_qsize(kOuterSize));  // until the platform tells the frame
    // The balloon component itself is no widget: it hangs on an invisible stand-in that
    // holds its place in the model.
    tips_ = new BalloonTooltip(this);
    // Views must exist before build_controls(), which stores every widget in its registry.
    views_ = std::make_shared<Views>(ui, *tips_);
    build_controls();
    stack_and_order();
    wire_events();
    // The copy message holds up this window alone; the boxes of runs stay usable.
    set_message_box_owner(this);
}

MainWindow::~MainWindow() = default;

ViewOperations& MainWindow::view() {
    return views_->operations;
}

const ControlRegistry& MainWindow::controls() const {
    return views_->controls;
}

BalloonTooltip& MainWindow::tips() {
    return *tips_;
}

QWidget* MainWindow::control(Control control) const {
    return views_->controls.find(control);
}

void MainWindow::build_controls() {
    // Group boxes first, so that every child finds its parent.
    for (const bool group_boxes : {true, false}) {
        // Within each pass the model's own order is kept.
        for (const ControlModel& model : window_model()) {
            if ((model.kind == ControlKind::GroupBox) != group_boxes)
                continue;
            QWidget* widget = nullptr;
            switch (model.kind) {
                case ControlKind::MultiLineEdit:
                    widget = make_multi_line_box();
                    break;
                case ControlKind::SingleLineEdit:
                    widget = make_single_line_box(model.control);
                    break;
                case ControlKind::Button:
                    widget = make_button(model.control);
                    break;
                case ControlKind::ComboBox:
                    widget = make_delay_box();
                    break;
                case ControlKind::Label:
                    widget = make_label(model.control);
                    break;
                case ControlKind::GroupBox:
                    widget = make_group_box();
                    break;
                case ControlKind::BalloonTooltip:
                    widget = new QWidget;
                    break;
                case ControlKind::Hypertext:
                    widget = new HypertextStrip(strip_link_fragment(), hypertext_style_sheet());
                    break;
            }
            // A child looks up its group box in the registry, which the first pass has already
            // filled; an entry without a parent goes straight on the window.
            widget->setParent(model.parent ? control(*model.parent) : this);
            widget->setObjectName(QString::fromUtf8(control_name(model.control)));
            widget->setGeometry(to_qrect(model.place));
            widget->setVisible(model.kind != ControlKind::BalloonTooltip);
            views_->controls.add(model.control, widget);
        }
    }
}

void MainWindow::stack_and_order() {
    // Earlier controls of the model lie on top of later ones: the frames of 分组框1, 2 and 4
    // are drawn under the controls inside them.
    const auto& model = window_model();
    // Each raise() puts a control on top, so raising in reverse leaves the first entry topmost.
    // For entries A, B and C, raising C, then B, then A leaves A above B, and B above C.
    for (auto it = model.rbegin(); it != model.rend(); ++it)
        control(it->control)->raise();
    const Control order[] = {Control::域名编辑框,     Control::pr按钮,        Control::pr编辑框,
                             Control::多行域名编辑框, Control::延时组合框,    Control::多行按钮,
                             Control::多行编辑框,     Control::简单超文本框1, Control::状态框};
    // Nine controls need eight setTabOrder() calls, each linking a control to the next one in the
    // list.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(control(order[i - 1]), control(order[i]));
    control(Control::域名编辑框)->setFocus();
}

void MainWindow::wire_events() {
    auto* domain = static_cast<SingleLineEditBox*>(control(Control::域名编辑框));
    auto* pr_box = static_cast<GbkEditBox*>(control(Control::pr编辑框));
    auto* list_box = static_cast<GbkEditBox*>(control(Control::多行域名编辑框));
    auto* report_box = static_cast<GbkEditBox*>(control(Control::多行编辑框));
    auto* delay = static_cast<DelayComboBox*>(control(Control::延时组合框));
    auto* pr_button = static_cast<QPushButton*>(control(Control::pr按钮));
    auto* batch_button = static_cast<QPushButton*>(control(Control::多行按钮));
    ViewOperations& view = views_->operations;

    // view refers into views_, which the window holds for as long as it lives, so this capture by
    // reference stays valid while the connection exists.
    connect(domain, &SingleLineEditBox::changed, this,
            [&view] { view.set_control_text(Control::状态框, window_texts().domain_changed); });
    connect(pr_box, &GbkEditBox::doubleClicked, this,
            [&view] { copy_on_double_click(view, Control::pr编辑框); });
    connect(list_box, &GbkEditBox::doubleClicked, this,
            [&view] { copy_on_double_click(view, Control::多行域名编辑框); });
    // The worker gets its own copy of the shared_ptr, so the view operations outlive the window if
    // the run goes on after it.
    connect(pr_button, &QPushButton::clicked, this,
            [views = views_] { start_worker([views] { single_domain_run(views->operations); }); });
    connect(batch_button, &QPushButton::clicked, this, [this] {
        if (state_ == nullptr)
            return;  // no data files yet: nothing to run over
        // The raw state pointer is copied into the worker; the constructor's contract requires it
        // to outlive every run.
        start_worker([views = views_, state = state_] {
            batch_run(views->operations, *state, sleep_pause);
        });
    });
    // These only re-emit the boxes' changes as window signals; the saving is connected to those
    // signals elsewhere.
    connect(pr_box, &GbkEditBox::textChanged, this, &MainWindow::prBoxChanged);
    connect(report_box, &GbkEditBox::textChanged, this, &MainWindow::batchReportBoxChanged);
    connect(list_box, &GbkEditBox::textChanged, this, &MainWindow::domainListBoxChanged);
    connect(delay, &DelayComboBox::picked, this, &MainWindow::delayPicked);
}

// The base class handles the event first, and its result is returned unchanged; the refit follows
// every event that can change the frame or the size.
bool MainWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            fit_outer_size();
            break;
        default:
            break;
    }
    return handled;
}

// Example: with an outer size of 600×400 and a frame adding 8 pixels across and 31 down, the
// client becomes 592×369. Skipping an equal size avoids resizing again to the same value, and an
// invalid (negative) client size is never applied.
void MainWindow::fit_outer_size() {
    // The frame is known only once the window manager has framed the window; until then
    // (and on platforms without frames) it counts as none.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize client = to_qsize(kOuterSize) - frame;
    if (client != size() && client.isValid())
        setFixedSize(client);
}

// closed() fires only when the close was accepted, so a refused close leaves the program running.
void MainWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

}  // namespace zerlith
