#pragma once
// A disk of the test's own to fill: a small tmpfs mounted in a mount namespace of the test's
// own, filled by a file until a given number of bytes is left; a history too large for what
// is left; and whole-file comparisons printed by size, for texts of 100 KiB.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "support/gbk.h"

namespace zerlith::testing {

inline constexpr const char* kFillerName = "filler";

// A history large enough that a save of it cannot fit into what a full disk has left.
inline std::string earlier_history() {
    std::string history;
    while (history.size() < 96 * 1024)
        history += gbk(" 全面分析 old.example\r\n\r\n 百度收录：1000\r\n\r\n");
    return history;
}

// The free space of the file system that holds `folder`, in bytes.
inline std::size_t free_bytes(const std::string& folder) {
    struct statvfs status {};
    if (::statvfs(folder.c_str(), &status) != 0)
        return 0;
    return static_cast<std::size_t>(status.f_bavail) * status.f_frsize;
}

// Fills the file system of `folder` with a file until `leave` bytes are free, or none.
inline void fill_leaving(const std::string& folder, std::size_t leave) {
    const std::size_t available = free_bytes(folder);
    ASSERT_GT(available, leave);
    const int descriptor =
        ::open((folder + "/" + kFillerName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0) << std::strerror(errno);
    const std::string chunk(4096, 'f');
    std::size_t to_write = available - leave;
    while (leave == 0 || to_write > 0) {
        const std::size_t size = leave == 0 ? chunk.size() : std::min(chunk.size(), to_write);
        const ssize_t put = ::write(descriptor, chunk.data(), size);
        if (put <= 0)
            break;
        to_write -= std::min(to_write, static_cast<std::size_t>(put));
    }
    ::close(descriptor);
    if (leave == 0) {
        ASSERT_EQ(free_bytes(folder), 0u);
    } else {
        ASSERT_LE(free_bytes(folder), leave);
        ASSERT_GT(free_bytes(folder), 0u);
    }
}

// Gives this thread, and the threads it starts from now on, a mount namespace of their own
// whose mounts do not reach the rest of the system. A mount made there goes with the process
// even when the process dies before its teardown (a sanitizer halting on an error, a kill).
inline bool mounts_of_our_own() {
    static const bool ours = ::unshare(CLONE_NEWNS) == 0 &&
                             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ours;
}

// A tmpfs of 512 KiB mounted for the test, unmounted when the test ends however it ends.
class SmallDisk {
  public:
    SmallDisk() = default;
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk() {
        if (!at_.empty())
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    // 0 when mounted, else the errno of the mount.
    int mount_at(const std::string& folder) {
        // Mounting may still be allowed where a namespace is not; the teardown unmounts then.
        mounts_of_our_own();
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k") != 0)
            return errno;
        at_ = folder;
        return 0;
    }

  private:
    std::string at_;
};

// Whether a mount failed for want of the right to mount.
inline bool not_permitted(int error) {
    return error == EPERM || error == EACCES;
}

// Bytes compared whole, printed by size: a history runs to 100 KiB.
inline ::testing::AssertionResult holds(const std::optional<std::string>& content,
                                        const std::string& expected) {
    if (!content)
        return ::testing::AssertionFailure() << "no such file";
    if (*content == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the file holds " << content->size()
                                         << " bytes, not the " << expected.size() << " expected";
}

}  // namespace zerlith::testing

// Mounts `disk` at `folder`, or skips the rest of the test where mounting is not permitted.
#define ZERLITH_MOUNT_SMALL_DISK_OR_SKIP(disk, folder)                                      \
    do {                                                                                    \
        const int mount_error = (disk).mount_at(folder);                                    \
        if (::zerlith::testing::not_permitted(mount_error))                                 \
            GTEST_SKIP() << "mounting a tmpfs is not permitted here ("                      \
                         << std::strerror(mount_error) << "); the disk-full cases need it"; \
        ASSERT_EQ(mount_error, 0) << std::strerror(mount_error);                            \
    } while (false)
