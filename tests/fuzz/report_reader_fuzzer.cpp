// The reader of the report histories (report/history_reader.h) over any bytes a history may
// hold, read whole and in pieces, and the table and page written from what it took.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "report/csv_writer.h"
#include "report/history_reader.h"
#include "report/html_writer.h"

namespace {

// The history given as two histories, cut at `cut`, each fed in pieces of `piece` bytes.
zerlith::ReportHistory read(std::string_view bytes, std::size_t cut, std::size_t piece) {
    zerlith::ReportHistory history;
    zerlith::HistoryReader reader(history, bytes.size());
    for (const std::string_view text : {bytes.substr(0, cut), bytes.substr(cut)}) {
        reader.begin_history();
        for (std::size_t at = 0; at < text.size(); at += piece)
            reader.feed(text.substr(at, piece));
        reader.end_history();
    }
    return history;
}

bool same_rows(const zerlith::ReportHistory& a, const zerlith::ReportHistory& b) {
    if (a.rows().size() != b.rows().size() || a.run_count() != b.run_count())
        return false;
    for (std::size_t r = 0; r < a.rows().size(); ++r) {
        const zerlith::ReportRow& x = a.rows()[r];
        const zerlith::ReportRow& y = b.rows()[r];
        if (x.run != y.run || x.order != y.order || a.text(x.domain) != b.text(y.domain))
            return false;
        for (std::size_t m = 0; m < zerlith::kLookupCount; ++m)
            if (a.text(x.values[m]) != b.text(y.values[m]))
                return false;
    }
    for (std::size_t kind = 0; kind < zerlith::kSkipKindCount; ++kind)
        if (a.skipped(static_cast<zerlith::SkipKind>(kind)) !=
            b.skipped(static_cast<zerlith::SkipKind>(kind)))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 13;
    const std::string_view bytes = zerlith::fuzz::as_bytes(data + 1, size - 1);
    const std::size_t cut = bytes.find("\r\n\r\n") == std::string_view::npos
                                ? bytes.size()
                                : bytes.find("\r\n\r\n") + 4;

    const zerlith::ReportHistory whole = read(bytes, cut, bytes.size() + 1);
    const zerlith::ReportHistory in_pieces = read(bytes, cut, piece);
    ZERLITH_FUZZ_CHECK(same_rows(whole, in_pieces));

    // Runs are numbered from 1 without a gap; orders from 1 within each run.
    std::uint32_t run = 0, order = 0;
    for (const zerlith::ReportRow& row : whole.rows()) {
        ZERLITH_FUZZ_CHECK(row.run == run || row.run == run + 1);
        order = row.run == run ? order + 1 : 1;
        run = row.run;
        ZERLITH_FUZZ_CHECK(row.order == order);
        // A domain is what its header line held: never a line end.
        ZERLITH_FUZZ_CHECK(whole.text(row.domain).find("\r\n") == std::string_view::npos);
        ZERLITH_FUZZ_CHECK(whole.text(row.domain).find('\0') == std::string_view::npos);
    }
    ZERLITH_FUZZ_CHECK(run == whole.run_count());

    zerlith::GbkToUtf8 converter;
    zerlith::StringSink table;
    zerlith::write_csv(whole, converter, table);
    zerlith::StringSink page;
    zerlith::write_html(whole, converter, page);
    ZERLITH_FUZZ_CHECK(table.text.starts_with("\xEF\xBB\xBF") && table.text.ends_with("\r\n"));
    ZERLITH_FUZZ_CHECK(page.text.ends_with("</html>\n"));
    return 0;
}
