// The head values both HTTP clients read alike: the announced length and chunked bodies.

#include "lookups/head_values.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace zerlith {
namespace {

// std::size_t's maximum ends in 5 for both 32 bits (4294967295) and 64 bits
// (18446744073709551615). Swapping that last digit for 6 gives the maximum plus one, which must be
// refused as overflow.
TEST(HeadValues, ContentLengthIsADecimalNumberBetweenBlanksAndNothingElse) {
    const std::string most = std::to_string(std::numeric_limits<std::size_t>::max());
    const std::string past_most = most.substr(0, most.size() - 1) + "6";
    const struct {
        std::string value;
        std::optional<std::size_t> length;
    } cases[] = {
        {"0", 0},
        {"12", 12},
        {" \t12\t ", 12},
        {"007", 7},
        {most, std::numeric_limits<std::size_t>::max()},
        {past_most, std::nullopt},
        {"", std::nullopt},
        {" \t", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"12x", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
        {"12\r", std::nullopt},
    };
    // Only spaces and tabs count as blanks around the digits: a trailing CR, a sign, a hex prefix
    // or an inner space all give nullopt.
    for (const auto& c : cases)
        EXPECT_EQ(announced_content_length(c.value), c.length) << '"' << c.value << '"';
}

// names_chunked is a case-insensitive substring search, so "xchunkedx" counts while "chunke" and
// "chunk ed" do not.
TEST(HeadValues, ChunkedIsNamedInAnyCaseAnywhereInTheValue) {
    const struct {
        std::string_view value;
        bool chunked;
    } cases[] = {
        {"chunked", true},   {"CHUNKED", true},   {"gzip, Chunked", true},
        {"xchunkedx", true}, {"", false},         {"chunke", false},
        {"identity", false}, {"chunk ed", false}, {"gzip", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names_chunked(c.value), c.chunked) << '"' << c.value << '"';
}

}  // namespace
}  // namespace zerlith
