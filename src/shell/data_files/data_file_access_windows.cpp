// The data files on Windows share modes, with the wide calls: a path is held as UTF-8
// (windows_path.h) and given to the system in its wide form, with the "\\?\" prefix where it
// is longer than MAX_PATH. A load opens the file for reading and writing while sharing both;
// a save first opens it for reading and writing sharing nothing, which fails while anyone
// holds the file (this program's open-file table, another program), and only then replaces
// it. An append holds the file the same way while it compares the file's stamp and writes
// the piece.
// What the two platforms do alike on an open file (reading it whole, writing it in place,
// appending) is in open_data_file.cpp; this file opens, holds, replaces and renames.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "shell/data_files/data_file_access.h"
#include "shell/data_files/open_data_file.h"
#include "shell/data_files/windows_path.h"

namespace zerlith {

namespace {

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

// Opens the file at a path as the wide calls take it.
HANDLE open_file(const std::wstring& path, DWORD access, DWORD sharing, DWORD disposition,
                 DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileW(path_for_wide_calls(path).c_str(), access, sharing, nullptr, disposition,
                       attributes, nullptr);
}

// Opening a path without asking for reading or writing is free of share modes, so it finds
// the file also while another handle holds it.
HANDLE open_for_its_information(const std::wstring& path) {
    return open_file(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     OPEN_EXISTING);
}

bool delete_file(const std::wstring& path) {
    return DeleteFileW(path_for_wide_calls(path).c_str()) != 0;
}

class WindowsSharedFile final : public SharedDataFile {
  public:
    explicit WindowsSharedFile(HANDLE handle) : handle_(handle), identity_(identity_of(handle)) {}

    std::optional<ByteSet> read_all(std::size_t room_after) override {
        OpenDataFile file(handle_.get());
        return read_whole(file, room_after);
    }

    bool is_file_at(const Text& path) const override {
        const Handle other(open_for_its_information(wide_path(path)));
        if (!other.valid() || !identity_)
            return false;
        return identity_of(other.get()) == identity_;
    }

    std::optional<FileStamp> stamp() const override { return OpenDataFile(handle_.get()).stamp(); }

  private:
    Handle handle_;
    std::optional<FileIdentity> identity_;
};

// The temporary file beside the data file that a save writes first: "url.txt" gets
// ".url.txt.tmp" in the same folder. The name is fixed, so a save killed partway leaves at
// most one, which the next save of the file removes.
std::wstring temporary_beside(const std::wstring& path) {
    std::size_t name_at = path.find_last_of(L"\\/");
    name_at = name_at == std::wstring::npos ? 0 : name_at + 1;
    if (name_at == 0 && path.size() >= 2 && path[1] == L':')
        name_at = 2;  // "C:url.txt"
    return path.substr(0, name_at) + L"." + path.substr(name_at) + L".tmp";
}

// The attributes of the file at `path`, or nothing when there is none; `folder_missing`
// tells a missing folder from a missing file.
std::optional<DWORD> attributes_of(const std::wstring& path, bool& folder_missing) {
    const DWORD attributes = GetFileAttributesW(path_for_wide_calls(path).c_str());
    folder_missing = false;
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return attributes;
    folder_missing = GetLastError() != ERROR_FILE_NOT_FOUND;
    return std::nullopt;
}

// Writes the bytes to the temporary file, new and held without sharing, and with
// Flush::to_disk flushes them to the disk, so that the rename that follows never makes a file
// whose bytes are not there. Gives which file it made, or nothing on a failure; a temporary
// file that another save holds makes this fail. `cannot_be_made` tells that no file could be
// made at the temporary's name at all (its path is too long, the folder takes no new file),
// though none stands there.
std::optional<FileIdentity> write_temporary(const std::wstring& temporary, const ByteSet& bytes,
                                            DWORD attributes, Flush flush, bool& cannot_be_made) {
    delete_file(temporary);  // left by a save that was killed; fails while in use
    const Handle file(open_file(temporary, GENERIC_WRITE, 0, CREATE_NEW, attributes));
    if (!file.valid()) {
        bool folder_missing = false;
        cannot_be_made = !attributes_of(temporary, folder_missing);
        return std::nullopt;
    }
    OpenDataFile written(file.get());
    if (!written.write_all_at(bytes, 0) || (flush == Flush::to_disk && !written.flush_data()))
        return std::nullopt;
    return identity_of(file.get());
}

// Renames the temporary file over the path; with Flush::to_disk the rename is on the disk
// when this returns.
bool rename_over(const std::wstring& temporary, const std::wstring& path, DWORD more_flags,
                 Flush flush) {
    const DWORD flags = more_flags | (flush == Flush::to_disk ? MOVEFILE_WRITE_THROUGH : 0);
    if (MoveFileExW(path_for_wide_calls(temporary).c_str(), path_for_wide_calls(path).c_str(),
                    flags))
        return true;
    delete_file(temporary);
    return false;
}

// The stamp of the file at the path after a replacement, taken after the rename (which may
// change the file's change time), when the path still names the file that was written.
std::optional<FileStamp> stamp_after_rename(const std::wstring& path, const FileIdentity& written) {
    const Handle file(open_for_its_information(path));
    if (!file.valid() || identity_of(file.get()) != written)
        return std::nullopt;
    return OpenDataFile(file.get()).stamp();
}

// Writes the content of the file `held` (new or old, held without sharing) in place, for a
// folder where the temporary file cannot be made.
bool write_held_in_place(HANDLE held, const ByteSet& bytes, Flush flush) {
    LARGE_INTEGER size{};
    OpenDataFile file(held);
    return GetFileSizeEx(held, &size) &&
           write_in_place(file, static_cast<std::uint64_t>(size.QuadPart), bytes, flush);
}

// Makes a new file at `path`, which must not exist yet: through the temporary file, or where
// that cannot be made, written at its own name (a failed write removes it again).
bool write_new_file(const std::wstring& path, const std::wstring& temporary, const ByteSet& bytes,
                    Flush flush, std::optional<FileIdentity>& written) {
    bool cannot_be_made = false;
    written = write_temporary(temporary, bytes, FILE_ATTRIBUTE_NORMAL, flush, cannot_be_made);
    if (written) {
        // The rename fails, changing nothing, if a file has appeared at the path meanwhile.
        return rename_over(temporary, path, 0, flush);
    }
    delete_file(temporary);
    if (!cannot_be_made)
        return false;
    {
        const Handle file(open_file(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW));
        if (!file.valid())
            return false;
        OpenDataFile written_here(file.get());
        if (written_here.write_all_at(bytes, 0) &&
            (flush == Flush::none || written_here.flush_data())) {
            written = identity_of(file.get());
            return true;
        }
    }
    delete_file(path);  // a missing file stays missing
    return false;
}

}  // namespace

std::unique_ptr<SharedDataFile> open_shared_data_file(const Text& path) {
    if (path.empty())
        return nullptr;
    // Asking for writing as well refuses a file with the read-only attribute, and one that
    // this user may not write; a directory cannot be opened this way at all.
    const HANDLE handle = open_file(wide_path(path), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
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
    const std::wstring target = wide_path(path);
    if (target.empty())
        return false;
    bool folder_missing = false;
    const std::optional<DWORD> old = attributes_of(target, folder_missing);
    if (folder_missing)
        return false;
    const std::wstring temporary = temporary_beside(target);
    std::optional<FileIdentity> written;
    if (!old) {
        if (!write_new_file(target, temporary, bytes, flush, written))
            return false;
    } else {
        if ((*old & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
            return false;
        // Exclusive access to the file itself, held while the new content is written beside
        // it: it fails while anyone has the file open, and for a file this user may not write.
        {
            const Handle held(open_file(target, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING));
            if (!held.valid() || !is_disk_file(held.get()))
                return false;
            // The new file keeps the old one's attributes (hidden, archive, ...).
            constexpr DWORD kCarried = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                       FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
            const DWORD attributes =
                (*old & kCarried) != 0 ? (*old & kCarried) : FILE_ATTRIBUTE_NORMAL;
            bool cannot_be_made = false;
            written = write_temporary(temporary, bytes, attributes, flush, cannot_be_made);
            if (!written) {
                delete_file(temporary);
                // Where no temporary file can be made, the file is written in place, still
                // held: the save goes through, without the safety of the rename.
                if (!cannot_be_made || !write_held_in_place(held.get(), bytes, flush))
                    return false;
                if (saved_as != nullptr)
                    *saved_as = OpenDataFile(held.get()).stamp();
                return true;
            }
        }
        // One rename puts the new file in the old one's place: a crash leaves the one or the
        // other whole. Anyone who opened the file in the moment since the release above makes
        // it fail, and the file stays as it was.
        if (!rename_over(temporary, target, MOVEFILE_REPLACE_EXISTING, flush))
            return false;
    }
    if (saved_as != nullptr)
        *saved_as = stamp_after_rename(target, *written);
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
    const Handle file(open_file(wide_path(path), GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING));
    if (!file.valid())
        return GetLastError() == ERROR_SHARING_VIOLATION ? Appended::failed
                                                         : Appended::file_changed;
    OpenDataFile held(file.get());
    if (!is_disk_file(file.get()) || has_read_only_attribute(file.get()) ||
        held.stamp() != expected)
        return Appended::file_changed;
    return append_at_end(held, piece, expected.size, flush, saved_as);
}

char path_separator() {
    return '\\';
}

}  // namespace zerlith
