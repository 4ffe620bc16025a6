/*
 * Event filtering on each control and its children drives a small state machine: Away, Resting
 * once the pointer enters, Shown when the rest timer fires, Spent after a click, key, wheel or the
 * end of the shown time. Tips are kept per control in tips_, and watched_ maps every watched
 * widget back to its control, so events on a child count for the control. Two timers from the
 * factory, one for the rest and one for the time shown, restart or stop with each change of state;
 * reset() returns to Away and clears the current control. A destroyed control or child is dropped
 * from the maps.
 */
#include "shell/qt/balloon_tooltip.h"

#include <QEnterEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>

#include <utility>

#include "shell/qt/screen_text.h"

namespace zerlith {

namespace {

// Where the balloon sits relative to the pointer: below it, clear of the cursor image.
constexpr QPoint kOffsetFromPointer{2, 20};

QLabel* make_balloon() {
    auto* balloon = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    balloon->setObjectName(QStringLiteral("balloon"));
    balloon->setTextFormat(Qt::PlainText);
    balloon->setPalette(QToolTip::palette());
    balloon->setFont(QToolTip::font());
    balloon->setAutoFillBackground(true);
    balloon->setFrameStyle(QFrame::Box | QFrame::Plain);
    balloon->setMargin(4);
    return balloon;
}

// Any CR LF pair in the converted tip becomes a single newline for the plain-text label.
QString shown_form(const Text& tip) {
    QString text = gbk_to_screen(tip);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

}  // namespace

BalloonTooltip::BalloonTooltip(QObject* parent, TipTimerFactory timers)
    : QObject(parent), rest_timer_(timers()), shown_timer_(timers()), balloon_(make_balloon()) {
    setObjectName(QStringLiteral("气球提示框"));
}

BalloonTooltip::~BalloonTooltip() = default;

bool BalloonTooltip::add_tip(QWidget* control, const Text& tip, int icon) {
    if (control == nullptr || icon != kNoIcon)
        return false;
    // Only a control not yet known is watched and connected, so adding a tip twice replaces the
    // text without installing the filter or the destroyed connection a second time.
    const bool known = tips_.contains(control);
    tips_[control] = shown_form(tip);
    if (!known) {
        watch(control, control);
        // The children present now are watched too, and watched_ leads their events back to the
        // control; children added later are not watched.
        for (QWidget* child : control->findChildren<QWidget*>())
            watch(control, child);
        connect(control, &QObject::destroyed, this, &BalloonTooltip::forget_control);
    }
    // A tip replaced while its balloon is up changes the shown text at once.
    if (state_ == State::Shown && current_ == control)
        balloon_->setText(tips_[control]);
    return true;
}

QString BalloonTooltip::tip_of(QWidget* control) const {
    const auto found = tips_.find(control);
    return found == tips_.end() ? QString() : found->second;
}

bool BalloonTooltip::is_showing() const {
    return balloon_->isVisible();
}

QString BalloonTooltip::shown_text() const {
    return is_showing() ? balloon_->text() : QString();
}

QWidget* BalloonTooltip::balloon() const {
    return balloon_.get();
}

void BalloonTooltip::watch(QWidget* control, QWidget* widget) {
    watched_[widget] = control;
    // A resting pointer is only seen through moves without a button pressed.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    // The control's own destroyed signal goes to forget_control, connected in add_tip; a child
    // only needs its own entry removed.
    if (widget != control)
        connect(widget, &QObject::destroyed, this, [this](QObject* gone) { watched_.erase(gone); });
}

void BalloonTooltip::forget_control(QObject* control) {
    // current_ is a QPointer and may already read null for a control being destroyed, so null
    // resets as well as a match does.
    if (current_ == nullptr || current_ == control)
        reset();
    for (auto it = watched_.begin(); it != watched_.end();) {
        if (it->second == control)
            it = watched_.erase(it);
        else
            ++it;
    }
    // The key is only compared, never followed: the control is being destroyed.
    tips_.erase(static_cast<QWidget*>(control));
}

bool BalloonTooltip::eventFilter(QObject* watched, QEvent* event) {
    // Only widgets in watched_ are handled, and every path returns false, so each event still
    // reaches its widget.
    const auto found = watched_.find(watched);
    if (found == watched_.end())
        return false;
    QWidget* control = found->second;
    switch (event->type()) {
        case QEvent::Enter:
            // Entering a child from outside enters the control too; only that one counts.
            if (watched == control)
                pointer_entered(control,
                                static_cast<QEnterEvent*>(event)->globalPosition().toPoint());
            break;
        case QEvent::MouseMove:
            pointer_moved(control, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            break;
        case QEvent::Leave:
            if (watched == control)
                pointer_left(control);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            // dismiss leaves the state Spent, not Away, so further moves over the same control
            // show nothing until it is left and entered again.
            if (current_ == control)
                dismiss();
            break;
        case QEvent::Hide:
            // Hiding the control while its balloon is pending or up returns to Away.
            if (watched == control && current_ == control)
                reset();
            break;
        default:
            break;
    }
    return false;
}

void BalloonTooltip::pointer_entered(QWidget* control, QPoint global) {
    reset();
    current_ = control;
    state_ = State::Resting;
    pointer_ = global;
    rest_timer_->start(kRestBeforeShowing, [this] { show_balloon(); });
}

void BalloonTooltip::pointer_moved(QWidget* control, QPoint global) {
    // A move reported for another control, or after reset cleared current_, starts a rest as an
    // entry would.
    if (current_ != control) {
        pointer_entered(control, global);
        return;
    }
    if (state_ != State::Resting)
        return;
    // While Resting, each move records the pointer and restarts the 600 ms wait, so the balloon
    // appears only once the pointer has stood still that long; in Shown or Spent a move changes
    // nothing.
    pointer_ = global;
    rest_timer_->start(kRestBeforeShowing, [this] { show_balloon(); });
}

void BalloonTooltip::pointer_left(QWidget* control) {
    if (current_ == control)
        reset();
}

void BalloonTooltip::dismiss() {
    rest_timer_->stop();
    shown_timer_->stop();
    balloon_->hide();
    state_ = State::Spent;
}

void BalloonTooltip::show_balloon() {
    // current_ may have become null since the timer started; then, or when the control has no tip,
    // the tooltip goes back to Away.
    const auto tip = tips_.find(current_.data());
    if (current_ == nullptr || tip == tips_.end()) {
        reset();
        return;
    }
    balloon_->setText(tip->second);
    balloon_->adjustSize();
    QPoint place = pointer_ + kOffsetFromPointer;
    // Clamping keeps the balloon in the screen's available area: with the pointer at x 1900 on a
    // 1920-wide screen and a 200-wide balloon, x becomes 1919 - 200 = 1719 rather than 1902. With
    // no screen at the point it is placed unclamped.
    if (const QScreen* screen = QGuiApplication::screenAt(pointer_)) {
        const QRect room = screen->availableGeometry();
        place.setX(qBound(room.left(), place.x(), room.right() - balloon_->width()));
        place.setY(qBound(room.top(), place.y(), room.bottom() - balloon_->height()));
    }
    balloon_->move(place);
    balloon_->show();
    state_ = State::Shown;
    // The end of the shown time goes through dismiss, so the state stays Spent.
    shown_timer_->start(kShownFor, [this] { dismiss(); });
}

// Unlike dismiss, returns to Away and forgets the control, so the next entry or move starts a new
// rest.
void BalloonTooltip::reset() {
    rest_timer_->stop();
    shown_timer_->stop();
    balloon_->hide();
    current_ = nullptr;
    state_ = State::Away;
}

}  // namespace zerlith
