#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/data_files/data_file_access.h"
#include "shell/data_files/data_file_access_temporary_posix.h"
#include "shell/data_files/data_file_durability_posix.h"
#include "shell/data_files/open_data_file.h"

namespace zerlith {

namespace {

constexpr mode_t kAnyoneMayWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// Read-only is a matter of the permission bits: root may open such a file for writing, but
// the user marked it read-only, and a data file marked so never changes.
bool writable_by_its_bits(const struct stat& status) {
    return (status.st_mode & kAnyoneMayWrite) != 0;
}

class PosixSharedFile final : public SharedDataFile {
  public:
    PosixSharedFile(int descriptor, const struct stat& status)
        : descriptor_(descriptor), device_(status.st_dev), inode_(status.st_ino) {}
    ~PosixSharedFile() override { ::close(descriptor_); }
    PosixSharedFile(const PosixSharedFile&) = delete;
    PosixSharedFile& operator=(const PosixSharedFile&) = delete;

    std::optional<ByteSet> read_all(std::size_t room_after) override {
        OpenDataFile file(descriptor_);
        return read_whole(file, room_after);
    }

    bool is_file_at(const Text& path) const override {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 && status.st_dev == device_ &&
               status.st_ino == inode_;
    }

    std::optional<FileStamp> stamp() const override { return stamp_of_open_file(descriptor_); }

  private:
    int descriptor_;
    dev_t device_;
    ino_t inode_;
};

// The file the path names, through symbolic links, so that a link stays a link.
std::string final_target(const Text& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    std::array<char, PATH_MAX> resolved{};
    if (::realpath(path.c_str(), resolved.data()) == nullptr)
        return path;
    return resolved.data();
}

// Gives a new file, open on `descriptor`, the old file's owner and group where they differ:
// root may give it to anyone, a user only a group of their own.
bool carries_owner(int descriptor, const struct stat& old) {
    struct stat made {};
    if (::fstat(descriptor, &made) != 0)
        return false;
    return (made.st_uid == old.st_uid && made.st_gid == old.st_gid) ||
           ::fchown(descriptor, old.st_uid, old.st_gid) == 0;
}

// Gives a new file the old file's mode, checked afterwards: the system drops a set-group-ID
// bit silently for a group the user is not in.
bool carries_mode(int descriptor, const struct stat& old) {
    struct stat made {};
    return ::fchmod(descriptor, old.st_mode & 07777) == 0 && ::fstat(descriptor, &made) == 0 &&
           (made.st_mode & 07777) == (old.st_mode & 07777);
}

// Whether the file has extended attributes that a new file would not get: ACLs
// (system.posix_acl_*), the user's own (user.*) and the like. A security label (security.*)
// comes to a new file from its folder.
bool has_attributes_of_its_own(int descriptor) {
    const ssize_t size = ::flistxattr(descriptor, nullptr, 0);
    if (size <= 0)
        return false;
    std::string names(static_cast<std::size_t>(size), '\0');
    const ssize_t listed = ::flistxattr(descriptor, names.data(), names.size());
    if (listed < 0)
        return true;  // more of them meanwhile
    names.resize(static_cast<std::size_t>(listed));
    for (std::size_t at = 0; at < names.size();) {
        const std::size_t end = std::min(names.find('\0', at), names.size());
        if (!std::string_view(names).substr(at, end - at).starts_with("security."))
            return true;
        at = end + 1;
    }
    return false;
}

enum class Replaced { yes, failed, not_this_way };

// The new content written to the temporary file, which is then renamed over the target.
// `old` is the status of the file there, if any: the new file takes its owner, group and
// mode, or the replacement is not made (not_this_way) and the temporary file goes.
Replaced replace_through_temporary(const std::string& target, const ByteSet& bytes,
                                   const struct stat* old, Flush flush,
                                   std::optional<FileStamp>* saved_as) {
    TemporaryBeside temporary(target);
    switch (temporary.take()) {
        case TemporaryBeside::Taken::yes:
            break;
        case TemporaryBeside::Taken::busy:
            return Replaced::failed;
        case TemporaryBeside::Taken::impossible:
            return old != nullptr ? Replaced::not_this_way : Replaced::failed;
    }
    const int descriptor = temporary.descriptor();
    if (old != nullptr && !carries_owner(descriptor, *old))
        return Replaced::not_this_way;
    if (!OpenDataFile(descriptor).write_all_at(bytes, 0))
        return Replaced::failed;
    // After the writing, which may clear the set-user-ID and set-group-ID bits.
    if (old != nullptr && !carries_mode(descriptor, *old))
        return Replaced::not_this_way;
    return temporary.rename_over_target(flush, saved_as) ? Replaced::yes : Replaced::failed;
}

class ClosedAtEnd {
  public:
    explicit ClosedAtEnd(int descriptor) : descriptor_(descriptor) {}
    ~ClosedAtEnd() { ::close(descriptor_); }
    ClosedAtEnd(const ClosedAtEnd&) = delete;
    ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;

  private:
    int descriptor_;
};

}  // namespace

std::unique_ptr<SharedDataFile> open_shared_data_file(const Text& path) {
    if (path.empty())
        return nullptr;
    // Non-blocking, so that a FIFO in place of the file cannot hold the open up.
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return nullptr;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        !writable_by_its_bits(status)) {
        ::close(descriptor);
        return nullptr;
    }
    return std::make_unique<PosixSharedFile>(descriptor, status);
}

bool replace_data_file(const Text& path, const ByteSet& bytes, Flush flush,
                       std::optional<FileStamp>* saved_as) {
    if (path.empty())
        return false;
    const std::string target = final_target(path);
    // The open for writing asks the system whether this user may write the file itself; the
    // folder's permission is not enough.
    const int descriptor = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return errno == ENOENT &&
               replace_through_temporary(target, bytes, nullptr, flush, saved_as) == Replaced::yes;
    const ClosedAtEnd closed(descriptor);
    struct stat old {};
    if (::fstat(descriptor, &old) != 0 || !S_ISREG(old.st_mode) || !writable_by_its_bits(old))
        return false;
    if (old.st_nlink == 1 && !has_attributes_of_its_own(descriptor)) {
        const Replaced replaced = replace_through_temporary(target, bytes, &old, flush, saved_as);
        if (replaced != Replaced::not_this_way)
            return replaced == Replaced::yes;
    }
    // In place, the file keeps its owner, group, mode, names and attributes. A lock keeps two
    // processes from writing it at once.
    OpenDataFile file(descriptor);
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 ||
        !write_in_place(file, static_cast<std::uint64_t>(old.st_size), bytes, flush))
        return false;
    if (saved_as != nullptr)
        *saved_as = stamp_of_open_file(descriptor);
    return true;
}

Appended append_to_data_file(const Text& path, std::string_view piece, const FileStamp& expected,
                             Flush flush, std::optional<FileStamp>& saved_as) {
    if (path.empty())
        return Appended::file_changed;
    const std::string target = final_target(path);
    const int descriptor = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return Appended::file_changed;
    const ClosedAtEnd closed(descriptor);
    // Under the lock, which every in-place writer takes, the file is compared and written
    // with no other writer of this system in between.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Appended::failed : Appended::file_changed;
    struct stat now {};
    if (::fstat(descriptor, &now) != 0 || !S_ISREG(now.st_mode) || !writable_by_its_bits(now) ||
        stamp_of(now) != expected)
        return Appended::file_changed;
    OpenDataFile file(descriptor);
    return append_at_end(file, piece, static_cast<std::uint64_t>(now.st_size), flush, saved_as);
}

char path_separator() {
    return '/';
}

}  // namespace zerlith
