#pragma once
// The temporary file of a save that replaces a data file whole: one fixed name per data
// file, ".<name>.tmp" beside it, held under an exclusive lock (flock) from its creation
// until it is renamed over the data file or removed.
//
// A save killed on the way leaves it behind, and its lock dies with the process: the next
// save of the same file finds it unlocked, removes it and makes its own. One that is locked
// belongs to a save under way in another process, and that save is left alone.

#include <sys/types.h>

#include <optional>
#include <string>

#include "shell/data_files/data_file_access.h"

namespace zerlith {

class TemporaryBeside {
  public:
    enum class Taken { yes, busy, impossible };

    // Nothing taken yet.
    explicit TemporaryBeside(const std::string& target);
    // Removes a temporary file that was taken and not renamed.
    ~TemporaryBeside();
    TemporaryBeside(const TemporaryBeside&) = delete;
    TemporaryBeside& operator=(const TemporaryBeside&) = delete;

    // Makes a new, empty temporary file, with mode 0666 less the umask, and locks it:
    // busy while another process saves the same file, impossible when the folder allows no
    // new file there (missing, not writable, something else by that name).
    Taken take();

    // Open for writing once taken.
    int descriptor() const { return descriptor_; }

    // Renames the temporary file over the target; false, with the temporary removed, when
    // flushing, closing or renaming fails. With Flush::to_disk the file is on the disk before
    // the rename, and the folder's new entry after it. `saved_as`, when given, receives the
    // stamp of the renamed file.
    bool rename_over_target(Flush flush, std::optional<FileStamp>* saved_as);

  private:
    void discard();

    std::string target_;
    std::string name_;
    int descriptor_ = -1;
};

}  // namespace zerlith
