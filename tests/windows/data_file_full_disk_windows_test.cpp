// The data files on a full disk on Windows: a tmpfs of 256 KiB that on_a_small_disk.sh mounts
// for the run and names, through Wine's drive Z:, in ZERLITH_SMALL_DISK. An append that meets
// the full disk is cut back, so that the file holds the text saved before, and the next
// change saves the whole text; a whole save that meets it leaves the file as it was and no
// temporary file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "shell/data_files/data_files.h"
#include "support/files_windows.h"

namespace zerlith {
namespace {

using testing::create_folder;
using testing::names_in;
using testing::read_file;

std::optional<std::uint64_t> file_index_of(const std::string& path) {
    const HANDLE file = CreateFileW(testing::call_path(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    if (!known)
        return std::nullopt;
    return (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
}

class OnAFullDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* disk = std::getenv("ZERLITH_SMALL_DISK");
        ASSERT_NE(disk, nullptr) << "run by on_a_small_disk.sh, which mounts the disk";
        folder = disk;
        data = folder + "\\data";
        filler = folder + "\\filler";
        ASSERT_TRUE(create_folder(data)) << data;
    }
    void TearDown() override {
        for (const std::string& name : names_in(data))
            DeleteFileW(testing::call_path(data + "\\" + name).c_str());
        RemoveDirectoryW(testing::call_path(data).c_str());
        DeleteFileW(testing::call_path(filler).c_str());
    }

    // Fills the disk to its last byte with a file of its own.
    void fill_the_disk() {
        const HANDLE file = CreateFileW(testing::call_path(filler).c_str(), GENERIC_WRITE, 0,
                                        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const std::string block(4096, 'f');
        DWORD wrote = 0;
        while (WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &wrote, nullptr) &&
               wrote == block.size()) {
        }
        const std::string byte(1, 'f');
        while (WriteFile(file, byte.data(), 1, &wrote, nullptr) && wrote == 1) {
        }
        CloseHandle(file);
    }
    void free_the_disk() { ASSERT_TRUE(DeleteFileW(testing::call_path(filler).c_str())); }

    std::string folder;
    std::string data;
    std::string filler;
    DataFiles files;
};

TEST_F(OnAFullDisk, AnAppendIsCutBackAndTheNextChangeSavesTheWholeText) {
    const std::string history = data + "\\pr2.txt";
    std::string text = "=== a.com ===\r\n";
    ASSERT_TRUE(files.save_change(history, text, {.number = 1, .appended_at = std::nullopt}));
    const std::size_t first_end = text.size();
    text +=
        " PR\xa3\xba"
        "3\r\n";
    ASSERT_TRUE(files.save_change(history, text, {.number = 2, .appended_at = first_end}));
    const std::string saved = text;

    fill_the_disk();
    text += std::string(std::size_t{64} << 10, 'x');
    EXPECT_FALSE(files.save_change(history, text, {.number = 3, .appended_at = saved.size()}));
    EXPECT_EQ(read_file(history), saved);
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr2.txt"});

    free_the_disk();
    const std::optional<std::uint64_t> index_before = file_index_of(history);
    const std::size_t grown_end = text.size();
    text += " pages 100\r\n";
    ASSERT_TRUE(files.save_change(history, text, {.number = 4, .appended_at = grown_end}));
    EXPECT_TRUE(read_file(history) == text) << "the file does not hold the box's text";
    EXPECT_NE(file_index_of(history), index_before) << "appended after a failed save";
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr2.txt"});
}

TEST_F(OnAFullDisk, AWholeSaveLeavesTheFileAsItWasAndNoTemporaryFile) {
    const std::string list = data + "\\url.txt";
    ASSERT_TRUE(files.save_text(list, "a.com\r\nb.com"));
    fill_the_disk();
    EXPECT_FALSE(files.save_text(list, std::string(std::size_t{64} << 10, 'c')));
    EXPECT_EQ(read_file(list), "a.com\r\nb.com");
    EXPECT_EQ(names_in(data), std::vector<std::string>{"url.txt"});
    free_the_disk();
    EXPECT_TRUE(files.save_text(list, "c.com"));
    EXPECT_EQ(read_file(list), "c.com");
}

}  // namespace
}  // namespace zerlith
