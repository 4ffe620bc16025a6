#include "shell/data_files/file_times_windows.h"

#include <windows.h>
#include <winternl.h>

namespace zerlith {

namespace {

// Declared here rather than taken from the headers: with _WIN32_WINNT at XP's value they hide
// the call's class enumeration (FILE_INFO_BY_HANDLE_CLASS) and its FILE_BASIC_INFO, both
// Vista's. The class is passed as the enumeration's int; FileBasicInfo is 0, and its record
// has the layout of the native FILE_BASIC_INFORMATION, which the headers give for every version.
using GetFileInformationByHandleExCall = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
constexpr int kFileBasicInfo = 0;

using NtQueryInformationFileCall = decltype(&NtQueryInformationFile);

template <typename Call>
Call looked_up(const wchar_t* module, const char* name) {
    const HMODULE loaded = GetModuleHandleW(module);
    if (loaded == nullptr)
        return nullptr;
    // The address of a function of a known type: GetProcAddress gives it as FARPROC.
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(loaded, name)));
}

FileTimes times_of(const FILE_BASIC_INFORMATION& basic) {
    return {basic.LastWriteTime.QuadPart, basic.ChangeTime.QuadPart};
}

}  // namespace

std::optional<FileTimes> file_times_by_handle_ex(HANDLE file) {
    static const auto call = looked_up<GetFileInformationByHandleExCall>(
        L"kernel32.dll", "GetFileInformationByHandleEx");
    FILE_BASIC_INFORMATION basic{};
    if (call == nullptr || !call(file, kFileBasicInfo, &basic, sizeof basic))
        return std::nullopt;
    return times_of(basic);
}

std::optional<FileTimes> file_times_by_native_query(HANDLE file) {
    static const auto call =
        looked_up<NtQueryInformationFileCall>(L"ntdll.dll", "NtQueryInformationFile");
    FILE_BASIC_INFORMATION basic{};
    IO_STATUS_BLOCK status{};
    if (call == nullptr ||
        !NT_SUCCESS(call(file, &status, &basic, sizeof basic, FileBasicInformation)))
        return std::nullopt;
    return times_of(basic);
}

std::optional<FileTimes> file_times(HANDLE file) {
    static const bool has_handle_ex =
        looked_up<GetFileInformationByHandleExCall>(L"kernel32.dll",
                                                    "GetFileInformationByHandleEx") != nullptr;
    return has_handle_ex ? file_times_by_handle_ex(file) : file_times_by_native_query(file);
}

}  // namespace zerlith
