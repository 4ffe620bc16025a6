#pragma once
// A data file open on a POSIX descriptor: the calls the shared steps of open_data_file.h take
// on it, and writing at an offset for a descriptor of its own (the temporary file of a save).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "shell/data_files/open_data_file.h"

namespace zerlith {

// Writes every byte at `offset` on; false on any error.
bool write_all_at(int descriptor, std::string_view bytes, std::size_t offset);

// The calls on a descriptor that stays open, and is closed, by whoever holds it.
class DescriptorFile final : public OpenDataFile {
  public:
    explicit DescriptorFile(int descriptor) : descriptor_(descriptor) {}

    std::uint64_t size_now() const override;
    std::optional<std::size_t> read_at(char* into, std::size_t count,
                                       std::uint64_t offset) override;
    bool write_all_at(std::string_view bytes, std::uint64_t offset) override;
    bool cut_at(std::uint64_t length) override;
    bool flush_data() override;
    std::optional<FileStamp> stamp() const override;

  private:
    int descriptor_;
};

}  // namespace zerlith
