#pragma once
// The reader of the report histories: takes the bytes of each history in pieces of any size,
// cuts them into lines at CR LF as the runs write them, and keeps every domain block whose
// footer it finds. A history is read as the main program shows it: its text ends before the
// first 0x00 or 0x1A that starts a character (the data files' read rule).
//
// It takes what it can of histories that were edited or cut short, and counts what it leaves:
// - a block is kept once its footer line is read, with each value as the report wrote it: the
//   text after the label up to the line end before the next label line or the footer, line
//   breaks included (a value's lazy group may have taken CR LF), less the empty line that
//   ends a block; a label line missing from it leaves that value empty;
// - a block that another header, the other kind of footer or the end of the history cuts off
//   is skipped, and ends the batch run it belonged to;
// - a line outside any block, or a non-empty line between a header and its first label, is
//   skipped; a header that follows such text on its line (a block appended to a box whose
//   text did not end with a line end) is found and read;
// - a batch run ends at its run footer; one that has none (the program closed during the run,
//   a history cut short) ends at the next single block, cut-off block or the end of its
//   history. A single block is a run of its own.

#include <cstdint>
#include <string>
#include <string_view>

#include "report/report_history.h"
#include "report/report_marks.h"

namespace zerlith {

class HistoryReader {
  public:
    // `expected_bytes`: the size of all histories together, to reserve the store and the rows
    // at once (the pages are taken only as they are filled).
    HistoryReader(ReportHistory& history, std::uint64_t expected_bytes);

    // A new history begins: its lines are counted from 1.
    void begin_history();
    // The next bytes of the current history.
    void feed(std::string_view bytes);
    // The current history is over: a block still open is cut off.
    void end_history();

  private:
    enum class BlockKind { none, batch, single };

    void feed_text(std::string_view bytes);
    void take_line(std::string_view line);
    std::size_t take_whole_block(std::string_view bytes);
    void take_line_outside(std::string_view line);
    void take_line_in_block(std::string_view line);
    void take_label_line(std::size_t label, std::string_view line);
    void begin_block(BlockKind kind, std::string_view domain);
    void finish_block();
    void cut_off_block();
    void close_batch_run(bool with_footer);
    bool store(std::string_view bytes);
    void note(SkipKind kind, std::uint64_t line);
    std::size_t read_rule_end_in(std::string_view bytes);

    ReportHistory& history_;
    const ReportMarks& marks_;
    std::uint32_t history_index_ = 0;
    bool started_ = false;
    bool text_ended_ = false;  // past the history's end mark, or past what the store holds
    std::uint64_t line_number_ = 0;
    std::string partial_line_;  // the bytes of a line not yet ended, from earlier pieces

    BlockKind block_ = BlockKind::none;
    std::uint64_t block_line_ = 0;
    std::size_t block_store_start_ = 0;
    ReportRow block_row_{};
    int current_label_ = -1;  // the label whose value the lines go to; -1 before the first
    std::uint32_t labels_seen_ = 0;
    std::uint32_t open_run_rows_ = 0;  // blocks of the batch run not yet ended
};

}  // namespace zerlith
