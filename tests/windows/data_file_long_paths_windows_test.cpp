// Data files whose paths are longer than MAX_PATH are loaded and saved through the "\\?\"
// form of the wide calls; where even that leaves no room for the temporary file beside a data
// file (its name is 5 characters longer), the file is saved in place, held without sharing.
// The folder at that limit is found by trying: the system's own limit is 32,767 characters,
// Wine's that of the Linux path it maps to.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/data_files/data_files.h"
#include "support/files_windows.h"

namespace zerlith {
namespace {

using testing::create_folder;
using testing::names_in;
using testing::read_file;

bool can_create_file(const std::string& path) {
    const HANDLE file = CreateFileW(testing::call_path(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    DeleteFileW(testing::call_path(path).c_str());
    return true;
}

void remove_folder(const std::string& path) {
    RemoveDirectoryW(testing::call_path(path).c_str());
}

// A folder below `base` holding an empty "data" in which "url.txt" can be made but
// ".url.txt.tmp" cannot, or nullopt.
std::optional<std::string> folder_at_the_path_limit(const std::string& base) {
    std::string parent = base;
    std::string deepest = base;
    while (create_folder(deepest + "\\" + std::string(99, 'p'))) {
        parent = deepest;
        deepest += "\\" + std::string(99, 'p');
    }
    // From the parent of the deepest folder, one name of 1 to 250 characters reaches it.
    for (std::size_t length = 250; length > 0; --length) {
        const std::string folder = parent + "\\" + std::string(length, 'q');
        if (!create_folder(folder))
            continue;
        const std::string data = folder + "\\data";
        if (create_folder(data)) {
            const bool file_fits = can_create_file(data + "\\url.txt");
            const bool temporary_fits = can_create_file(data + "\\.url.txt.tmp");
            if (file_fits && !temporary_fits)
                return folder;
            remove_folder(data);
            if (temporary_fits)
                break;
        }
        remove_folder(folder);
    }
    return std::nullopt;
}

TEST(DataFilesAtThePathLimit, AreSavedInPlaceWhereNoTemporaryFileFits) {
    testing::WindowsTempFolder base;
    const std::optional<std::string> folder = folder_at_the_path_limit(base.path());
    ASSERT_TRUE(folder) << "no folder where the data file fits and its temporary file does not";
    const std::string data = *folder + "\\data";
    const std::string list = data + "\\url.txt";
    DataFiles files;

    // The first start's empty file, then saves that grow, shrink and append.
    EXPECT_EQ(files.load_data_file(list), "");
    files.close_all_data_files();
    ASSERT_TRUE(files.save_text(list, ""));
    EXPECT_EQ(read_file(list), "");
    ASSERT_TRUE(files.save_text(list, "a.com\r\nb.com"));
    EXPECT_EQ(read_file(list), "a.com\r\nb.com");
    ASSERT_TRUE(files.save_text(list, "c.com"));
    EXPECT_EQ(read_file(list), "c.com");
    ASSERT_TRUE(files.save_change(list, "c.com", {.number = 1, .appended_at = std::nullopt}));
    ASSERT_TRUE(files.save_change(list, "c.com\r\nd.com", {.number = 2, .appended_at = 5}));
    EXPECT_EQ(read_file(list), "c.com\r\nd.com");
    EXPECT_EQ(files.load_data_file(list), "c.com\r\nd.com");
    // While loaded, the file is no more saved in place than through a temporary file.
    EXPECT_FALSE(files.save_text(list, "while loaded.com"));
    files.close_all_data_files();
    EXPECT_EQ(read_file(list), "c.com\r\nd.com");
    EXPECT_EQ(names_in(data), std::vector<std::string>{"url.txt"});
}

}  // namespace
}  // namespace zerlith
