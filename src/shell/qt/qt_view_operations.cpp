/*
 * Carries out the view operations on the Qt widgets. The base class hands each call over to the
 * user-interface thread, then calls one of these *_here methods, which looks the control up in the
 * registry and acts by the widget's type. A multi-line GbkEditBox is tried first, then
 * SingleLineEditBox, then QComboBox. A control matching none of them reads as empty and takes
 * nothing.
 */
#include "shell/qt/qt_view_operations.h"

#include <QComboBox>

#include <utility>

#include "shell/qt/balloon_tooltip.h"
#include "shell/qt/clipboard.h"
#include "shell/qt/gbk_edit_box.h"
#include "shell/qt/message_box.h"
#include "shell/qt/screen_text.h"
#include "shell/qt/single_line_edit_box.h"
#include "shell/qt/ui_thread.h"
#include "shell/view/web_browser.h"

namespace zerlith {

QtViewOperations::QtViewOperations(UiThread& ui, const ControlRegistry& controls,
                                   BalloonTooltip& tips)
    : HandedOverViewOperations(ui, qt_message_box_screen(), &zerlith::open_web_page),
      controls_(controls),
      tips_(tips) {}

GbkEditBox* QtViewOperations::multi_line_box(Control control) const {
    return qobject_cast<GbkEditBox*>(controls_.find(control));
}

// A combo box holds Unicode, so its text is converted with one '?' for each character that has no
// GBK form.
Text QtViewOperations::read_text_here(Control control) {
    if (const GbkEditBox* multi_line = multi_line_box(control))
        return multi_line->text();
    QWidget* widget = controls_.find(control);
    if (auto* box = qobject_cast<SingleLineEditBox*>(widget))
        return box->gbk_text();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return screen_to_gbk_or_question_marks(combo->currentText());
    return {};
}

void QtViewOperations::set_text_here(Control control, Text text) {
    if (GbkEditBox* multi_line = multi_line_box(control)) {
        multi_line->set_text(std::move(text));
        return;
    }
    QWidget* widget = controls_.find(control);
    if (auto* box = qobject_cast<SingleLineEditBox*>(widget))
        box->set_gbk_text(text);
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        // The edit field only: no pick is raised, the list and its selection stay.
        combo->setEditText(gbk_to_screen(text));
}

// Only the two edit box kinds take appended text; a combo box or any other widget is left as it
// is.
void QtViewOperations::append_here(Control box, const Text& text) {
    if (GbkEditBox* multi_line = multi_line_box(box))
        multi_line->append(text);
    else if (auto* line = qobject_cast<SingleLineEditBox*>(controls_.find(box)))
        line->append_gbk_text(text);
}

bool QtViewOperations::set_clipboard_text_here(const Text& text) {
    return zerlith::set_clipboard_text(text);
}

// The icon is passed through unchanged; the start-up sequence passes -1 for no icon.
bool QtViewOperations::add_tooltip_here(Control control, const Text& tip, int icon) {
    return tips_.add_tip(controls_.find(control), tip, icon);
}

}  // namespace zerlith
