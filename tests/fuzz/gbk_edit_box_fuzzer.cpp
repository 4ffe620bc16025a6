// The multi-line GBK edit box (shell/gbk_edit_box.h) keeps exactly the bytes it is given,
// through set_text, appends and edits of a selection with their undo and redo, wrapped at
// any width and painted; its line index, kept up to date edit by edit, always equals one
// built from scratch; and the screen text boundary (shell/screen_text.h) reads any bytes
// the way the box paints them, valid GBK coming back whole.
//
// Input: four bytes of settings, then the bytes, cut at each "\0\0": the first piece is
// set, every later one appended.
//   [0] bit 0: select and delete, bit 1: undo that, bit 2: redo it, bit 3: paint the box
//   [1] the box's width, [2] and [3] the selection's anchor and caret, in 255ths of the text
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPixmapCache>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "shell/edit_box/edit_box_gbk_chars.h"
#include "shell/edit_box/edit_box_line_index.h"
#include "shell/qt/gbk_edit_box.h"
#include "shell/qt/screen_text.h"

namespace {

using zerlith::Text;
using zerlith::edit_box::LineIndex;

// The bytes the box should hold, with a line index kept up to date the way the box keeps
// its own (rebuilt on set, updated on every other edit) and checked after each edit
// against an index built from scratch.
class ExpectedText {
  public:
    explicit ExpectedText(std::string_view text) : text_(text) { index_.rebuild(text_); }

    const Text& text() const { return text_; }

    void replace(std::size_t pos, std::size_t removed, std::string_view inserted) {
        text_.replace(pos, removed, inserted);
        index_.update(text_, pos, removed, inserted.size());
        check_index();
    }

  private:
    void check_index() const {
        LineIndex fresh;
        fresh.rebuild(text_);
        ZERLITH_FUZZ_CHECK(index_.line_count() == fresh.line_count());
        for (std::size_t line = 0; line < fresh.line_count(); ++line) {
            ZERLITH_FUZZ_CHECK(index_.line_start(text_, line) == fresh.line_start(text_, line));
            ZERLITH_FUZZ_CHECK(index_.line_end(text_, line) == fresh.line_end(text_, line));
            ZERLITH_FUZZ_CHECK(index_.line_of(text_, fresh.line_start(text_, line)) == line);
        }
    }

    Text text_;
    LineIndex index_;
};

std::vector<std::string_view> pieces(std::string_view bytes) {
    std::vector<std::string_view> out;
    constexpr std::string_view kCut("\0\0", 2);
    while (true) {
        const std::size_t cut = bytes.find(kCut);
        out.push_back(bytes.substr(0, cut));
        if (cut == std::string_view::npos)
            return out;
        bytes.remove_prefix(cut + kCut.size());
    }
}

std::size_t share_of(std::size_t size, std::uint8_t share) {
    return size * share / 255;
}

// What the box paints for the bytes: its own character stepping, CR and LF shown as they are.
QString as_the_box_steps(std::string_view bytes) {
    QString shown;
    for (std::size_t at = 0; at < bytes.size();) {
        const zerlith::edit_box::DecodedChar c = zerlith::edit_box::decode_char(bytes, at);
        ZERLITH_FUZZ_CHECK(c.length == 1 || c.length == 2);
        shown.append(QChar(c.code));
        at += c.length;
    }
    return shown;
}

void check_screen_text(std::string_view bytes) {
    const QString screen = zerlith::gbk_to_screen(bytes);
    ZERLITH_FUZZ_CHECK(screen.size() <= static_cast<qsizetype>(bytes.size()));
    if (bytes.find('\0') != std::string_view::npos)
        return;  // the box paints a zero byte as U+FFFD, the conversion as U+0000
    ZERLITH_FUZZ_CHECK(screen == as_the_box_steps(bytes));
    if (!screen.contains(QChar(0xFFFD))) {
        // Every byte was part of a GBK character: the screen text encodes back to them.
        const std::optional<Text> back = zerlith::screen_to_gbk(screen);
        ZERLITH_FUZZ_CHECK(back.has_value());
        ZERLITH_FUZZ_CHECK(*back == bytes);
    }
}

void run_box(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t flags = data[0];
    const int width = 20 + data[1] * 2;
    const std::vector<std::string_view> parts = pieces(zerlith::fuzz::as_bytes(data + 4, size - 4));

    zerlith::GbkEditBox box;
    box.resize(width, 80);
    ExpectedText expected(parts[0]);
    box.set_text(Text(parts[0]));
    ZERLITH_FUZZ_CHECK(box.text() == expected.text());
    for (std::size_t i = 1; i < parts.size(); ++i) {
        box.append(Text(parts[i]));
        expected.replace(expected.text().size(), 0, parts[i]);
        ZERLITH_FUZZ_CHECK(box.text() == expected.text());
        ZERLITH_FUZZ_CHECK(box.caret_position() == expected.text().size());
    }

    if (flags & 1) {
        const std::size_t anchor = share_of(expected.text().size(), data[2]);
        const std::size_t caret = share_of(expected.text().size(), data[3]);
        box.set_selection(anchor, caret);
        const std::size_t from = std::min(anchor, caret);
        const std::size_t to = std::max(anchor, caret);
        const Text selected = expected.text().substr(from, to - from);
        ZERLITH_FUZZ_CHECK(box.selected_text() == selected);
        box.delete_selection();
        expected.replace(from, selected.size(), {});
        ZERLITH_FUZZ_CHECK(box.text() == expected.text());
        ZERLITH_FUZZ_CHECK(box.caret_position() == from);
        if (flags & 2) {
            box.undo();
            expected.replace(from, 0, selected);
            ZERLITH_FUZZ_CHECK(box.text() == expected.text());
            if (flags & 4) {
                box.redo();
                expected.replace(from, selected.size(), {});
                ZERLITH_FUZZ_CHECK(box.text() == expected.text());
            }
        }
    }
    ZERLITH_FUZZ_CHECK(box.anchor_position() <= expected.text().size());
    ZERLITH_FUZZ_CHECK(box.caret_position() <= expected.text().size());
    (void)box.is_end_visible();
    if (flags & 8) {
        const QImage shown = box.grab().toImage();
        ZERLITH_FUZZ_CHECK(!shown.isNull());
    }
    ZERLITH_FUZZ_CHECK(box.text() == expected.text());

    for (std::string_view part : parts)
        check_screen_text(part);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    (void)argc;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt keeps the arguments it is given for the whole run; libFuzzer's are not for it.
    static int qt_argc = 1;
    static char* qt_argv[] = {(*argv)[0], nullptr};
    static QApplication application(qt_argc, qt_argv);
    // The style's pixmap cache would grow with every new width until its limit, which
    // libFuzzer's leak detection takes for memory kept by an input; nothing is cached.
    QPixmapCache::setCacheLimit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    run_box(data, size);
    // What Qt deletes later (the box's gesture objects), with no event loop to do it, is
    // deleted now: an input keeps nothing.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
