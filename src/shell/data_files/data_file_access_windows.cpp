// The data files on Windows share modes, with the ANSI calls, so that names are the GBK bytes
// of code page 936. A load opens the file for reading and writing while sharing both; a save
// first opens it for reading and writing sharing nothing, which fails while anyone holds the
// file (this program's open-file table, another program), and only then replaces it. An
// append holds the file the same way while it compares the file's stamp and writes the piece.
//
// A stamp is the volume's serial number and the file's index (which file it is), its size,
// its last write time and its change time, all from the open handle.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "shell/data_files/data_file_access.h"

namespace zerlith {

namespace {

// The most bytes one ReadFile or WriteFile is asked to move.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid())
            CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

  private:
    HANDLE handle_;
};

// A file on a disk (not a device, a pipe or a console), which is what a data file can be.
bool is_disk_file(HANDLE handle) {
    return GetFileType(handle) == FILE_TYPE_DISK;
}

bool has_read_only_attribute(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    return !GetFileInformationByHandle(handle, &information) ||
           (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The volume and the index that tell one file from every other while it is open.
struct FileIdentity {
    DWORD volume = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity_of(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information))
        return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                        information.nFileIndexLow};
}

std::uint64_t joined(DWORD high, DWORD low) {
    return (std::uint64_t{high} << 32) | low;
}

// A file time in the stamp's seconds and nanoseconds (the ticks are 100 ns since 1601).
void set_time(std::int64_t ticks, std::int64_t& seconds, std::int64_t& nanoseconds) {
    constexpr std::int64_t kTicksPerSecond = 10'000'000;
    seconds = ticks / kTicksPerSecond;
    nanoseconds = ticks % kTicksPerSecond * 100;
}

std::optional<FileStamp> stamp_of(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    FILE_BASIC_INFO times{};
    if (!GetFileInformationByHandle(handle, &information) ||
        !GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
        return std::nullopt;
    FileStamp stamp;
    stamp.device = information.dwVolumeSerialNumber;
    stamp.inode = joined(information.nFileIndexHigh, information.nFileIndexLow);
    stamp.size = joined(information.nFileSizeHigh, information.nFileSizeLow);
    set_time(times.LastWriteTime.QuadPart, stamp.modified_seconds, stamp.modified_nanoseconds);
    set_time(times.ChangeTime.QuadPart, stamp.status_changed_seconds,
             stamp.status_changed_nanoseconds);
    return stamp;
}

// Opening a path without asking for reading or writing is free of share modes, so it finds
// the file also while another handle holds it.
HANDLE open_for_its_information(const Text& path) {
    return CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

class WindowsSharedFile final : public SharedDataFile {
  public:
    explicit WindowsSharedFile(HANDLE handle) : handle_(handle), identity_(identity_of(handle)) {}

    std::optional<ByteSet> read_all(std::size_t room_after) override {
        // Sized from the file, read from the first byte on to the end, however it grows.
        LARGE_INTEGER size{};
        std::size_t expected = 0;
        if (GetFileSizeEx(handle_.get(), &size) && size.QuadPart > 0)
            expected = static_cast<std::size_t>(size.QuadPart);
        ByteSet content;
        content.reserve(expected + 1 + room_after);
        content.resize(expected + 1);
        std::size_t filled = 0;
        for (;;) {
            if (filled == content.size())
                content.resize(content.size() * 2);
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(filled);
            at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(filled) >> 32);
            DWORD got = 0;
            const std::size_t ask = std::min(content.size() - filled, kMostPerCall);
            if (!ReadFile(handle_.get(), content.data() + filled, static_cast<DWORD>(ask), &got,
                          &at)) {
                if (GetLastError() == ERROR_HANDLE_EOF)
                    got = 0;
                else
                    return std::nullopt;
            }
            if (got == 0) {
                content.resize(filled);
                return content;
            }
            filled += got;
        }
    }

    bool is_file_at(const Text& path) const override {
        const Handle other(open_for_its_information(path));
        if (!other.valid() || !identity_)
            return false;
        return identity_of(other.get()) == identity_;
    }

    std::optional<FileStamp> stamp() const override { return stamp_of(handle_.get()); }

  private:
    Handle handle_;
    std::optional<FileIdentity> identity_;
};

// The temporary file beside the data file that a save writes first: "url.txt" gets
// ".url.txt.tmp" in the same folder. The name is fixed, so a save killed partway leaves at
// most one, which the next save of the file removes.
Text temporary_beside(const Text& path) {
    const std::size_t name_at = [&] {
        // The last backslash or slash that starts a character: a 0x5C second byte of a GBK
        // character is no separator.
        std::size_t after_separator = 0;
        for (std::size_t at = 0; at < path.size();) {
            if (is_gbk_lead_byte(path[at])) {
                at += 2;
                continue;
            }
            const char byte = path[at];
            if (byte == '\\' || byte == '/' || (byte == ':' && at == 1))
                after_separator = at + 1;
            ++at;
        }
        return after_separator;
    }();
    return path.substr(0, name_at) + "." + path.substr(name_at) + ".tmp";
}

// The attributes of the file at `path`, or nothing when there is none; `folder_missing`
// tells a missing folder from a missing file.
std::optional<DWORD> attributes_of(const Text& path, bool& folder_missing) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    folder_missing = false;
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return attributes;
    folder_missing = GetLastError() != ERROR_FILE_NOT_FOUND;
    return std::nullopt;
}

// Writes the bytes at the file pointer.
bool write_all(HANDLE handle, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const DWORD ask = static_cast<DWORD>(std::min(bytes.size() - written, kMostPerCall));
        DWORD wrote = 0;
        if (!WriteFile(handle, bytes.data() + written, ask, &wrote, nullptr) || wrote == 0)
            return false;
        written += wrote;
    }
    return true;
}

// Writes the bytes to the temporary file, new and held without sharing, and with
// Flush::to_disk flushes them to the disk, so that the rename that follows never makes a file
// whose bytes are not there. Gives which file it made, or nothing on a failure; a temporary
// file that another save holds makes this fail.
std::optional<FileIdentity> write_temporary(const Text& temporary, const ByteSet& bytes,
                                            DWORD attributes, Flush flush) {
    DeleteFileA(temporary.c_str());  // left by a save that was killed; fails while in use
    const Handle file(
        CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr));
    if (!file.valid() || !write_all(file.get(), bytes) ||
        (flush == Flush::to_disk && !FlushFileBuffers(file.get())))
        return std::nullopt;
    return identity_of(file.get());
}

// Renames the temporary file over the path; with Flush::to_disk the rename is on the disk
// when this returns.
bool rename_over(const Text& temporary, const Text& path, DWORD more_flags, Flush flush) {
    const DWORD flags = more_flags | (flush == Flush::to_disk ? MOVEFILE_WRITE_THROUGH : 0);
    if (MoveFileExA(temporary.c_str(), path.c_str(), flags))
        return true;
    DeleteFileA(temporary.c_str());
    return false;
}

// The stamp of the file at the path after a replacement, taken after the rename (which may
// change the file's change time), when the path still names the file that was written.
std::optional<FileStamp> stamp_after_rename(const Text& path, const FileIdentity& written) {
    const Handle file(open_for_its_information(path));
    if (!file.valid() || identity_of(file.get()) != written)
        return std::nullopt;
    return stamp_of(file.get());
}

}  // namespace

std::unique_ptr<SharedDataFile> open_shared_data_file(const Text& path) {
    if (path.empty())
        return nullptr;
    // Asking for writing as well refuses a file with the read-only attribute, and one that
    // this user may not write; a directory cannot be opened this way at all.
    const HANDLE handle =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    // The attribute is looked at as well: the system lets an administrator (and root under
    // Wine) open such a file for writing, but the user marked it read-only.
    if (!is_disk_file(handle) || has_read_only_attribute(handle)) {
        CloseHandle(handle);
        return nullptr;
    }
    return std::make_unique<WindowsSharedFile>(handle);
}

bool replace_data_file(const Text& path, const ByteSet& bytes, Flush flush,
                       std::optional<FileStamp>* saved_as) {
    if (path.empty())
        return false;
    bool folder_missing = false;
    const std::optional<DWORD> old = attributes_of(path, folder_missing);
    if (folder_missing)
        return false;
    const Text temporary = temporary_beside(path);
    std::optional<FileIdentity> written;
    if (!old) {
        // A new file: the rename fails, changing nothing, if one has appeared meanwhile.
        written = write_temporary(temporary, bytes, FILE_ATTRIBUTE_NORMAL, flush);
        if (!written || !rename_over(temporary, path, 0, flush)) {
            DeleteFileA(temporary.c_str());
            return false;
        }
    } else {
        if ((*old & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
            return false;
        // Exclusive access to the file itself, held while the new content is written beside
        // it: it fails while anyone has the file open, and for a file this user may not write.
        {
            const Handle held(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!held.valid() || !is_disk_file(held.get()))
                return false;
            // The new file keeps the old one's attributes (hidden, archive, ...).
            constexpr DWORD kCarried = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                       FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
            const DWORD attributes =
                (*old & kCarried) != 0 ? (*old & kCarried) : FILE_ATTRIBUTE_NORMAL;
            written = write_temporary(temporary, bytes, attributes, flush);
            if (!written) {
                DeleteFileA(temporary.c_str());
                return false;
            }
        }
        // One rename puts the new file in the old one's place: a crash leaves the one or the
        // other whole. Anyone who opened the file in the moment since the release above makes
        // it fail, and the file stays as it was.
        if (!rename_over(temporary, path, MOVEFILE_REPLACE_EXISTING, flush))
            return false;
    }
    if (saved_as != nullptr)
        *saved_as = stamp_after_rename(path, *written);
    return true;
}

Appended append_to_data_file(const Text& path, std::string_view piece, const FileStamp& expected,
                             Flush flush, std::optional<FileStamp>& saved_as) {
    if (path.empty())
        return Appended::file_changed;
    // Held without sharing, as a save holds it, while the file is compared and written: no
    // other program reads or writes it in between. Anyone holding it (another program, a
    // save of another copy of this program) makes the append fail; any other refusal (no
    // such file, a directory, a file this user may not write) is a changed file.
    const Handle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return GetLastError() == ERROR_SHARING_VIOLATION ? Appended::failed
                                                         : Appended::file_changed;
    if (!is_disk_file(file.get()) || has_read_only_attribute(file.get()) ||
        stamp_of(file.get()) != expected)
        return Appended::file_changed;
    LARGE_INTEGER old_end{};
    old_end.QuadPart = static_cast<LONGLONG>(expected.size);
    if (!SetFilePointerEx(file.get(), old_end, nullptr, FILE_BEGIN) ||
        !write_all(file.get(), piece) ||
        (flush == Flush::to_disk && !FlushFileBuffers(file.get()))) {
        // Cut back to the old end: the file holds what it held.
        SetFilePointerEx(file.get(), old_end, nullptr, FILE_BEGIN);
        SetEndOfFile(file.get());
        return Appended::failed;
    }
    saved_as = stamp_of(file.get());
    return Appended::yes;
}

char path_separator() {
    return '\\';
}

}  // namespace zerlith
