#pragma once
// Waiting for what the program writes: a file's bytes polled until they are the expected
// ones or the deadline has passed, with a failure message that shows where they differ.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zerlith::e2e {

inline constexpr std::chrono::milliseconds kFileDeadline = std::chrono::seconds(60);

// The bytes as hex pairs with their printable form, for messages.
std::string hex_dump(const std::string& bytes);
// What differs between the two: sizes, the first differing offset and the bytes around it.
std::string describe_difference(const std::optional<std::string>& actual,
                                const std::string& expected);

::testing::AssertionResult file_becomes(const std::string& path, const std::string& expected,
                                        std::chrono::milliseconds at_most = kFileDeadline);

// Polls until `condition` holds; false at the deadline.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds at_most);

// Whether `text` is the first n pieces joined, for some n (also none, or all).
bool is_whole_pieces_prefix(const std::string& text, const std::vector<std::string>& pieces);

}  // namespace zerlith::e2e
