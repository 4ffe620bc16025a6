// The report program's files on Windows, with the wide calls: paths are held as UTF-8, as
// the main program holds them (windows_path.h), so any folder works under any code page. A
// history is opened for reading alone and shared for reading, writing and deleting, so the
// main program's load goes on beside it; its save, which needs the file to itself, waits
// only for the read, since the file is read whole and closed before the parse.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "report/report_files.h"
#include "shell/data_files/windows_path.h"

namespace zerlith {

namespace {

constexpr std::intptr_t kNoFile = 0;
// The most bytes one WriteFile is asked to move.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;
// A history is held in pieces of this size, each let go once parsed, so that it is never
// held twice over.
constexpr std::size_t kPieceSize = std::size_t{1} << 20;

HANDLE as_handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// The whole file in pieces; nullopt when a read fails.
std::optional<std::vector<FilePiece>> read_pieces(HANDLE file) {
    std::vector<FilePiece> pieces;
    while (true) {
        FilePiece piece{std::unique_ptr<char[]>(new char[kPieceSize]), 0};
        while (piece.size < kPieceSize) {
            DWORD got = 0;
            const auto asked = static_cast<DWORD>(kPieceSize - piece.size);
            if (!ReadFile(file, piece.bytes.get() + piece.size, asked, &got, nullptr))
                return std::nullopt;
            if (got == 0)
                break;
            piece.size += got;
        }
        if (piece.size == 0)
            return pieces;
        const bool last = piece.size < kPieceSize;
        pieces.push_back(std::move(piece));
        if (last)
            return pieces;
    }
}

std::wstring for_wide_calls(const Text& path) {
    return path_for_wide_calls(wide_path(path));
}

}  // namespace

HistoryFile::HistoryFile(const Text& path) : handle_(kNoFile) {
    const HANDLE file = CreateFileW(for_wide_calls(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    if (GetFileType(file) == FILE_TYPE_DISK) {
        std::optional<std::vector<FilePiece>> pieces = read_pieces(file);
        if (pieces) {
            open_ = true;
            pieces_ = std::move(*pieces);
            for (const FilePiece& piece : pieces_)
                size_ += piece.size;
        }
    }
    CloseHandle(file);
}

HistoryFile::~HistoryFile() = default;

HistoryFile::HistoryFile(HistoryFile&& other) noexcept
    : open_(other.open_),
      handle_(other.handle_),
      size_(other.size_),
      pieces_(std::move(other.pieces_)) {}

bool HistoryFile::read(const std::function<void(std::string_view)>& take) {
    if (!open_)
        return false;
    for (FilePiece& piece : pieces_) {
        take(piece.view());
        piece.bytes.reset();  // let the piece go before the next is taken
    }
    return true;
}

bool make_folder(const Text& path) {
    const std::wstring folder = for_wide_calls(path);
    if (CreateDirectoryW(folder.c_str(), nullptr))
        return true;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

ReportFile::ReportFile(Text path)
    : path_(std::move(path)), temporary_path_(path_ + ".part"), handle_(kNoFile) {
    const HANDLE file = CreateFileW(for_wide_calls(temporary_path_).c_str(), GENERIC_WRITE, 0,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        handle_ = reinterpret_cast<std::intptr_t>(file);
    failed_ = handle_ == kNoFile;
}

ReportFile::~ReportFile() {
    if (handle_ != kNoFile)
        discard();
}

void ReportFile::write(std::string_view bytes) {
    while (!failed_ && !bytes.empty()) {
        DWORD written = 0;
        const auto asked = static_cast<DWORD>(std::min(bytes.size(), kMostPerCall));
        if (!WriteFile(as_handle(handle_), bytes.data(), asked, &written, nullptr) ||
            written == 0) {
            failed_ = true;
            break;
        }
        bytes.remove_prefix(written);
    }
}

bool ReportFile::finish() {
    if (handle_ == kNoFile)
        return false;
    if (!CloseHandle(as_handle(handle_)))
        failed_ = true;
    handle_ = kNoFile;
    if (!failed_ && MoveFileExW(for_wide_calls(temporary_path_).c_str(),
                                for_wide_calls(path_).c_str(), MOVEFILE_REPLACE_EXISTING) != 0)
        return true;
    DeleteFileW(for_wide_calls(temporary_path_).c_str());
    return false;
}

void ReportFile::discard() {
    CloseHandle(as_handle(handle_));
    handle_ = kNoFile;
    DeleteFileW(for_wide_calls(temporary_path_).c_str());
}

bool open_in_browser(const Text& path) {
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", wide_path(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

char folder_separator() {
    return '\\';
}

std::vector<Text> program_arguments(int argc, char** argv) {
    // The ANSI argv would hold "?" for a name outside the code page: the wide command line,
    // split as the C runtime splits it, in the UTF-8 form the paths are held in.
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return std::vector<Text>(argv + std::min(argc, 1), argv + argc);
    std::vector<Text> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(path_text(wide[i]));
    LocalFree(wide);
    return arguments;
}

}  // namespace zerlith
