#pragma once
// The platform's side of the data files: a file opened for loading while others stay free
// to read and write it, and the replacement of a file's whole content. POSIX here; a
// platform with share modes puts its own file beside this one.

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

// Replaces the content of the file at `path` with `bytes`, creating a missing file. The new
// content is written to a temporary file in the same folder and renamed over the old one,
// so that a reader, or the file after a crash or a kill at any moment, has either the old
// content or the new one whole. Fails, changing nothing and leaving no temporary file, when
// the path is empty, the folder is missing, the path names a directory or other non-regular
// file, the file is read-only by its permission bits, or writing fails (a full disk).
bool replace_data_file(const Text& path, const ByteSet& bytes);

}  // namespace zerlith
