#pragma once
// The multi-line box's cases that the Qt and the Win32 box share: its bytes kept exactly, one
// change told for each change, each change numbered and told an append or not. The cases
// (gbk_edit_box_cases_test.cpp) run in both builds' box tests; each build gives only how it
// drives its own box (open_box_under_test()).

#include <memory>
#include <vector>

#include "lookups/text.h"
#include "shell/edit_box/edit_box_editor.h"

namespace zerlith {

// A box of one toolkit, shown in a window of its own, and the user's hands on it.
class BoxUnderTest {
  public:
    virtual ~BoxUnderTest() = default;

    virtual edit_box::Editor& box() = 0;
    // The changes the box's window has heard of so far (textChanged, EN_CHANGE).
    virtual int changes_told() const = 0;
    // A character typed on the keyboard, and the Backspace key.
    virtual void type(char character) = 0;
    virtual void press_backspace() = 0;
    // Text put on the clipboard by another program.
    virtual void put_on_clipboard(const Text& text) = 0;
    // The box painted at once, as it is now.
    virtual void paint() = 0;
};

// The build's own box, made anew for each case.
std::unique_ptr<BoxUnderTest> open_box_under_test();

// Texts whose every byte a box keeps: GBK, invalid and cut pairs, every line end, a zero byte.
struct BytesCase {
    const char* name;
    Text bytes;
};

extern const std::vector<BytesCase> kBoxByteCases;

}  // namespace zerlith
