#pragma once
// Writing bytes into a data file open for writing on Windows: all of them at an offset, or a
// whole new content into the file itself, where no temporary file can be made beside it.

#include <cstdint>
#include <string_view>

namespace zerlith {

// `file` is a Windows file HANDLE (a void*), so that this header needs no <windows.h>.

// Writes every byte at `offset` on; false on any error.
bool write_all_at(void* file, std::string_view bytes, std::uint64_t offset);

// Cuts the file at `length` bytes; false on an error.
bool cut_at(void* file, std::uint64_t length);

// Gives the file, `old_size` bytes long, `bytes` as its whole content. What goes past the
// old end is written first: when that fails (a full disk), the file is cut back to its old
// length and holds its old content. Only then are the bytes up to the old end written over,
// and a longer old file is cut at the new end. A failure or a kill after the first step
// leaves a file that begins with new bytes; when the text only grew at its end, as a history
// does at an append, that is the old text followed by the start of the new piece.
bool write_in_place(void* file, std::uint64_t old_size, std::string_view bytes);

}  // namespace zerlith
