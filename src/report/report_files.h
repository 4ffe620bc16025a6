#pragma once
// The platform's side of the report program: reading a history while the main program may
// save it, writing the report files, showing the page. POSIX in report_files_posix.cpp;
// Windows in report_files_windows.cpp with the wide calls (paths held as UTF-8) and share
// modes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lookups/text.h"
#include "report/output_sink.h"

namespace zerlith {

// Bytes read from a file, left uninitialised until read into (a history is read once).
struct FilePiece {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::string_view view() const { return {bytes.get(), size}; }
};

// A history, read while the main program may save it. It is opened for reading alone and
// shared for reading, writing and deleting: it is never written, and nobody is kept from it.
// - On Windows, where an open file holds off the main program's save, it is read whole when
//   opened, in pieces, and closed at once, so that a save waits for as short a time as can
//   be; read() hands the pieces over and lets each go once handed.
// - On POSIX, which has no share modes and where the main program replaces its files by
//   rename (a file once open stays whole), read() reads it piece after piece into one buffer
//   that each piece reuses: the history passes through memory that stays in the processor's
//   cache, and no page is taken for it.
class HistoryFile {
  public:
    explicit HistoryFile(const Text& path);
    ~HistoryFile();
    HistoryFile(HistoryFile&& other) noexcept;
    HistoryFile(const HistoryFile&) = delete;
    HistoryFile& operator=(const HistoryFile&) = delete;
    HistoryFile& operator=(HistoryFile&&) = delete;

    // False when it could not be opened (or, on Windows, read).
    bool is_open() const { return open_; }
    // Its size when opened.
    std::uint64_t size() const { return size_; }
    // Hands its bytes to `take` in order, a piece at a time; false when a read failed part
    // way, after the pieces before it.
    bool read(const std::function<void(std::string_view)>& take);

  private:
    bool open_ = false;
    std::intptr_t handle_;
    std::uint64_t size_ = 0;
    std::vector<FilePiece> pieces_;  // read when opened, where the platform asks for that
};

// Makes the folder unless it is there; false when it cannot be had.
bool make_folder(const Text& path);

// A report file written beside its place under a temporary name and put in its place whole
// by finish(), so that a page or table open elsewhere is never seen half written.
class ReportFile : public OutputSink {
  public:
    explicit ReportFile(Text path);
    ~ReportFile() override;
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    void write(std::string_view bytes) override;
    // Closes the file and puts it in its place; false when anything failed on the way (the
    // temporary file is then removed, and an older report stays as it was).
    bool finish();

  private:
    void discard();

    Text path_;
    Text temporary_path_;
    std::intptr_t handle_;
    bool failed_ = false;
};

// Asks the desktop to show the file in the default web browser; false when it cannot be asked.
bool open_in_browser(const Text& path);

// The separator of this platform's paths.
char folder_separator();

// The program's arguments after its name, as paths are held on this platform.
std::vector<Text> program_arguments(int argc, char** argv);

}  // namespace zerlith
