#include "shell/edit_box/edit_box_line_index.h"

#include <algorithm>

#include "shell/edit_box/edit_box_line_breaks.h"

namespace zerlith::edit_box {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// A mark at least every this many lines, and at the first line start this many bytes after
// the last mark: finding a line scans a few hundred bytes of report lines, or one long line
// and a few KiB, while the marks take a few percent of a history's bytes.
constexpr std::size_t kLinesPerMark = 32;
constexpr std::size_t kBytesPerMark = 4096;

std::size_t find_line_break(std::string_view text, std::size_t from) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t i = from;
    if (can_scan_blocks()) {
        // A long line is walked over sixteen bytes at a time.
        for (; i + kBlockBytes <= size; i += kBlockBytes) {
            const unsigned mask = breaks_in_block(data + i);
            if (mask != 0)
                return i + static_cast<std::size_t>(__builtin_ctz(mask));
        }
    }
    for (; i < size; ++i) {
        if (data[i] == '\r' || data[i] == '\n')
            return i;
    }
    return npos;
}

}  // namespace

std::size_t next_line_start(std::string_view text, std::size_t from) {
    const std::size_t at = find_line_break(text, from);
    if (at == npos)
        return npos;
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
        return at + 2;
    return at + 1;
}

namespace {

struct Walked {
    std::size_t last_line;  // the line of the last start walked over
};

// Walks the line starts after `from` and before `until` (npos: to the end), putting the
// marks that fall due into `out`. Loading a history is dominated by this walk: where no mark
// can fall due, whole blocks of bytes are counted at once.
template <typename Mark>
Walked lay_marks(std::string_view text, Mark from, std::size_t until, std::vector<Mark>& out) {
    Mark last = from;
    std::size_t line = from.line;
    const auto walked_to = [&](std::size_t start) {
        ++line;
        if (line - last.line >= kLinesPerMark || start - last.start >= kBytesPerMark) {
            last = {line, start};
            out.push_back(last);
        }
    };
    std::size_t at = from.start;
    // A block of 16 bytes gives the starts after them, up to at + 16; the byte after the
    // block tells whether a CR at its end ends a line.
    const bool blocks = can_scan_blocks();
    for (; blocks && at + kBlockBytes + 1 <= text.size() && at + kBlockBytes < until;
         at += kBlockBytes) {
        auto mask = line_ends_in_block(text.data() + at);
        if (mask == 0)
            continue;
        const std::size_t count = bit_count(mask);
        if (line + count - last.line < kLinesPerMark &&
            at + kBlockBytes - last.start < kBytesPerMark) {
            line += count;
            continue;
        }
        for (; mask != 0; mask &= mask - 1)
            walked_to(at + static_cast<std::size_t>(__builtin_ctz(mask)) + 1);
    }
    for (; at < text.size() && at + 1 < until; ++at) {
        if (ends_line(text, at))
            walked_to(at + 1);
    }
    return {line};
}

}  // namespace

void LineIndex::rebuild(std::string_view text) {
    marks_.assign(1, {0, 0});
    recent_ = {0, 0};
    shifted_after_ = 0;
    pending_lines_ = 0;
    pending_bytes_ = 0;
    line_count_ = lay_marks(text, marks_.front(), npos, marks_).last_line + 1;
    marks_.shrink_to_fit();
}

LineIndex::Mark LineIndex::mark(std::size_t index) const {
    const Mark& held = marks_[index];
    if (index > shifted_after_)
        return {held.line + pending_lines_, held.start + pending_bytes_};
    return held;
}

std::size_t LineIndex::mark_for_line(std::size_t line) const {
    std::size_t low = 0;
    std::size_t high = marks_.size();  // the answer is in [low, high)
    while (high - low > 1) {
        const std::size_t mid = low + (high - low) / 2;
        if (mark(mid).line <= line) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return low;
}

std::size_t LineIndex::mark_for_position(std::size_t pos, bool before) const {
    std::size_t low = 0;
    std::size_t high = marks_.size();
    while (high - low > 1) {
        const std::size_t mid = low + (high - low) / 2;
        const std::size_t start = mark(mid).start;
        if (before ? start < pos : start <= pos) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return low;
}

std::size_t LineIndex::first_mark_after(std::size_t pos) const {
    return mark_for_position(pos, false) + 1;
}

std::size_t LineIndex::line_start(std::string_view text, std::size_t line) const {
    Mark from = mark(mark_for_line(line));
    if (recent_.line <= line && recent_.line > from.line)
        from = recent_;
    std::size_t start = from.start;
    for (std::size_t at = from.line; at < line && start != npos; ++at)
        start = next_line_start(text, start);
    if (start == npos)
        return text.size();
    recent_ = {line, start};
    return start;
}

std::size_t LineIndex::line_end(std::string_view text, std::size_t line) const {
    const std::size_t end = find_line_break(text, line_start(text, line));
    return end == npos ? text.size() : end;
}

std::size_t LineIndex::line_of(std::string_view text, std::size_t pos) const {
    Mark from = mark(mark_for_position(pos, false));
    if (recent_.start <= pos && recent_.start > from.start)
        from = recent_;
    // The bytes after `pos` cannot tell its line: a long line is not walked to its end.
    const std::string_view upto = text.substr(0, std::min(pos + 1, text.size()));
    for (std::size_t start = next_line_start(upto, from.start); start != npos && start <= pos;
         start = next_line_start(upto, start)) {
        from = {from.line + 1, start};
    }
    recent_ = from;
    return from.line;
}

void LineIndex::settle_shift_up_to(std::size_t index) {
    if (pending_lines_ == 0 && pending_bytes_ == 0) {
        shifted_after_ = index;
        return;
    }
    if (index >= shifted_after_) {
        const std::size_t last = std::min(index, marks_.size() - 1);
        for (std::size_t i = shifted_after_ + 1; i <= last; ++i) {
            marks_[i].line += pending_lines_;
            marks_[i].start += pending_bytes_;
        }
    } else {
        // The marks between the new and the old place join the shifted part.
        for (std::size_t i = index + 1; i <= shifted_after_; ++i) {
            marks_[i].line -= pending_lines_;
            marks_[i].start -= pending_bytes_;
        }
    }
    shifted_after_ = index;
}

void LineIndex::update(std::string_view text, std::size_t pos, std::size_t removed,
                       std::size_t inserted) {
    // The rescan starts at a mark before the edit, not at it: a lone CR before the edit may
    // pair with an inserted LF. It ends at the first mark past the removed bytes: its byte
    // and the one before it are unchanged, so it still starts a line, only shifted.
    recent_ = {0, 0};
    const std::size_t first = mark_for_position(pos, true);
    const std::size_t kept_from = first_mark_after(pos + removed);
    settle_shift_up_to(first);

    const std::size_t byte_shift = inserted - removed;  // modulo 2^64
    std::size_t line_shift = 0;
    std::vector<Mark> fresh;
    if (kept_from < marks_.size()) {
        const Mark kept = mark(kept_from);
        const Walked walked = lay_marks(text, marks_[first], kept.start + byte_shift, fresh);
        line_shift = walked.last_line + 1 - kept.line;
        line_count_ += line_shift;
    } else {
        line_count_ = lay_marks(text, marks_[first], npos, fresh).last_line + 1;
    }

    pending_lines_ += line_shift;
    pending_bytes_ += byte_shift;
    for (Mark& fresh_mark : fresh) {
        fresh_mark.line -= pending_lines_;
        fresh_mark.start -= pending_bytes_;
    }
    const auto replace_begin = marks_.begin() + static_cast<std::ptrdiff_t>(first + 1);
    const auto replace_end = marks_.begin() + static_cast<std::ptrdiff_t>(kept_from);
    if (static_cast<std::size_t>(replace_end - replace_begin) == fresh.size()) {
        std::copy(fresh.begin(), fresh.end(), replace_begin);
    } else {
        const auto at = marks_.erase(replace_begin, replace_end);
        marks_.insert(at, fresh.begin(), fresh.end());
    }
}

}  // namespace zerlith::edit_box
