#pragma once
// One data file open for reading and writing, as the platform reaches it, and the steps that
// both platforms take on it alike: reading it whole however it grows, giving it a whole new
// content in place, appending a piece. Each platform gives only its calls (a POSIX
// descriptor in open_data_file_posix.h, a Windows handle in open_data_file_windows.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "lookups/text.h"
#include "shell/data_files/data_file_access.h"

namespace zerlith {

// The file as the platform holds it open: a POSIX descriptor, or a Windows HANDLE (a void*,
// so that no header needs <windows.h>).
#ifdef _WIN32
using NativeFile = void*;
#else
using NativeFile = int;
#endif

// The calls on one open data file, each platform's own. The file stays open, and is closed,
// by whoever holds it.
class OpenDataFile {
  public:
    explicit OpenDataFile(NativeFile file) : file_(file) {}

    // The file's size now; 0 when the system does not tell it.
    std::uint64_t size_now() const;
    // Reads up to `count` bytes at `offset` into `into`: how many it read, 0 at the end of
    // the file, nullopt on an error.
    std::optional<std::size_t> read_at(char* into, std::size_t count, std::uint64_t offset);
    // Writes every byte at `offset` on; false on any error.
    bool write_all_at(std::string_view bytes, std::uint64_t offset);
    // Cuts the file at `length` bytes; false on an error.
    bool cut_at(std::uint64_t length);
    // Puts the file's data, and what is needed to read it back (its size), on the disk.
    bool flush_data();
    // The stamp of the file now; nullopt when the system does not tell it.
    std::optional<FileStamp> stamp() const;

  private:
    NativeFile file_;
};

// The whole content from the first byte on, sized from the file and read on to its end,
// however it grows meanwhile, with room for `room_after` more bytes behind it; nullopt when
// reading fails. Throws std::bad_alloc (or std::length_error) when the memory cannot be had.
std::optional<ByteSet> read_whole(OpenDataFile& file, std::size_t room_after);

// Gives the file, `old_size` bytes long, `bytes` as its whole content, with Flush::to_disk on
// the disk before it returns. What goes past the old end is written first: when that fails
// (a full disk, the file size limit), the file is cut back to its old length and holds its
// old content. Only then are the bytes up to the old end written over, and a longer old file
// is cut at the new end. A failure or a kill after the first step leaves a file that begins
// with new bytes; when the text only grew at its end, as a history does at an append, that
// is the old text followed by the start of the new piece.
bool write_in_place(OpenDataFile& file, std::uint64_t old_size, std::string_view bytes,
                    Flush flush);

// Writes `piece` at `old_end`, the file's end, with Flush::to_disk on the disk before it
// returns, and on yes gives `saved_as` the stamp of the file as written. A failure cuts the
// file back to `old_end`: it holds what it held.
Appended append_at_end(OpenDataFile& file, std::string_view piece, std::uint64_t old_end,
                       Flush flush, std::optional<FileStamp>& saved_as);

}  // namespace zerlith
