#include "report/whole_block.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "report/short_copy.h"

namespace zerlith {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

// Lines are short (a report line holds a dozen bytes), too short for memchr's setup to pay:
// eight bytes are tested at once instead, with the test for a zero byte applied to the bytes'
// difference from LF.
const char* next_line_feed(const char* at, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        constexpr std::uint64_t kHighs = 0x8080808080808080;
        while (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, sizeof word);
            word ^= kOnes * '\n';
            // The lowest bit set marks the first zero byte exactly (only bytes above a zero
            // byte can be marked falsely).
            const std::uint64_t zeros = (word - kOnes) & ~word & kHighs;
            if (zeros != 0)
                return at + std::countr_zero(zeros) / 8;
            at += 8;
        }
    }
    while (at < end && *at != '\n')
        ++at;
    return at;
}

std::optional<WholeBlock> whole_block(std::string_view text, const ReportMarks& marks,
                                      std::string_view footer) {
    const char* at = text.data();
    const char* const end = at + text.size();
    const auto take = [&](std::string_view expected) {
        if (static_cast<std::size_t>(end - at) < expected.size() || !same_bytes(at, expected))
            return false;
        at += expected.size();
        return true;
    };
    WholeBlock block;
    if (!take(kLineEnd))
        return std::nullopt;
    for (std::size_t label = 0; label < kLookupCount; ++label) {
        const char* const line_start = at;
        if (!take(marks.labels[label]))
            return std::nullopt;
        const char* line_feed = at;
        while (true) {
            line_feed = next_line_feed(line_feed, end);
            if (line_feed == end)
                return std::nullopt;
            if (line_feed[-1] == '\r')
                break;
            ++line_feed;  // a lone LF is part of its line
        }
        block.lines[label] =
            std::string_view(line_start, static_cast<std::size_t>(line_feed - 1 - line_start));
        at = line_feed + 1;
    }
    if (!take(kLineEnd) || !take(footer) || !take(kLineEnd))
        return std::nullopt;
    block.bytes = static_cast<std::size_t>(at - text.data());
    return block;
}

}  // namespace zerlith
