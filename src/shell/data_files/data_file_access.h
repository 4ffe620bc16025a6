#pragma once
// The platform's side of the data files: a file opened for loading while others stay free
// to read and write it, and the replacement of a file's whole content. POSIX in
// data_file_access*_posix.cpp, as told below; Windows in data_file_access_windows.cpp, on
// share modes: a load shares reading and writing, a save needs the file to itself, the
// read-only attribute refuses both, and a save replaces the file through a temporary file.

#include <memory>
#include <optional>

#include "lookups/text.h"

namespace zerlith {

class SharedDataFile {
  public:
    virtual ~SharedDataFile() = default;
    // The whole content from the first byte on; nullopt when reading fails.
    virtual std::optional<ByteSet> read_all() = 0;
    // Whether `path` names this very file now (the same file, not merely the same name).
    virtual bool is_file_at(const Text& path) const = 0;
};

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
// leaves new bytes over old ones (data_file_access_in_place_posix.h).
bool replace_data_file(const Text& path, const ByteSet& bytes);

// The separator the data paths are joined with: "/" here, the backslash on Windows.
char path_separator();

}  // namespace zerlith
