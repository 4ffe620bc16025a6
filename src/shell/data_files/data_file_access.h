#pragma once
// The platform's side of the data files: a file opened for loading while others stay free
// to read and write it, the replacement of a file's whole content, and an append to a file
// that nobody has touched since this program wrote it. POSIX in data_file_access*_posix.cpp,
// as told below; Windows in data_file_access_windows.cpp, on share modes: a load shares
// reading and writing, a save needs the file to itself, the read-only attribute refuses both,
// and a save replaces the file through a temporary file (in place where none can be made).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "lookups/text.h"

namespace zerlith {

// What the file system says of a file at one moment: which file it is, its size and the times
// of its last change of content and of status. A file whose stamp is the same as when this
// program last wrote it holds what it wrote then, as far as the file system can tell; a
// writer within the same tick of the file system's clock (a few milliseconds) that leaves
// the size as it was cannot be told apart.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;
    std::int64_t status_changed_seconds = 0;
    std::int64_t status_changed_nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

class SharedDataFile {
  public:
    virtual ~SharedDataFile() = default;
    // The whole content from the first byte on, with room for `room_after` more bytes
    // behind it, unused, so that the text can grow without being copied at once; nullopt
    // when reading fails. Throws std::bad_alloc (or std::length_error, past what a string
    // can hold) when the memory cannot be had.
    virtual std::optional<ByteSet> read_all(std::size_t room_after) = 0;
    // Whether `path` names this very file now (the same file, not merely the same name).
    virtual bool is_file_at(const Text& path) const = 0;
    // The stamp of the file this handle holds, whatever the path names
    // now; nullopt when the system does not tell it.
    virtual std::optional<FileStamp> stamp() const = 0;
};

// Whether a save waits until its bytes are on the disk (the file's data, and for a
// replacement the folder's new entry too), so that a power cut after the save returns
// cannot take them back. Without it the system writes them out later on its own.
enum class Flush { to_disk, none };

// Opens an existing regular file for reading and writing, or gives null: an empty path, no
// such file, a directory or other non-regular file, a file that its permission bits let
// nobody write (whoever runs the program, root included), or a file that cannot be opened.
// Never creates a file.
std::unique_ptr<SharedDataFile> open_shared_data_file(const Text& path);

// Replaces the content of the file at `path` with `bytes`, creating a missing file. Fails,
// changing nothing, when the path is empty, the folder is missing, the path names a
// directory or other non-regular file, the file is read-only by its permission bits or this
// user may not write it (whoever may write the folder), another process is saving the same
// file, or writing fails (a full disk).
//
// A missing file, and a file with no other name whose owner, group and mode a new file can
// be given, are replaced: the new content is written to a temporary file beside it, which
// is renamed over the old one, so that a reader, or the file after a kill at any moment, has
// the old content or the new one whole. Any other file (several names, another owner, a
// group or mode the user cannot give, a folder where no new file can be made) is written in
// place, which keeps the file itself with its owner, mode and names; a kill partway then
// leaves new bytes over old ones (write_in_place in open_data_file.h).
//
// With Flush::to_disk the new file's content is on the disk before the rename and the rename
// is before the save returns, so a power cut leaves the old file or the new one whole, never
// an empty one; an in-place write is on the disk before the save returns. `saved_as`, when
// given, receives the stamp of the file as written, when the system tells it.
bool replace_data_file(const Text& path, const ByteSet& bytes, Flush flush = Flush::to_disk,
                       std::optional<FileStamp>* saved_as = nullptr);

enum class Appended { yes, failed, file_changed };

// Adds `piece` at the end of the file at `path`, which must be the file `expected` describes
// (the stamp this program took when it last wrote it), unchanged. Gives file_changed, having
// written nothing, for anything else: no such file, another file by that name, a different
// size or time, a non-regular or read-only file, a file this user may not write; the caller
// then saves the whole text instead. Gives failed when another process is saving the file
// or the writing fails (a full disk, the file size limit): the file is cut back to its old
// length and holds what it held. On yes `saved_as` receives the stamp of the file as
// written, when the system tells it.
//
// The piece is written beyond the old end and nothing before it is touched, so a kill or a
// failure at any moment leaves the old content followed by a part of the piece, at most.
// With Flush::to_disk the piece is on the disk before the append returns.
Appended append_to_data_file(const Text& path, std::string_view piece, const FileStamp& expected,
                             Flush flush, std::optional<FileStamp>& saved_as);

// The separator the data paths are joined with: "/" here, the backslash on Windows.
char path_separator();

}  // namespace zerlith
