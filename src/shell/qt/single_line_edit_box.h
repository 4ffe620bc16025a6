#pragma once
// A single-line edit box (域名编辑框, 状态框) whose text-changed event fires once for each
// change the user makes and once for each set, also when the text set is the one it had.
// QLineEdit alone reports neither an unchanged set nor a set apart from the user's edits.

#include <QLineEdit>

#include <memory>

#include "lookups/text.h"

class QMenu;

namespace zerlith {

class SingleLineEditBox : public QLineEdit {
    Q_OBJECT

  public:
    // Takes text of any length. Typed text must have a GBK form; pasted text is taken whole,
    // each character without one becoming '?', as in a Windows box that reads the clipboard
    // in its ANSI code page.
    explicit SingleLineEditBox(QWidget* parent = nullptr);

    // The text as GBK; a character without a GBK form (only a set of invalid GBK bytes can
    // put one there) reads as '?', as in a Windows box read as ANSI text.
    Text gbk_text() const;
    // Replaces the whole text; changed() is raised once and handled before this returns.
    void set_gbk_text(const Text& text);
    // Adds the text at the end with the caret after it; changed() is raised once.
    void append_gbk_text(const Text& text);
    // Replaces the selection with the clipboard's text as above: one edit, one undo step.
    void paste_as_gbk();

    // The box's own context menu (undo, redo, cut, copy, paste, delete, select all), whose
    // paste is paste_as_gbk().
    std::unique_ptr<QMenu> create_context_menu();

  signals:
    // The system's text-changed event.
    void changed();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void end_undo_step();
};

}  // namespace zerlith
