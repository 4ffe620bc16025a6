#include "shell/data_files/data_file_access_temporary_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shell/data_files/data_file_durability_posix.h"

namespace zerlith {

namespace {

// Takes in the rare case that another process takes the name away meanwhile.
constexpr int kAttempts = 8;

std::string temporary_name_of(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos)
        return "." + target + ".tmp";
    return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".tmp";
}

// Whether `name` still names the regular file open on `descriptor`.
bool names_this_file(const std::string& name, int descriptor) {
    struct stat by_name {};
    struct stat open_file {};
    return ::lstat(name.c_str(), &by_name) == 0 && ::fstat(descriptor, &open_file) == 0 &&
           S_ISREG(by_name.st_mode) && by_name.st_dev == open_file.st_dev &&
           by_name.st_ino == open_file.st_ino;
}

enum class Leftover { removed, busy, not_ours };

// A file by the temporary's name that nobody holds is what a killed save left: removed under
// its lock, so that a save under way elsewhere never loses its file.
Leftover remove_leftover(const std::string& name) {
    const int descriptor =
        ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return errno == ENOENT ? Leftover::removed : Leftover::not_ours;
    struct stat status {};
    Leftover outcome = Leftover::removed;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        outcome = Leftover::not_ours;
    else if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
        outcome = Leftover::busy;
    else if (names_this_file(name, descriptor) && ::unlink(name.c_str()) != 0)
        outcome = Leftover::not_ours;
    ::close(descriptor);
    return outcome;
}

}  // namespace

TemporaryBeside::TemporaryBeside(const std::string& target)
    : target_(target), name_(temporary_name_of(target)) {}

TemporaryBeside::~TemporaryBeside() {
    discard();
}

TemporaryBeside::Taken TemporaryBeside::take() {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int descriptor =
            ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (descriptor < 0) {
            if (errno != EEXIST)
                return Taken::impossible;
            const Leftover leftover = remove_leftover(name_);
            if (leftover == Leftover::busy)
                return Taken::busy;
            if (leftover == Leftover::not_ours)
                return Taken::impossible;
            continue;
        }
        // Between the creation and the lock another save may have taken the new file for a
        // leftover and removed it.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && names_this_file(name_, descriptor)) {
            descriptor_ = descriptor;
            return Taken::yes;
        }
        ::close(descriptor);
    }
    return Taken::busy;
}

bool TemporaryBeside::rename_over_target(Flush flush, std::optional<FileStamp>* saved_as) {
    // The content and the new file's owner and mode reach the disk before the rename does, so
    // that a power cut cannot leave the name on an empty or half-written file.
    if (flush == Flush::to_disk && !flush_whole_file(descriptor_)) {
        discard();
        return false;
    }
    // The lock is held until the rename is done, so the file is closed only then; the close
    // of a copy of the descriptor reports what a file system keeps back until a close (NFS).
    const int copy = ::dup(descriptor_);
    const bool written = copy >= 0 && ::close(copy) == 0;
    if (!written || ::rename(name_.c_str(), target_.c_str()) != 0) {
        discard();
        return false;
    }
    // The rename is done and the file holds the new text: a folder that cannot be flushed
    // (a failing disk) does not undo that, so the save counts as made.
    if (flush == Flush::to_disk)
        flush_folder_of(target_);
    if (saved_as != nullptr)
        *saved_as = stamp_of_open_file(descriptor_);  // after the rename, which sets its time
    ::close(descriptor_);
    descriptor_ = -1;
    return true;
}

void TemporaryBeside::discard() {
    if (descriptor_ < 0)
        return;
    ::unlink(name_.c_str());
    ::close(descriptor_);
    descriptor_ = -1;
}

}  // namespace zerlith
