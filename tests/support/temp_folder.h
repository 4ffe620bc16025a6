#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when
// the test is done; and whole-file reads and writes in it: the POSIX side of files.h.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace zerlith::testing {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zerlith-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "no temporary folder could be made";
        // As the system names it, without links: what a program started there reports.
        std::error_code error;
        path_ = std::filesystem::canonical(pattern, error);
    }
    ~TempFolder() {
        std::error_code ignored;
        // Read-only bits set by a test would not stop root, but they stop anyone else.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// A copy of the program file `from` at `to` that can be run.
inline bool copy_program(const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::copy_file(from, to, error);
    std::filesystem::permissions(to, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    return !error;
}

// The file name of the program `name`.
inline std::string program_file_name(const std::string& name) {
    return name;
}

// The path of a program the tests build beside the running test program.
inline std::string helper_program(const std::string& name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// The file's bytes, or nullopt when there is no such file.
inline std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!in || error)
        return std::nullopt;
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    return bytes;
}

// The path of `name` in `folder`.
inline std::string path_in(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

inline bool create_folder(const std::string& path) {
    std::error_code error;
    return std::filesystem::create_directory(path, error);
}

inline bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Removes the folder with everything in it.
inline void remove_tree(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

inline void make_read_only(const std::string& path) {
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0) << path;
}

// The names in the folder, sorted, hidden ones included.
inline std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace zerlith::testing
