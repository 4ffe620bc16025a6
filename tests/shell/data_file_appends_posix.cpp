// The appends' cases on POSIX: a file told apart by its inode, the times an append compares
// (modification and status change) in nanoseconds, another writer's lock as an in-place save
// takes it, the read-only mark as no write permission for anyone; and what only POSIX has,
// a file with a second name, which saves write in place.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "data_file_appends.h"

namespace zerlith::testing {

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1000000000;

struct stat status_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path << ": " << std::strerror(errno);
    return status;
}

bool later(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Another copy of the program saving the file in place: its lock on a descriptor of its own.
class LockedByAnotherWriter : public FileHold {
  public:
    explicit LockedByAnotherWriter(int descriptor) : descriptor_(descriptor) {}
    ~LockedByAnotherWriter() override { ::close(descriptor_); }
    LockedByAnotherWriter(const LockedByAnotherWriter&) = delete;
    LockedByAnotherWriter& operator=(const LockedByAnotherWriter&) = delete;

  private:
    int descriptor_;
};

}  // namespace

std::optional<std::uint64_t> file_number_of(const std::string& path) {
    if (!std::filesystem::exists(path))
        return std::nullopt;
    return status_of(path).st_ino;
}

std::uint64_t size_of(const std::string& path) {
    return static_cast<std::uint64_t>(status_of(path).st_size);
}

void write_at(const std::string& path, const std::string& bytes, std::uint64_t offset) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0) << std::strerror(errno);
    EXPECT_EQ(::pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(bytes.size()));
    ::close(descriptor);
}

void cut_to(const std::string& path, std::uint64_t size) {
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0) << std::strerror(errno);
}

std::uint64_t last_write_time(const std::string& path) {
    const timespec modified = status_of(path).st_mtim;
    return static_cast<std::uint64_t>(modified.tv_sec) * kNanosecondsPerSecond +
           static_cast<std::uint64_t>(modified.tv_nsec);
}

void set_last_write_time(const std::string& path, std::uint64_t time) {
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(time / kNanosecondsPerSecond),
                                static_cast<long>(time % kNanosecondsPerSecond)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << std::strerror(errno);
}

std::uint64_t a_minute_before(std::uint64_t time) {
    return time - 60 * kNanosecondsPerSecond;
}

// The status change time is the one a write sets whatever the writer does to the
// modification time afterwards. The clock moves in ticks of a few milliseconds.
void wait_for_the_clock_to_pass(const std::string& path) {
    const std::string probe = path + ".clock";
    const timespec file_time = status_of(path).st_ctim;
    for (;;) {
        write_file(probe, "tick");
        if (later(status_of(probe).st_ctim, file_time))
            break;
    }
    std::filesystem::remove(probe);
}

void move_over(const std::string& from, const std::string& to) {
    std::filesystem::rename(from, to);
}

void remove_file(const std::string& path) {
    ASSERT_TRUE(std::filesystem::remove(path)) << path;
}

bool is_folder(const std::string& path) {
    return std::filesystem::is_directory(path);
}

void set_read_only(const std::string& path) {
    make_read_only(path);
}

// As set_read_only left it: no write permission for anyone, which root's writes would not
// heed, so the save has to.
bool is_read_only(const std::string& path) {
    return (status_of(path).st_mode & 07777) == 0444;
}

void set_writable(const std::string& path) {
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0) << std::strerror(errno);
}

const std::vector<Holder>& holders() {
    static const std::vector<Holder> ways = {
        {"another writer locking it",
         [](const std::string& path) -> std::unique_ptr<FileHold> {
             const int other = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
             EXPECT_GE(other, 0) << std::strerror(errno);
             if (other < 0)
                 return nullptr;
             auto hold = std::make_unique<LockedByAnotherWriter>(other);
             EXPECT_EQ(::flock(other, LOCK_EX), 0) << std::strerror(errno);
             return hold;
         }},
    };
    return ways;
}

namespace {

// A file with a second name is written in place by the whole-text save too; its appends
// stay appends and both names show them.
TEST_F(AppendsTest, AFileWithTwoNamesTakesAppendsUnderBoth) {
    const std::string other_name = folder / "pr2-link.txt";
    std::filesystem::create_hard_link(history, other_name);
    box.append(gbk(" 百度快照：2026-12-1\r\n"));
    ASSERT_TRUE(save());  // the link changed the file's status: saved whole, in place
    box.append(gbk(" 百度收录：100\r\n"));
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
    EXPECT_EQ(read_file(other_name), box.text);
    EXPECT_EQ(file_number_of(other_name), file_number_of(history));
}

}  // namespace
}  // namespace zerlith::testing
