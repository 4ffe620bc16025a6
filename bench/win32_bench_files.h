#pragma once
// What the Win32 benchmarks share: report histories of a given size, plain writes and reads of
// whole files (the baselines), a folder of their own under the temporary folder, medians and
// the printed figure.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "lookups/gbk_conversion.h"
#include "lookups/text.h"

namespace zerlith::bench {

inline constexpr std::size_t kMiB = 1024 * 1024;

// The median of `rounds` timed rounds, each after its untimed `prepare`.
inline double median_ms(
    int rounds, const std::function<void()>& round, const std::function<void()>& prepare = [] {}) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        round();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// One figure as the Win32 benchmarks print it: "<figure> <milliseconds> ms".
inline void print(const char* figure, double ms) {
    std::printf("%-48s %10.2f ms\n", figure, ms);
}

// Report blocks of GBK text up to `size` bytes.
inline Text history_of(std::size_t size) {
    const Text block = system_text(
        " 全面分析 www.example.com\r\n\r\n PR：6\r\n 百度权重：4\r\n 百度收录：1230\r\n\r\n");
    Text text;
    text.reserve(size + block.size());
    while (text.size() < size)
        text += block;
    return text;
}

// A new folder under the temporary folder, with a "data" folder in it.
inline std::string temporary_folder(const char* name) {
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    const std::string folder =
        std::string(base) + name + "_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "\\data").c_str(), nullptr);
    return folder;
}

inline void write_file(const std::string& path, const Text& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    FlushFileBuffers(file);
    CloseHandle(file);
}

inline Text read_file(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    Text text(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    text.resize(read);
    return text;
}

}  // namespace zerlith::bench
