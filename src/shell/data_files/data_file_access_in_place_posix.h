#pragma once
// Writing bytes into a data file that is open for writing: all of them at an offset, or a
// whole new content into the file itself, for a file that must not be replaced by another.

#include <cstddef>
#include <string_view>

namespace zerlith {

// Writes every byte at `offset` on; false on any error.
bool write_all_at(int descriptor, std::string_view bytes, std::size_t offset);

// Gives the regular file open on `descriptor`, `old_size` bytes long, `bytes` as its whole
// content. What goes past the old end is written first: when that fails (a full disk, the
// file size limit), the file is cut back to its old length and holds its old content. Only
// then are the bytes up to the old end written over, and a longer old file is cut at the
// new end. A failure or a kill after the first step leaves a file that begins with new
// bytes; when the text only grew at its end, as a history does at an append, that is the
// old text followed by the start of the new piece.
bool write_in_place(int descriptor, std::size_t old_size, std::string_view bytes);

}  // namespace zerlith
