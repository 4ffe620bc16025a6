#include "report/history_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "report/large_pages.h"
#include "report/report_marks.h"
#include "report/short_copy.h"
#include "report/whole_block.h"
#include "shell/data_files/read_rule.h"

namespace zerlith {

namespace {

// The store's pieces are counted with 32 bits.
constexpr std::uint64_t kLargestStore = std::numeric_limits<std::uint32_t>::max();
// Reserving a row for every 96 bytes of history covers real histories (a block takes about
// 200 bytes) without taking pages: they are reserved, and only those filled are used.
constexpr std::uint64_t kBytesPerReservedRow = 96;

constexpr std::string_view kLineEnd = "\r\n";

// Where the first 0x00 or 0x1A at or after `from` stands; the size when none.
std::size_t next_mark(std::string_view bytes, std::size_t from) {
    std::size_t first = bytes.size();
    for (const char mark : {'\0', '\x1a'}) {
        const void* at = std::memchr(bytes.data() + from, mark, first - from);
        if (at != nullptr)
            first = static_cast<std::size_t>(static_cast<const char*>(at) - bytes.data());
    }
    return first;
}

}  // namespace

HistoryReader::HistoryReader(ReportHistory& history, std::uint64_t expected_bytes)
    : history_(history), marks_(report_marks()) {
    try {
        history_.store_.reserve(static_cast<std::size_t>(std::min(expected_bytes, kLargestStore)));
        history_.rows_.reserve(static_cast<std::size_t>(expected_bytes / kBytesPerReservedRow));
        prefer_large_pages(history_.rows_.data(), history_.rows_.capacity() * sizeof(ReportRow));
        prefer_large_pages(history_.store_.end(), history_.store_.spare());
    } catch (const std::bad_alloc&) {
        // An address space too small to reserve it all: the store and the rows grow instead.
    }
}

void HistoryReader::begin_history() {
    history_index_ = started_ ? history_index_ + 1 : 0;
    started_ = true;
    text_ended_ = false;
    line_number_ = 0;
    partial_line_.clear();
    block_ = BlockKind::none;
    open_run_rows_ = 0;
}

void HistoryReader::feed(std::string_view bytes) {
    if (text_ended_ || bytes.empty())
        return;
    const std::size_t end = read_rule_end_in(bytes);
    feed_text(bytes.substr(0, end));
    if (end < bytes.size())
        text_ended_ = true;
}

void HistoryReader::end_history() {
    if (!text_ended_ && !partial_line_.empty()) {
        const std::string last_line = std::move(partial_line_);
        take_line(last_line);  // the text after the last line end
    }
    partial_line_.clear();
    if (block_ != BlockKind::none)
        cut_off_block();
    close_batch_run(true);
}

// The end of the text in `bytes` under the read rule, walking the characters of a mark's line
// from its start: histories seldom hold a mark, and a line start is a character start.
std::size_t HistoryReader::read_rule_end_in(std::string_view bytes) {
    for (std::size_t mark = next_mark(bytes, 0); mark < bytes.size();
         mark = next_mark(bytes, mark + 1)) {
        std::size_t line_start = mark;
        while (line_start > 0 && bytes[line_start - 1] != '\n')
            --line_start;
        const std::string_view line = bytes.substr(line_start, mark + 1 - line_start);
        if (line_start > 0 || partial_line_.empty()) {
            const std::size_t end = read_rule_end(line);
            if (end < line.size())
                return line_start + end;
            continue;
        }
        // The line began in an earlier piece.
        const std::string joined = partial_line_ + std::string(line);
        const std::size_t end = read_rule_end(joined);
        if (end == joined.size())
            continue;
        if (end < partial_line_.size()) {
            partial_line_.resize(end);  // a lead byte before a zero at the piece's start
            return 0;
        }
        return end - partial_line_.size();
    }
    return bytes.size();
}

void HistoryReader::feed_text(std::string_view bytes) {
    std::size_t line_start = 0;
    std::size_t search_from = 0;
    while (!text_ended_) {
        const char* const found =
            next_line_feed(bytes.data() + search_from, bytes.data() + bytes.size());
        if (found == bytes.data() + bytes.size()) {
            partial_line_.append(bytes.substr(line_start));
            return;
        }
        const auto lf = static_cast<std::size_t>(found - bytes.data());
        const bool after_cr = lf > line_start
                                  ? bytes[lf - 1] == '\r'
                                  : !partial_line_.empty() && partial_line_.back() == '\r';
        search_from = lf + 1;
        if (!after_cr)
            continue;  // a lone LF is part of its line
        if (partial_line_.empty()) {
            take_line(bytes.substr(line_start, lf - 1 - line_start));
        } else {
            partial_line_.append(bytes.substr(line_start, lf + 1 - line_start));
            const std::string line = std::move(partial_line_);
            partial_line_.clear();
            take_line(std::string_view(line).substr(0, line.size() - kLineEnd.size()));
        }
        line_start = search_from;
        if (block_ != BlockKind::none && current_label_ < 0 && !text_ended_)
            search_from = line_start += take_whole_block(bytes.substr(line_start));
    }
}

// The lines of a block after its header, when they are as a run writes them, taken at once:
// what the lines would each do, without asking of each what it is.
std::size_t HistoryReader::take_whole_block(std::string_view bytes) {
    const Text& footer = block_ == BlockKind::batch ? marks_.block_footer : marks_.run_footer;
    const std::optional<WholeBlock> block = whole_block(bytes, marks_, footer);
    if (!block || history_.store_.size() + block->bytes > kLargestStore)
        return 0;    // line by line, which tells what does not fit
    ++line_number_;  // the empty line after the header
    for (std::size_t label = 0; label < kLookupCount; ++label) {
        ++line_number_;
        take_label_line(label, block->lines[label]);
    }
    ++line_number_;  // the empty line that ends the last value, as a line of it
    store(kLineEnd);
    block_row_.values[kLookupCount - 1].length += static_cast<std::uint32_t>(kLineEnd.size());
    ++line_number_;
    finish_block();
    return block->bytes;
}

void HistoryReader::take_line(std::string_view line) {
    ++line_number_;
    if (block_ == BlockKind::none)
        take_line_outside(line);
    else
        take_line_in_block(line);
}

void HistoryReader::take_line_outside(std::string_view line) {
    const ReportMarks& marks = marks_;
    if (line.empty())
        return;
    if (line.starts_with(marks.batch_header)) {
        begin_block(BlockKind::batch, line.substr(marks.batch_header.size()));
        return;
    }
    if (line.starts_with(marks.single_header)) {
        begin_block(BlockKind::single, line.substr(marks.single_header.size()));
        return;
    }
    if (line == marks.run_footer) {
        close_batch_run(false);
        return;
    }
    note(SkipKind::stray_line, line_number_);
    const std::size_t header =
        std::min(line.find(marks.batch_header), line.find(marks.single_header));
    if (header != std::string_view::npos)
        take_line_outside(line.substr(header));  // a block appended after text without a line end
}

void HistoryReader::take_line_in_block(std::string_view line) {
    const ReportMarks& marks = marks_;
    // Most lines are the next label's: no header, footer or other label begins like it.
    const auto next_label = static_cast<std::size_t>(current_label_ + 1);
    if (next_label < kLookupCount && line.starts_with(marks.labels[next_label])) {
        take_label_line(next_label, line);
        return;
    }
    const Text& own_footer = block_ == BlockKind::batch ? marks.block_footer : marks.run_footer;
    if (line == own_footer) {
        finish_block();
        return;
    }
    if (line == marks.block_footer || line == marks.run_footer ||
        line.starts_with(marks.batch_header) || line.starts_with(marks.single_header)) {
        cut_off_block();
        take_line_outside(line);
        return;
    }
    for (int label = current_label_ + 1; label < static_cast<int>(kLookupCount); ++label) {
        if (line.starts_with(marks.labels[static_cast<std::size_t>(label)])) {
            take_label_line(static_cast<std::size_t>(label), line);  // lines deleted before it
            return;
        }
    }
    if (current_label_ < 0) {
        if (!line.empty())
            note(SkipKind::stray_line, line_number_);
        return;
    }
    // A line of the current value, which the store ends with.
    if (!store(kLineEnd) || !store(line))
        return;
    block_row_.values[static_cast<std::size_t>(current_label_)].length +=
        static_cast<std::uint32_t>(kLineEnd.size() + line.size());
}

void HistoryReader::take_label_line(std::size_t label, std::string_view line) {
    const auto offset = static_cast<std::uint32_t>(history_.store_.size());
    const std::string_view value = line.substr(marks_.labels[label].size());
    if (!store(value))
        return;
    block_row_.values[label] = {offset, static_cast<std::uint32_t>(value.size())};
    current_label_ = static_cast<int>(label);
    ++labels_seen_;
}

void HistoryReader::begin_block(BlockKind kind, std::string_view domain) {
    block_ = kind;
    block_line_ = line_number_;
    block_store_start_ = history_.store_.size();
    block_row_ = {};
    current_label_ = -1;
    labels_seen_ = 0;
    const auto offset = static_cast<std::uint32_t>(history_.store_.size());
    if (store(domain))
        block_row_.domain = {offset, static_cast<std::uint32_t>(domain.size())};
}

void HistoryReader::finish_block() {
    ByteBuffer& store_text = history_.store_;
    if (current_label_ >= 0) {
        // The empty line that ends a block belongs to no value.
        TextSpan& value = block_row_.values[static_cast<std::size_t>(current_label_)];
        if (value.length >= kLineEnd.size() && store_text.view().ends_with(kLineEnd)) {
            value.length -= static_cast<std::uint32_t>(kLineEnd.size());
            store_text.shrink_to(store_text.size() - kLineEnd.size());
        }
    }
    for (std::uint32_t missing = labels_seen_; missing < kLookupCount; ++missing)
        note(SkipKind::missing_line, block_line_);
    if (block_ == BlockKind::batch) {
        if (open_run_rows_ == 0)
            ++history_.run_count_;
        block_row_.order = ++open_run_rows_;
    } else {
        close_batch_run(true);
        ++history_.run_count_;
        block_row_.order = 1;
    }
    block_row_.run = history_.run_count_;
    history_.rows_.push_back(block_row_);
    block_ = BlockKind::none;
}

void HistoryReader::cut_off_block() {
    note(SkipKind::cut_off_block, block_line_);
    history_.store_.shrink_to(block_store_start_);
    if (block_ == BlockKind::batch)
        close_batch_run(false);  // the run was cut short with its block
    block_ = BlockKind::none;
}

void HistoryReader::close_batch_run(bool note_unfinished) {
    if (open_run_rows_ > 0 && note_unfinished)
        note(SkipKind::unfinished_run, line_number_);
    open_run_rows_ = 0;
}

bool HistoryReader::store(std::string_view bytes) {
    ByteBuffer& store_text = history_.store_;
    if (store_text.size() + bytes.size() <= kLargestStore) {
        store_text.reserve(bytes.size());
        store_text.grow_to(copy_short(bytes, store_text.end()));
        return true;
    }
    note(SkipKind::history_too_large, line_number_);
    store_text.shrink_to(block_store_start_);
    block_ = BlockKind::none;
    text_ended_ = true;
    return false;
}

void HistoryReader::note(SkipKind kind, std::uint64_t line) {
    ++history_.skip_counts_[static_cast<std::size_t>(kind)];
    if (history_.skip_places_.size() < ReportHistory::kPlacesKept)
        history_.skip_places_.push_back({kind, history_index_, line});
}

}  // namespace zerlith
