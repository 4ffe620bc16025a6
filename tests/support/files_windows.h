#pragma once
// Files for the Windows tests through the wide calls, with paths held as UTF-8 as the
// program holds them: a fresh folder under the system's temporary folder, removed with
// everything in it; whole-file reads and writes; and a file held open by another process.
// Paths longer than MAX_PATH are given the "\\?\" prefix, as the program gives them.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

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
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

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

// Starts a program of the tests with a command line in UTF-8 (quoted by the caller); the
// child inherits the handles of `startup` when it names any.
inline bool start_process(const std::string& command, STARTUPINFOW& startup,
                          PROCESS_INFORMATION& process, const std::string& folder = {}) {
    std::wstring line = wide(command);
    const std::wstring in = wide(folder);
    startup.cb = sizeof startup;
    return CreateProcessW(nullptr, line.data(), nullptr, nullptr,
                          (startup.dwFlags & STARTF_USESTDHANDLES) != 0, 0, nullptr,
                          folder.empty() ? nullptr : in.c_str(), &startup, &process) != 0;
}

// Starts `command` (UTF-8, quoted by the caller) in `folder` (or this one) with its standard
// output on a new pipe, and gives the pipe's read end; nullptr when it did not start.
inline HANDLE start_with_output_to_pipe(const std::string& command, PROCESS_INFORMATION& process,
                                        const std::string& folder = {}) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    if (!CreatePipe(&reading, &writing, &inherited, 0))
        return nullptr;
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writing;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const bool started = start_process(command, startup, process, folder);
    CloseHandle(writing);
    if (!started) {
        CloseHandle(reading);
        return nullptr;
    }
    return reading;
}

// A program started with `arguments` in `folder` and waited for (a minute at most): its exit
// code, and what it wrote to its standard output.
struct ProgramOutput {
    DWORD status = 1;
    std::string output;
};
inline ProgramOutput run_for_output(const std::string& program, const std::string& arguments,
                                    const std::string& folder) {
    const std::string command = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
    PROCESS_INFORMATION process{};
    const HANDLE from_program = start_with_output_to_pipe(command, process, folder);
    if (from_program == nullptr)
        return {1, "did not start: " + command};
    ProgramOutput result;
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(from_program, buffer, sizeof buffer, &got, nullptr) && got > 0)
        result.output.append(buffer, got);
    CloseHandle(from_program);
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &result.status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return result;
}

// Another process (file_holder.exe) that opens a file for reading and writing, sharing what it
// is told, and holds it until this object goes. held() tells whether its open succeeded.
class FileHeldElsewhere {
  public:
    enum class Sharing { nothing, reading_and_writing };

    FileHeldElsewhere(const std::string& path, Sharing sharing) {
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE child_input = nullptr;
        HANDLE child_output = nullptr;
        if (!CreatePipe(&child_input, &to_child_, &inherited, 0) ||
            !CreatePipe(&from_child_, &child_output, &inherited, 0)) {
            ADD_FAILURE() << "no pipes";
            return;
        }
        SetHandleInformation(to_child_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(from_child_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = child_input;
        startup.hStdOutput = child_output;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::string command = "\"" + test_program_folder() + "\\file_holder.exe\" " +
                              (sharing == Sharing::nothing ? "nothing" : "read-write") + " \"" +
                              path + "\"";
        const bool started = start_process(command, startup, process_);
        CloseHandle(child_input);
        CloseHandle(child_output);
        if (!started) {
            ADD_FAILURE() << "file_holder.exe did not start: " << command;
            return;
        }
        std::string line;
        char byte = 0;
        DWORD got = 0;
        while (ReadFile(from_child_, &byte, 1, &got, nullptr) && got == 1 && byte != '\n') {
            if (byte != '\r')
                line.push_back(byte);
        }
        held_ = line == "held";
    }
    ~FileHeldElsewhere() {
        if (to_child_ != nullptr)
            CloseHandle(to_child_);  // the holder's input ends: it closes the file and exits
        if (process_.hProcess != nullptr) {
            WaitForSingleObject(process_.hProcess, 60000);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        if (from_child_ != nullptr)
            CloseHandle(from_child_);
    }
    FileHeldElsewhere(const FileHeldElsewhere&) = delete;
    FileHeldElsewhere& operator=(const FileHeldElsewhere&) = delete;

    bool held() const { return held_; }

  private:
    HANDLE to_child_ = nullptr;
    HANDLE from_child_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool held_ = false;
};

}  // namespace zerlith::testing
