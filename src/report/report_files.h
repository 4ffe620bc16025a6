#pragma once
// The platform's side of the report program: reading a history while the main program may
// save it, writing the report files, showing the page. POSIX in report_files_posix.cpp;
// Windows in report_files_windows.cpp with the wide calls (paths held as UTF-8) and share
// modes.

#include <cstdint>
#include <memory>
#include <optional>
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

// The whole file in pieces of at most `piece_size` bytes, read at once and closed, so that
// the main program's saves wait for as short a time as can be; nullopt when it cannot be
// opened or read. The file is opened for reading alone and shared for reading, writing and
// deleting: it is never written, and nobody is kept from it but for the read.
std::optional<std::vector<FilePiece>> read_shared_file(const Text& path, std::size_t piece_size);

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
