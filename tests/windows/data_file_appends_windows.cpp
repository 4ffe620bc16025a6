// The appends' cases on Windows: a file told apart by its file index, the last write time in
// 100 ns ticks, another process (file_holder.exe) holding the file sharing nothing or reading
// and writing, the read-only mark as the file's attribute. An append compares the file's
// volume and file index, size, last write and change times with those of the last save.
#include <windows.h>

#include "shell/data_file_appends.h"

namespace zerlith::testing {

namespace {

// A FILETIME counts 100 ns ticks, so one minute is 60 × 10,000,000 = 600,000,000 ticks, the amount
// a_minute_before takes off.
constexpr std::uint64_t kTicksPerMinute = 60ull * 10000000ull;

// Owns a handle to an existing file that lets others read, write and delete it while open, and
// closes it when the object goes out of scope. Copying is deleted, so one handle is never closed
// twice.
class OpenFile {
  public:
    OpenFile(const std::string& path, DWORD access)
        : handle_(CreateFileW(call_path(path).c_str(), access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        // A failed open is reported but not fatal: handle_ stays INVALID_HANDLE_VALUE, and the
        // destructor then skips CloseHandle.
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path << ": error " << GetLastError();
    }
    ~OpenFile() {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

// Opens with access 0, which is enough to query the index, size and times without asking to read
// or write the bytes.
BY_HANDLE_FILE_INFORMATION information_of(const std::string& path) {
    const OpenFile file(path, 0);
    BY_HANDLE_FILE_INFORMATION information{};
    EXPECT_TRUE(GetFileInformationByHandle(file.get(), &information)) << path;
    return information;
}

// Joins the two 32-bit halves that Windows reports. For example, high 1 and low 5 give
// 4,294,967,301.
std::uint64_t joined(DWORD high, DWORD low) {
    return (std::uint64_t{high} << 32) | low;
}

// The inverse of joined: the cast keeps the low 32 bits, and the shift brings down the high ones.
FILETIME file_time(std::uint64_t ticks) {
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

DWORD attributes_of(const std::string& path) {
    return GetFileAttributesW(call_path(path).c_str());
}

// Another process holding the file as long as this object lives.
class HeldByAnotherProcess : public FileHold {
  public:
    HeldByAnotherProcess(const std::string& path, FileHeldElsewhere::Sharing sharing)
        : holder(path, sharing) {}
    FileHeldElsewhere holder;
};

// Records a failure and returns nullptr when the other process could not take the file, so the
// caller only gets a hold while the file is held.
template <FileHeldElsewhere::Sharing sharing>
std::unique_ptr<FileHold> held_by_another_process(const std::string& path) {
    auto hold = std::make_unique<HeldByAnotherProcess>(path, sharing);
    EXPECT_TRUE(hold->holder.held()) << path;
    return hold->holder.held() ? std::move(hold) : nullptr;
}

}  // namespace

// Returns nullopt when nothing is at path. Otherwise returns the 64-bit file index, which tells
// two files of the same name apart.
std::optional<std::uint64_t> file_number_of(const std::string& path) {
    if (!exists(path))
        return std::nullopt;
    const BY_HANDLE_FILE_INFORMATION information = information_of(path);
    return joined(information.nFileIndexHigh, information.nFileIndexLow);
}

std::uint64_t size_of(const std::string& path) {
    const BY_HANDLE_FILE_INFORMATION information = information_of(path);
    return joined(information.nFileSizeHigh, information.nFileSizeLow);
}

// Writes in place without truncating, so an offset equal to the size adds bytes at the end.
void write_at(const std::string& path, const std::string& bytes, std::uint64_t offset) {
    const OpenFile file(path, GENERIC_WRITE);
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    ASSERT_TRUE(SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN));
    DWORD wrote = 0;
    ASSERT_TRUE(
        WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr));
    ASSERT_EQ(wrote, bytes.size());
}

// Sets the end of the file at size, which cuts it, or extends it when size is larger than the
// file.
void cut_to(const std::string& path, std::uint64_t size) {
    const OpenFile file(path, GENERIC_WRITE);
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    ASSERT_TRUE(SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file.get())) << GetLastError();
}

std::uint64_t last_write_time(const std::string& path) {
    const FILETIME written = information_of(path).ftLastWriteTime;
    return joined(written.dwHighDateTime, written.dwLowDateTime);
}

void set_last_write_time(const std::string& path, std::uint64_t time) {
    const OpenFile file(path, FILE_WRITE_ATTRIBUTES);
    const FILETIME written = file_time(time);
    ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &written)) << GetLastError();
}

std::uint64_t a_minute_before(std::uint64_t time) {
    return time - kTicksPerMinute;
}

// Writes a probe beside the file until the probe's last write time is later than the file's, then
// deletes the probe.
void wait_for_the_clock_to_pass(const std::string& path) {
    const std::string probe = path + ".clock";
    const std::uint64_t written = last_write_time(path);
    for (;;) {
        write_file(probe, "tick");
        if (last_write_time(probe) > written)
            break;
    }
    DeleteFileW(call_path(probe).c_str());
}

// MOVEFILE_REPLACE_EXISTING lets the move take the place of an existing to, which afterwards is
// the file that was from.
void move_over(const std::string& from, const std::string& to) {
    ASSERT_TRUE(
        MoveFileExW(call_path(from).c_str(), call_path(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        << GetLastError();
}

void remove_file(const std::string& path) {
    ASSERT_TRUE(DeleteFileW(call_path(path).c_str())) << path << ": error " << GetLastError();
}

// INVALID_FILE_ATTRIBUTES has every bit set, so it is checked first; otherwise a missing path
// would read as a folder.
bool is_folder(const std::string& path) {
    const DWORD attributes = attributes_of(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Replaces every attribute with read-only alone. set_writable's FILE_ATTRIBUTE_NORMAL clears it
// again.
void set_read_only(const std::string& path) {
    ASSERT_TRUE(SetFileAttributesW(call_path(path).c_str(), FILE_ATTRIBUTE_READONLY));
}

bool is_read_only(const std::string& path) {
    const DWORD attributes = attributes_of(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void set_writable(const std::string& path) {
    ASSERT_TRUE(SetFileAttributesW(call_path(path).c_str(), FILE_ATTRIBUTE_NORMAL));
}

// Built once, on the first call. Each entry pairs a description with the function that makes that
// kind of hold on a path.
const std::vector<Holder>& holders() {
    static const std::vector<Holder> ways = {
        {"another process sharing nothing",
         held_by_another_process<FileHeldElsewhere::Sharing::nothing>},
        {"another process sharing reading and writing",
         held_by_another_process<FileHeldElsewhere::Sharing::reading_and_writing>},
    };
    return ways;
}

}  // namespace zerlith::testing
