/*
 * Polls for a condition until a deadline and explains the result when it fails. file_becomes runs
 * eventually with a check that rereads the file each time and keeps the last bytes it read. On
 * timeout it passes those bytes to describe_difference, which shows the 32 bytes starting 16
 * before the first differing offset through hex_dump. is_whole_pieces_prefix checks that a file
 * stopped between two appends rather than partway through one.
 */
#include "e2e/file_conditions.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "support/temp_folder.h"

namespace zerlith::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Interval between two checks of a condition, which also sets how late eventually can notice a
// change.
constexpr auto kPollStep = std::chrono::milliseconds(50);
// Bytes shown before the first difference; the window shown is twice this, so 32 bytes in all.
constexpr std::size_t kContext = 16;

}  // namespace

// Each byte becomes two hex digits and a blank, with the printable form after the bar, so "A\n"
// gives "41 0a | A.".
std::string hex_dump(const std::string& bytes) {
    std::string hex;
    std::string shown;
    for (const char c : bytes) {
        char pair[4];
        // Three characters and the terminating zero fill the four-byte buffer exactly; the cast
        // keeps bytes above 0x7f from printing as negative values.
        std::snprintf(pair, sizeof pair, "%02x ", static_cast<unsigned char>(c));
        hex += pair;
        // Bytes from 0x7f up are negative as plain char here and fail the first test, so they also
        // show as '.'.
        shown.push_back(c >= 0x20 && c < 0x7f ? c : '.');
    }
    return hex + "| " + shown;
}

std::string describe_difference(const std::optional<std::string>& actual,
                                const std::string& expected) {
    // A missing file has no offset to compare, so only the expected size is reported.
    if (!actual)
        return "there is no such file; expected " + std::to_string(expected.size()) + " bytes";
    // When one side is a prefix of the other, the scan stops at the shorter length, which becomes
    // the reported offset.
    const std::size_t common = std::min(actual->size(), expected.size());
    std::size_t at = 0;
    while (at < common && (*actual)[at] == expected[at])
        ++at;
    // The window begins 16 bytes before the difference, or at 0 near the start: a difference at 40
    // shows bytes 24..55, one at 10 shows 0..31.
    const std::size_t from = at > kContext ? at - kContext : 0;
    // from never exceeds either size, so substr cannot throw; it simply returns fewer bytes near
    // the end.
    std::string text = "the file holds " + std::to_string(actual->size()) + " bytes, expected " +
                       std::to_string(expected.size()) + "; first difference at offset " +
                       std::to_string(at) + "\n  held     [" + std::to_string(from) +
                       "..]: " + hex_dump(actual->substr(from, 2 * kContext)) + "\n  expected [" +
                       std::to_string(from) +
                       "..]: " + hex_dump(expected.substr(from, 2 * kContext));
    return text;
}

::testing::AssertionResult file_becomes(const std::string& path, const std::string& expected,
                                        std::chrono::milliseconds at_most) {
    std::optional<std::string> held;
    const bool done = eventually(
        [&] {
            // held keeps the last read so the failure message describes what the file held when
            // the wait ended.
            held = testing::read_file(path);
            // A missing file gives an empty optional, which never equals the expected bytes.
            return held == expected;
        },
        at_most);
    if (done)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << path << " did not come to hold the expected bytes in " << at_most.count()
           << " ms: " << describe_difference(held, expected);
}

// The condition is always checked once, even when at_most is zero, and checked again after each
// sleep, so its last check can come after the deadline.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds at_most) {
    const auto deadline = Clock::now() + at_most;
    for (;;) {
        if (condition())
            return true;
        // The deadline is looked at only after a failed check, so a condition that becomes true
        // just in time still counts.
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPollStep);
    }
}

// With pieces {"ab","cd"}, "", "ab" and "abcd" match, while "abc" and "abx" do not.
bool is_whole_pieces_prefix(const std::string& text, const std::vector<std::string>& pieces) {
    std::string joined;
    // No pieces joined is a valid prefix, so an empty text always matches.
    if (text == joined)
        return true;
    for (const std::string& piece : pieces) {
        joined += piece;
        if (text == joined)
            return true;
        // Once the joined pieces are longer than the text, adding more pieces cannot make them
        // equal, so the loop stops early.
        if (joined.size() > text.size())
            return false;
    }
    return false;
}

}  // namespace zerlith::e2e
