// The milliseconds since the system started, as 64 bits, on every Windows from XP on.
// Windows Vista brought GetTickCount64; on XP the 32-bit GetTickCount wraps after 49.7 days,
// and its wraps are counted here instead.
#pragma once

#include <cstdint>
#include <optional>

namespace zerlith {

// The widened count after `seen` (the last widened count given out) once GetTickCount says
// `now`: the same wraps when `now` is not below seen's low 32 bits, one wrap more when it is
// below by more than half the range (the count went round), and none when `now` is a little
// below (another thread gave out a later count meanwhile: `seen` stands, the count never
// goes back).
std::optional<std::uint64_t> widened_tick_count_after(std::uint64_t seen, std::uint32_t now);

// GetTickCount64 where kernel32 has it, looked up once, else GetTickCount widened.
std::uint64_t tick_count_64();

// GetTickCount widened: what tick_count_64() gives on XP; safe from any thread.
std::uint64_t widened_tick_count();

}  // namespace zerlith
