#pragma once
// A data file open on a Windows handle: the calls the shared steps of open_data_file.h take
// on it, and writing, cutting and stamping for a handle of its own (the temporary file of a
// save, a new file).
//
// A stamp is the volume's serial number and the file's index (which file it is), its size,
// its last write time and its change time, all from the open handle.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "shell/data_files/open_data_file.h"

namespace zerlith {

// `file` is a Windows file HANDLE (a void*), so that this header needs no <windows.h>.

// Writes every byte at `offset` on; false on any error.
bool write_all_at(void* file, std::string_view bytes, std::uint64_t offset);

// Cuts the file at `length` bytes; false on an error.
bool cut_at(void* file, std::uint64_t length);

// The stamp of the file open on the handle; nullopt when the system does not tell it.
std::optional<FileStamp> stamp_of(void* file);

// The calls on a handle that stays open, and is closed, by whoever holds it.
class HandleFile final : public OpenDataFile {
  public:
    explicit HandleFile(void* file) : file_(file) {}

    std::uint64_t size_now() const override;
    std::optional<std::size_t> read_at(char* into, std::size_t count,
                                       std::uint64_t offset) override;
    bool write_all_at(std::string_view bytes, std::uint64_t offset) override;
    bool cut_at(std::uint64_t length) override;
    bool flush_data() override;
    std::optional<FileStamp> stamp() const override;

  private:
    void* file_;
};

}  // namespace zerlith
