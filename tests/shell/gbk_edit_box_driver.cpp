// How the Qt build drives its multi-line box through the shared cases (gbk_edit_box_cases.h):
// the real widget shown offscreen, its textChanged counted, keys sent as the keyboard sends
// them, and the application's clipboard.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

#include "gbk_edit_box_cases.h"
#include "shell/qt/gbk_edit_box.h"
#include "shell/qt/screen_text.h"

namespace zerlith {

namespace {

class QtBoxUnderTest : public BoxUnderTest {
  public:
    QtBoxUnderTest() {
        box_.resize(175, 312);
        box_.show();
        QObject::connect(&box_, &GbkEditBox::textChanged, [this] { ++changes_; });
    }

    edit_box::Editor& box() override { return box_; }
    int changes_told() const override { return changes_; }
    void type(char character) override {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                        QString(QChar::fromLatin1(character)));
        QApplication::sendEvent(&box_, &press);
    }
    void press_backspace() override { QTest::keyClick(&box_, Qt::Key_Backspace); }
    void put_on_clipboard(const Text& text) override {
        QGuiApplication::clipboard()->setText(gbk_to_screen(text));
    }
    void paint() override { box_.viewport()->grab(); }

  private:
    GbkEditBox box_;
    int changes_ = 0;
};

}  // namespace

std::unique_ptr<BoxUnderTest> open_box_under_test() {
    return std::make_unique<QtBoxUnderTest>();
}

}  // namespace zerlith
