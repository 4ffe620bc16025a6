// Deleting every occurrence of a needle from a value (lookups/text.h delete_all).
//
// Input: the first byte's low four bits give the needle's length; the needle follows, and
// the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "lookups/text.h"

namespace {

using zerlith::Text;

// Where the occurrences that get deleted start: at character starts only, scanning from the
// start, an occurrence taking its bytes out of the scan.
std::vector<std::size_t> deleted_occurrences(std::string_view text, std::string_view needle) {
    std::vector<std::size_t> found;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text.substr(at).starts_with(needle)) {
            found.push_back(at);
            at += needle.size();
        } else {
            at += zerlith::is_gbk_lead_byte(text[at]) ? 2 : 1;
        }
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view input = zerlith::fuzz::as_bytes(data, size).substr(1);
    const std::size_t needle_size = std::min<std::size_t>(data[0] & 0x0F, input.size());
    const std::string_view needle = input.substr(0, needle_size);
    const std::string_view text = input.substr(needle_size);

    const Text kept = zerlith::delete_all(text, needle);
    ZERLITH_FUZZ_CHECK(kept.size() <= text.size());
    if (needle.empty()) {
        ZERLITH_FUZZ_CHECK(kept == text);
        return 0;
    }
    // The text with the bytes of exactly those occurrences taken out.
    Text expected;
    std::size_t from = 0;
    for (std::size_t at : deleted_occurrences(text, needle)) {
        expected.append(text.substr(from, at - from));
        from = at + needle.size();
    }
    expected.append(text.substr(std::min(from, text.size())));
    ZERLITH_FUZZ_CHECK(kept == expected);
    ZERLITH_FUZZ_CHECK((text.size() - kept.size()) % needle.size() == 0);
    return 0;
}
