#pragma once
// The texts of a save stream: large texts, each one recognisable on its own, so that a file
// can be told to hold exactly one whole text of the stream rather than a torn or mixed one.
//
// Text `index` of the stream of `seed` is a header line naming the seed, the index and the
// text's length, followed by a block of bytes drawn from the seed and the index and repeated
// up to that length. Two texts never share their block, so a file that mixes two texts, or
// holds a text cut short, matches no text of the stream.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace zerlith::testing {

constexpr std::size_t kStreamTextMinBytes = std::size_t{1} << 20;
constexpr std::size_t kStreamTextMaxBytes = std::size_t{8} << 20;

// SplitMix64: a well-spread 64-bit value from any 64-bit value.
inline std::uint64_t spread(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

inline std::size_t stream_text_length(std::uint64_t seed, std::uint64_t index) {
    constexpr std::size_t kSpan = kStreamTextMaxBytes - kStreamTextMinBytes + 1;
    return kStreamTextMinBytes + static_cast<std::size_t>(spread(spread(seed) ^ index) % kSpan);
}

inline std::string stream_text_header(std::uint64_t seed, std::uint64_t index, std::size_t length) {
    char header[128];
    std::snprintf(header, sizeof header, "save stream %llu text %llu of %zu bytes\r\n",
                  static_cast<unsigned long long>(seed), static_cast<unsigned long long>(index),
                  length);
    return header;
}

// Text `index` of the stream of `seed`, made `length` bytes long.
inline std::string stream_text_of_length(std::uint64_t seed, std::uint64_t index,
                                         std::size_t length) {
    std::string text = stream_text_header(seed, index, length);
    // A block whose length is prime, so that its repetitions never line up with pages.
    constexpr std::size_t kBlockBytes = 4093;
    std::string block(kBlockBytes, '\0');
    std::uint64_t state = spread(seed * 0x100000001B3ull + index);
    for (std::size_t at = 0; at < kBlockBytes; ++at) {
        state = spread(state);
        block[at] = static_cast<char>('!' + state % 94);  // printable ASCII
    }
    block[kBlockBytes - 2] = '\r';
    block[kBlockBytes - 1] = '\n';
    text.reserve(length);
    while (text.size() + kBlockBytes <= length)
        text += block;
    text.append(block, 0, length - text.size());
    return text;
}

inline std::string stream_text(std::uint64_t seed, std::uint64_t index) {
    return stream_text_of_length(seed, index, stream_text_length(seed, index));
}

// The append stream grows a history as runs do: its text `count` is pieces 0 to count - 1
// one after the other (text 0 is empty), piece `index` being text `index` of the save stream
// of `seed` cut to kAppendPieceBytes.
constexpr std::size_t kAppendPieceBytes = std::size_t{256} << 10;

inline std::string append_piece(std::uint64_t seed, std::uint64_t index) {
    return stream_text_of_length(seed, index, kAppendPieceBytes);
}

inline std::string append_text(std::uint64_t seed, std::uint64_t count) {
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * kAppendPieceBytes);
    for (std::uint64_t index = 0; index < count; ++index)
        text += append_piece(seed, index);
    return text;
}

// The history stream changes a box as years of use do, each change numbered as the box
// numbers it (from 1): most changes append a piece, of a few bytes up to 4 KiB, or every
// third one up to 2 MiB; every eighth replaces the whole text by text `number` of the save
// stream of `seed` (1 to 8 MiB).
constexpr std::uint64_t kHistoryWholeEvery = 8;

inline bool history_change_is_append(std::uint64_t number) {
    return number % kHistoryWholeEvery != 0;
}

inline std::string history_piece(std::uint64_t seed, std::uint64_t number) {
    const std::size_t most = number % 3 == 0 ? std::size_t{2} << 20 : std::size_t{4} << 10;
    const std::size_t length =
        1 + static_cast<std::size_t>(spread(spread(seed + 1) ^ number) % most);
    std::string piece(length, '\0');
    std::uint64_t state = spread(seed ^ (number << 24));
    for (char& byte : piece) {
        state = spread(state);
        byte = static_cast<char>('!' + state % 94);  // printable ASCII
    }
    return piece;
}

// The box's text after changes 1 to `count` of the history stream of `seed`.
inline std::string history_text(std::uint64_t seed, std::uint64_t count) {
    const std::uint64_t last_whole = count - count % kHistoryWholeEvery;
    std::string text = last_whole == 0 ? std::string() : stream_text(seed, last_whole);
    for (std::uint64_t number = last_whole + 1; number <= count; ++number)
        text += history_piece(seed, number);
    return text;
}

// Saves changes 1, 2, ... of the history stream of `seed` as a box's saves on change do,
// through save(text, number, appended_at), where appended_at is where the change's piece
// begins, or nullopt for a whole new text. report(what, number) is called with 'b' before
// each save and 's' after it; a save that fails is reported with 'f' and ends the stream.
template <typename Save, typename Report>
void save_history_stream(std::uint64_t seed, Save save, Report report) {
    std::string text;
    for (std::uint64_t number = 1;; ++number) {
        std::optional<std::size_t> appended_at;
        if (history_change_is_append(number)) {
            appended_at = text.size();
            text += history_piece(seed, number);
        } else {
            text = stream_text(seed, number);
        }
        report('b', number);
        if (!save(text, number, appended_at)) {
            report('f', number);
            return;
        }
        report('s', number);
    }
}

// The index the bytes' header names for the stream of `seed`, whole or not; nullopt when the
// bytes do not begin with a header of that stream.
inline std::optional<std::uint64_t> stream_index_named_by(const std::string& bytes,
                                                          std::uint64_t seed) {
    unsigned long long named_seed = 0;
    unsigned long long index = 0;
    if (std::sscanf(bytes.c_str(), "save stream %llu text %llu of ", &named_seed, &index) != 2 ||
        named_seed != seed)
        return std::nullopt;
    return index;
}

}  // namespace zerlith::testing
