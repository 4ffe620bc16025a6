#pragma once
// Files for the Windows tests through the wide calls, with paths held as UTF-8 as the
// program holds them: a fresh folder under the system's temporary folder, removed with
// everything in it; whole-file reads and writes; and a file held open by another process
// (started as every test starts one, support/child_process.h).
// Paths longer than MAX_PATH are given the "\\?\" prefix, as the program gives them.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/wide_text_windows.h"

namespace zerlith::testing {

// The path of `name` in `folder`.
inline std::string path_in(const std::string& folder, const std::string& name) {
    return folder + "\\" + name;
}

inline bool create_folder(const std::string& path) {
    return CreateDirectoryW(call_path(path).c_str(), nullptr) != 0;
}

// Removes the folder with everything in it, read-only files too.
inline void remove_tree(const std::string& folder) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(call_path(folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = utf8(found.cFileName);
            if (name == "." || name == "..")
                continue;
            const std::string path = folder + "\\" + name;
            SetFileAttributesW(call_path(path).c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(path);
            else
                DeleteFileW(call_path(path).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(call_path(folder).c_str());
}

class WindowsTempFolder {
  public:
    WindowsTempFolder() {
        static std::atomic<int> made{0};
        wchar_t base[MAX_PATH + 1] = {};
        const DWORD length = GetTempPathW(MAX_PATH + 1, base);
        // A name of this process that no folder has yet: one left by a process of the same
        // number that could not clear it away is passed over.
        for (;;) {
            path_ = utf8(std::wstring(base, length)) + "zerlith-" +
                    std::to_string(GetCurrentProcessId()) + "-" + std::to_string(made++);
            if (create_folder(path_))
                return;
            if (GetLastError() != ERROR_ALREADY_EXISTS) {
                ADD_FAILURE() << "no temporary folder could be made: " << path_;
                return;
            }
        }
    }
    ~WindowsTempFolder() { remove_tree(path_); }
    WindowsTempFolder(const WindowsTempFolder&) = delete;
    WindowsTempFolder& operator=(const WindowsTempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_in(path_, name); }

  private:
    std::string path_;
};

inline void write_file(const std::string& path, const std::string& bytes) {
    const HANDLE file = CreateFileW(call_path(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_TRUE(wrote && written == bytes.size()) << path;
}

// The file's bytes, or nullopt when there is no such file or it cannot be read (also while
// another process holds it without sharing).
inline std::optional<std::string> read_file(const std::string& path) {
    const HANDLE file =
        CreateFileW(call_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

inline bool exists(const std::string& path) {
    return GetFileAttributesW(call_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The names in the folder, sorted, hidden ones included.
inline std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(call_path(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = utf8(found.cFileName);
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// The folder of the running test program, where the helper programs it starts are built.
inline std::string test_program_folder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::string program = utf8(std::wstring(path, length));
    return program.substr(0, program.find_last_of("\\/"));
}

// A copy of the program file `from` at `to`; false when there is one already.
inline bool copy_program(const std::string& from, const std::string& to) {
    return CopyFileW(call_path(from).c_str(), call_path(to).c_str(), TRUE) != 0;
}

// The file name of the program `name`.
inline std::string program_file_name(const std::string& name) {
    return name + ".exe";
}

// The path of a program the tests build beside the running test program.
inline std::string helper_program(const std::string& name) {
    return path_in(test_program_folder(), program_file_name(name));
}

// Another process (file_holder.exe) that opens a file for reading and writing, sharing what it
// is told, and holds it until this object goes. held() tells whether its open succeeded.
class FileHeldElsewhere {
  public:
    enum class Sharing { nothing, reading_and_writing };

    FileHeldElsewhere(const std::string& path, Sharing sharing)
        : holder_(command(test_program_folder() + "\\file_holder.exe",
                          {sharing == Sharing::nothing ? "nothing" : "read-write", path})) {
        if (!holder_.started()) {
            ADD_FAILURE() << "file_holder.exe did not start";
            return;
        }
        held_ = holder_.read_line(std::chrono::minutes(1)) == "held";
    }
    ~FileHeldElsewhere() {
        holder_.close_input();  // the holder's input ends: it closes the file and exits
        holder_.wait_for_exit(std::chrono::minutes(1));
    }
    FileHeldElsewhere(const FileHeldElsewhere&) = delete;
    FileHeldElsewhere& operator=(const FileHeldElsewhere&) = delete;

    bool held() const { return held_; }

  private:
    ChildProcess holder_;
    bool held_ = false;
};

}  // namespace zerlith::testing
