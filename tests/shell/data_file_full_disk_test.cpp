// What the window cannot show of a full disk (data_folder_faults_test.cpp runs it through
// the window): a save that meets it says it failed, keeps the old text and leaves no
// temporary file; once there is room again the save goes through.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "full_disk.h"
#include "shell/data_files/data_files.h"
#include "support/temp_folder.h"

namespace zerlith::testing {
namespace {

// The bytes left free on the disk.
class SaveOnAFullDisk : public ::testing::TestWithParam<std::size_t> {
  protected:
    TempFolder folder;
    SmallDisk small_disk;
    std::string data = folder / "data";
    std::string file = data + "/pr.txt";
    DataFiles files;

    void SetUp() override {
        ASSERT_TRUE(std::filesystem::create_directory(data));
        ZERLITH_MOUNT_SMALL_DISK_OR_SKIP(small_disk, data);
    }
};

TEST_P(SaveOnAFullDisk, FailsKeepsTheOldFileAndLeavesNoTemporary) {
    const std::string old_text = earlier_history();
    const std::string new_text = old_text + gbk(" 谷歌外链：6000\r\n\r\n");
    write_file(file, old_text);
    fill_leaving(data, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(files.save_text(file, new_text));
    EXPECT_TRUE(holds(read_file(file), old_text));
    EXPECT_EQ(names_in(data), (std::vector<std::string>{kFillerName, "pr.txt"}));

    std::filesystem::remove(data + "/" + kFillerName);
    EXPECT_TRUE(files.save_text(file, new_text));
    EXPECT_TRUE(holds(read_file(file), new_text));
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr.txt"});
}

// A file with a second name is written in place, not replaced: the save first writes what
// goes past the old end, and when the disk fills there it cuts the file back, so the old
// text stays whole under both names.
TEST_P(SaveOnAFullDisk, InPlaceFailsAndKeepsTheOldTextUnderBothNames) {
    const std::string old_text = earlier_history();
    const std::string new_text = gbk(" 全面分析 new.example\r\n\r\n") + old_text + old_text;
    const std::string other_name = data + "/pr-link.txt";
    write_file(file, old_text);
    std::filesystem::create_hard_link(file, other_name);
    fill_leaving(data, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(files.save_text(file, new_text));
    EXPECT_TRUE(holds(read_file(file), old_text));
    EXPECT_EQ(names_in(data), (std::vector<std::string>{kFillerName, "pr-link.txt", "pr.txt"}));

    std::filesystem::remove(data + "/" + kFillerName);
    EXPECT_TRUE(files.save_text(file, new_text));
    EXPECT_TRUE(holds(read_file(other_name), new_text));
    EXPECT_EQ(names_in(data), (std::vector<std::string>{"pr-link.txt", "pr.txt"}));
}

INSTANTIATE_TEST_SUITE_P(FreeBytes, SaveOnAFullDisk,
                         ::testing::Values(std::size_t{32 * 1024}, std::size_t{0}),
                         [](const auto& instance) {
                             return instance.param == 0 ? std::string("none")
                                                        : std::to_string(instance.param);
                         });

}  // namespace
}  // namespace zerlith::testing
