/*
 * Runs scripts/install.sh against a prefix in a fresh temporary folder and answers where the
 * installed pieces lie. Constructing the object performs the first install, so every test starts
 * from an installed prefix. install_again and uninstall rerun the script with the same prefix and
 * with HOME in the same temporary root. The free helpers read one key of a desktop entry and build
 * the small environment that every script and program run receives.
 */
#include "install/installed_for_user.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace zerlith::install {

namespace {

namespace fs = std::filesystem;

// Enough for apt-get, should a runtime package be missing on the machine.
constexpr auto kScriptDeadline = std::chrono::minutes(5);

// The single file with this ending in the folder, or "".
std::string only_file_ending(const std::string& folder, const std::string& ending) {
    // Names made of the ending alone do not count. No match or several matches give "", so a test
    // sees an empty path rather than one picked at random.
    std::vector<std::string> found;
    std::error_code error;
    // With the error_code form, a missing folder yields no entries instead of throwing.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > ending.size() && name.ends_with(ending))
            found.push_back(entry.path().string());
    }
    return found.size() == 1 ? found.front() : std::string();
}

}  // namespace

// home must exist before the script runs, since run_script points HOME at it. The result is only
// stored here; the test fixture asserts on it.
InstalledForUser::InstalledForUser() {
    for (const char* folder : {"home", "elsewhere"})
        fs::create_directories(root_.path() / folder);
    install_result_ = install_again();
}

testing::ToolResult InstalledForUser::run_script(
    const std::vector<std::string>& arguments,
    const std::vector<std::string>& extra_environment) const {
    // The script path becomes $0 and the arguments $@, so paths with spaces stay whole. 2>&1
    // merges stderr into the captured output.
    std::vector<std::string> argv = {"bash", "-c", "exec bash \"$0\" \"$@\" 2>&1",
                                     ZERLITH_SOURCE_DIR "/scripts/install.sh"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = base_environment(home_folder());
    // Extra variables follow the base ones.
    environment.insert(environment.end(), extra_environment.begin(), extra_environment.end());
    return testing::run_tool(argv, environment, kScriptDeadline);
}

testing::ToolResult InstalledForUser::install_again() const {
    // The constructor also installs through this, so a second call reinstalls with the same
    // arguments.
    return run_script({"--prefix", prefix(), "--build-dir", ZERLITH_BUILD_DIR});
}

testing::ToolResult InstalledForUser::uninstall() const {
    return run_script({"--uninstall", "--prefix", prefix()});
}

std::string InstalledForUser::desktop_entry() const {
    return only_file_ending(prefix() + "/share/applications", ".desktop");
}

std::string InstalledForUser::metainfo() const {
    return only_file_ending(prefix() + "/share/metainfo", ".metainfo.xml");
}

std::vector<std::string> InstalledForUser::files_under_prefix() const {
    std::vector<std::string> files;
    std::error_code error;
    // is_directory follows links, so the is_symlink test keeps a link to a folder listed. A
    // missing prefix yields an empty list.
    for (const auto& entry : fs::recursive_directory_iterator(prefix(), error)) {
        if (!entry.is_directory() || entry.is_symlink())
            files.push_back(fs::relative(entry.path(), prefix()).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string desktop_entry_value(const std::string& entry_text, const std::string& key) {
    std::istringstream lines(entry_text);
    std::string line;
    bool in_entry_group = false;
    // A '[' line switches group, so keys of other groups, such as Exec of a [Desktop Action]
    // group, are never returned. The first match wins. "Name[zh_CN]=" does not match key "Name",
    // and "Exec = x" does not match "Exec" because nothing is trimmed.
    while (std::getline(lines, line)) {
        if (line.starts_with('['))
            in_entry_group = line == "[Desktop Entry]";
        else if (in_entry_group && line.starts_with(key + "="))
            return line.substr(key.size() + 1);
    }
    return {};
}

std::vector<std::string> base_environment(const std::string& home) {
    // Only PATH, HOME, LANG=C.UTF-8 and the non-empty sanitizer options pass on; nothing else from
    // the test's environment is inherited.
    std::vector<std::string> environment = {"PATH=" + testing::environment_value("PATH"),
                                            "HOME=" + home, "LANG=C.UTF-8"};
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        const std::string value = testing::environment_value(name);
        if (!value.empty())
            environment.push_back(std::string(name) + "=" + value);
    }
    return environment;
}

}  // namespace zerlith::install
