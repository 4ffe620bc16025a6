// Cutting the batch run's domain list into lines (runs/domain_list.h) over any text.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "runs/domain_list.h"

namespace {

using zerlith::Text;

// Where characters start in `text`: a byte of 0x80 or more takes the byte after it along.
std::vector<bool> character_starts(const Text& text) {
    std::vector<bool> starts(text.size() + 1, false);
    std::size_t at = 0;
    while (at < text.size()) {
        starts[at] = true;
        at += zerlith::is_gbk_lead_byte(text[at]) ? 2 : 1;
    }
    starts[std::min(at, text.size())] = true;
    return starts;
}

bool holds_crlf_at_a_character_start(const Text& line) {
    for (std::size_t at = 0; at < line.size();) {
        if (line[at] == '\r' && at + 1 < line.size() && line[at + 1] == '\n')
            return true;
        at += zerlith::is_gbk_lead_byte(line[at]) ? 2 : 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Text text(zerlith::fuzz::as_bytes(data, size));
    const std::vector<Text> lines = zerlith::cut_into_lines(text);
    const std::vector<bool> starts = character_starts(text);

    Text joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ZERLITH_FUZZ_CHECK(!holds_crlf_at_a_character_start(lines[i]));
        if (i > 0) {
            // Every cut is a CR LF that starts a character of the whole text.
            ZERLITH_FUZZ_CHECK(joined.size() < starts.size() && starts[joined.size()]);
            joined += "\r\n";
        }
        joined += lines[i];
    }
    // The lines joined with CR LF give the text back, less a CR LF that ends it.
    const bool ends_with_a_cut = joined.size() + 2 == text.size();
    if (ends_with_a_cut) {
        ZERLITH_FUZZ_CHECK(text == joined + "\r\n");
        ZERLITH_FUZZ_CHECK(starts[joined.size()]);
        ZERLITH_FUZZ_CHECK(!lines.empty());
    } else {
        ZERLITH_FUZZ_CHECK(text == joined);
        // The text after the last CR LF is a line only when it is not empty.
        ZERLITH_FUZZ_CHECK(lines.empty() == text.empty());
        ZERLITH_FUZZ_CHECK(lines.empty() || !lines.back().empty());
    }
    return 0;
}
