// Zerlith installed for a user by scripts/install.sh into a temporary prefix: what the
// desktop reads (entry, metadata, icons) passes the desktop's own validators and agrees with
// the running window; the program started through the launcher keeps its data in its own
// folder; uninstalling removes what was installed and keeps the data.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/desktop_session.h"
#include "e2e/file_conditions.h"
#include "e2e/window_points.h"
#include "install/icon_images.h"
#include "install/installed_for_user.h"
#include "install/launched_program.h"
#include "shell/qt/program_icon.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace zerlith::install {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using testing::read_file;
using testing::write_file;

// The exit deadline covers the program ending after its window is closed; the tool deadline covers
// validators and the report program.
constexpr auto kExitDeadline = seconds(10);
constexpr auto kToolDeadline = seconds(60);

// An unreadable entry becomes "", so every desktop_entry_value lookup then gives "" and the checks
// on it fail.
std::string entry_text(const InstalledForUser& installed) {
    return read_file(installed.desktop_entry()).value_or("");
}

// Path of the PNG at one size, e.g. side 48 with Icon=name gives <theme>/48x48/apps/name.png.
std::string icon_file(const InstalledForUser& installed, int side) {
    return installed.icon_theme() + "/" + std::to_string(side) + "x" + std::to_string(side) +
           "/apps/" + desktop_entry_value(entry_text(installed), "Icon") + ".png";
}

std::string scalable_icon_file(const InstalledForUser& installed) {
    return installed.icon_theme() + "/scalable/apps/" +
           desktop_entry_value(entry_text(installed), "Icon") + ".svg";
}

// The text is split on '\n' only, and '\r' stays in each line. "a\n\nb\n" gives "a", "", "b"; a
// trailing newline adds no empty line, and empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// Each test gets its own install in a new temporary folder. SetUp stops the test, printing the
// script's output, when that install failed.
struct InstallForUser : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(installed.install_result().succeeded()) << installed.install_result().output;
    }
    InstalledForUser installed;
};

TEST_F(InstallForUser, DesktopEntryPassesDesktopFileValidate) {
    ASSERT_FALSE(installed.desktop_entry().empty());
    // The entry's path is passed as $0 so the shell does not split it. 2>&1 brings stderr into the
    // output, so the empty-output check covers both streams.
    const testing::ToolResult validated = testing::run_tool(
        {"bash", "-c", "exec desktop-file-validate \"$0\" 2>&1", installed.desktop_entry()},
        base_environment(installed.home_folder()), kToolDeadline);
    EXPECT_TRUE(validated.succeeded()) << validated.output;
    // Not even a hint.
    EXPECT_EQ(validated.output, "");
}

TEST_F(InstallForUser, MetainfoPassesPedanticAppstreamValidation) {
    ASSERT_FALSE(installed.metainfo().empty());
    const testing::ToolResult validated = testing::run_tool(
        {"bash", "-c", "exec appstreamcli validate --pedantic --no-net \"$0\" 2>&1",
         installed.metainfo()},
        base_environment(installed.home_folder()), kToolDeadline);
    EXPECT_TRUE(validated.succeeded()) << validated.output;
    // No issue of any severity, pedantic ones included: "E: ", "W: ", "I: " or "P: " lines.
    for (const std::string& line : lines_of(validated.output))
        EXPECT_FALSE(line.size() > 2 && line[1] == ':' && line[2] == ' ') << line;
    // The success phrase is required as well, so empty or unrelated output fails.
    EXPECT_NE(validated.output.find("Validation was successful"), std::string::npos)
        << validated.output;
}

TEST_F(InstallForUser, MetainfoLaunchesTheInstalledEntry) {
    // The launchable must name the entry's file name exactly, so renaming the installed entry
    // breaks this.
    const std::string metainfo = read_file(installed.metainfo()).value_or("");
    const std::string entry_name = fs::path(installed.desktop_entry()).filename().string();
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + entry_name + "</launchable>"),
              std::string::npos);
}

TEST_F(InstallForUser, EntryStartsTheLauncherByItsFullPath) {
    const std::string entry = entry_text(installed);
    // Exec carries the full launcher path in double quotes and TryExec the bare path, so neither
    // depends on PATH.
    EXPECT_EQ(desktop_entry_value(entry, "Exec"), "\"" + installed.launcher() + "\"");
    EXPECT_EQ(desktop_entry_value(entry, "TryExec"), installed.launcher());
}

TEST_F(InstallForUser, ReportProgramIsBesideTheProgramOnTheLauncherPathAndAnActionOfTheEntry) {
    // The report launcher is a relative link in bin that must resolve to the report program in the
    // program folder.
    const std::string report_launcher = installed.prefix() + "/bin/zerlith-report";
    ASSERT_TRUE(fs::is_symlink(report_launcher));
    EXPECT_TRUE(fs::read_symlink(report_launcher).is_relative());
    EXPECT_TRUE(fs::equivalent(report_launcher, installed.program_folder() + "/zerlith-report"));
    const std::string entry = entry_text(installed);
    EXPECT_EQ(desktop_entry_value(entry, "Actions"), "export-report;");
    // The search starts at the action's group header, so the Name and Exec lines must appear after
    // it.
    const std::string action = entry.substr(entry.find("[Desktop Action export-report]"));
    EXPECT_NE(action.find("\nName[zh_CN]=导出报告\n"), std::string::npos) << action;
    EXPECT_NE(action.find("\nExec=\"" + report_launcher + "\"\n"), std::string::npos) << action;

    // Started through its launcher from elsewhere, it reads the installed data folder and
    // writes beside the installed program.
    write_file(
        installed.data_folder() + "/pr2.txt",
        testing::gbk(" 域名： example.org\r\n\r\n PR：3\r\n\r\n =====   报告完毕  =====\r\n\r\n"));
    // The launcher is $0 and the folder to change into is $1. --no-open is passed on to the report
    // program.
    const testing::ToolResult exported =
        testing::run_tool({"bash", "-c", "cd \"$1\" && exec \"$0\" --no-open", report_launcher,
                           installed.elsewhere_folder()},
                          base_environment(installed.home_folder()), kToolDeadline);
    ASSERT_TRUE(exported.succeeded()) << exported.output;
    const std::string table =
        read_file(installed.program_folder() + "/reports/history.csv").value_or("");
    // Expected is the row for the one history written above: run 1, order 1, the domain, then 3 as
    // the first value. The leading line end places the row after the header line.
    EXPECT_NE(table.find("\r\n1,1,example.org,3,"), std::string::npos) << table;
    EXPECT_TRUE(fs::is_regular_file(installed.program_folder() + "/reports/history.html"));
}

TEST_F(InstallForUser, IconTheEntryNamesIsInstalledAtEverySizeAndScalable) {
    ASSERT_FALSE(desktop_entry_value(entry_text(installed), "Icon").empty());
    // Each side listed in kProgramIconSides must exist as a readable PNG of exactly that size; a
    // missing or unreadable file gives a null QImage.
    for (const int side : kProgramIconSides) {
        const QImage icon(QString::fromStdString(icon_file(installed, side)));
        ASSERT_FALSE(icon.isNull()) << icon_file(installed, side);
        EXPECT_EQ(icon.size(), QSize(side, side)) << icon_file(installed, side);
    }
    EXPECT_TRUE(fs::is_regular_file(scalable_icon_file(installed)));
}

TEST_F(InstallForUser, ScalableIconIsTheDrawingOfThePngIcons) {
    for (const int side : kProgramIconSides) {
        // The bound of 2 alone would let -1, from a null image or a size mismatch, pass; the
        // second check rules that out.
        const QImage drawn = svg_drawn_at(scalable_icon_file(installed), side);
        const QImage png(QString::fromStdString(icon_file(installed, side)));
        // Drawn from the SVG, the icon is the PNG's image, but for the rounding of translucent
        // pixels in the PNG, which keeps no premultiplied alpha.
        EXPECT_LE(largest_channel_difference(drawn, png), 2) << side;
        EXPECT_GE(largest_channel_difference(drawn, png), 0) << side;
    }
}

TEST_F(InstallForUser, ProgramFolderIsTheUsersOwnAndWritable) {
    // The program folder and the data folder must both be directories owned by the effective user
    // and writable by that user.
    for (const std::string& folder : {installed.program_folder(), installed.data_folder()}) {
        struct stat status {};
        ASSERT_EQ(::stat(folder.c_str(), &status), 0) << folder;
        EXPECT_TRUE(S_ISDIR(status.st_mode)) << folder;
        EXPECT_EQ(status.st_uid, ::geteuid()) << folder;
        EXPECT_EQ(::access(folder.c_str(), W_OK), 0) << folder;
    }
    EXPECT_EQ(::access((installed.program_folder() + "/zerlith").c_str(), X_OK), 0);
    // The launcher is a link, so that the program, started through it, is still the file in
    // its own folder; a relative one, so that the prefix can move.
    ASSERT_TRUE(fs::is_symlink(installed.launcher()));
    EXPECT_TRUE(fs::read_symlink(installed.launcher()).is_relative());
    EXPECT_TRUE(fs::equivalent(installed.launcher(), installed.program_folder() + "/zerlith"));
}

TEST_F(InstallForUser, WindowShowsTheInstalledIconsAndTheClassTheEntryNames) {
    // Started through the launcher from the elsewhere folder, with the install's HOME, in the
    // session's display.
    e2e::DesktopSession desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.failure();
    LaunchedProgram program(desktop, installed.launcher(), installed.elsewhere_folder(),
                            installed.home_folder());
    ASSERT_TRUE(program.wait_for_window());

    // WM_CLASS(STRING) = "zerlith", "zerlith": instance, then class.
    const testing::ToolResult window_class = program.window_property("WM_CLASS");
    ASSERT_TRUE(window_class.succeeded());
    // The class is the last quoted value before the newline, and it must equal StartupWMClass.
    const std::string wm_class = desktop_entry_value(entry_text(installed), "StartupWMClass");
    ASSERT_FALSE(wm_class.empty());
    EXPECT_NE(window_class.output.find(", \"" + wm_class + "\"\n"), std::string::npos)
        << window_class.output;

    // The "32c" format makes xprop print cardinals, the form net_wm_icon_images parses.
    const testing::ToolResult net_wm_icon = program.window_property("_NET_WM_ICON", "32c");
    ASSERT_TRUE(net_wm_icon.succeeded());
    const std::vector<QImage> shown = net_wm_icon_images(net_wm_icon.output);
    std::set<int> shown_sides;
    for (const QImage& image : shown) {
        shown_sides.insert(image.width());
        // Each image the window shows is compared with the installed PNG of its width.
        const QImage installed_icon(QString::fromStdString(icon_file(installed, image.width())));
        // The window's icon is handed to the desktop without premultiplied alpha; back and
        // forth, a channel of a translucent pixel may round by a step or two.
        EXPECT_LE(largest_channel_difference(image, installed_icon), 2) << image.width();
        EXPECT_GE(largest_channel_difference(image, installed_icon), 0) << image.width();
    }
    // The sides shown must equal the installed sides as sets: none missing and none extra.
    EXPECT_EQ(shown_sides, std::set<int>(kProgramIconSides.begin(), kProgramIconSides.end()));
}

TEST_F(InstallForUser, ProgramStartedThroughTheLauncherKeepsItsDataInItsOwnFolder) {
    e2e::DesktopSession desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.failure();
    LaunchedProgram program(desktop, installed.launcher(), installed.elsewhere_folder(),
                            installed.home_folder());
    ASSERT_TRUE(program.wait_for_window());

    // Typing a domain into the list makes the program save url.txt, which must appear in the
    // installed data folder and not in the working folder.
    ASSERT_TRUE(program.click(e2e::kDomainListBox.x, e2e::kDomainListBox.y));
    ASSERT_TRUE(program.type("example.com"));
    EXPECT_TRUE(e2e::file_becomes(installed.data_folder() + "/url.txt", "example.com"));

    // Closed through the window manager, the program must exit normally with code 0 and leave the
    // folder it was started from empty.
    ASSERT_TRUE(program.close_through_window_manager());
    const auto status = program.wait_for_exit(kExitDeadline);
    ASSERT_TRUE(status.has_value()) << program.output();
    EXPECT_TRUE(status->exited && status->code == 0) << status->describe();
    EXPECT_TRUE(fs::is_empty(installed.elsewhere_folder()));
}

TEST_F(InstallForUser, InstallingAgainKeepsTheData) {
    // Both files, GBK bytes and CRLF text, must read back unchanged after the reinstall.
    const std::string history = testing::gbk(" 全面分析 example.com\r\n\r\n");
    write_file(installed.data_folder() + "/pr.txt", history);
    write_file(installed.data_folder() + "/url.txt", "example.com\r\nexample.org");

    const testing::ToolResult again = installed.install_again();
    ASSERT_TRUE(again.succeeded()) << again.output;

    EXPECT_EQ(read_file(installed.data_folder() + "/pr.txt"), history);
    EXPECT_EQ(read_file(installed.data_folder() + "/url.txt"), "example.com\r\nexample.org");
}

TEST_F(InstallForUser, UninstallRemovesWhatWasInstalledAndKeepsTheData) {
    // The file list is taken before any data are written, for the count check below.
    const std::vector<std::string> before = installed.files_under_prefix();
    const std::map<std::string, std::string> data = {
        {"url.txt", "example.com\r\nexample.org"},
        {"pr.txt", testing::gbk(" 全面分析 example.com\r\n\r\n")},
        {"pr2.txt", testing::gbk(" 域名： example.org\r\n\r\n")},
        {"kavrin.txt", "3"},
    };
    for (const auto& [name, bytes] : data)
        write_file(installed.data_folder() + "/" + name, bytes);
    // An upgrade first, over the data.
    const testing::ToolResult again = installed.install_again();
    ASSERT_TRUE(again.succeeded()) << again.output;

    const testing::ToolResult uninstalled = installed.uninstall();
    ASSERT_TRUE(uninstalled.succeeded()) << uninstalled.output;

    for (const auto& [name, bytes] : data)
        EXPECT_EQ(read_file(installed.data_folder() + "/" + name), bytes) << name;
    std::vector<std::string> data_files;
    for (const auto& [name, bytes] : data)
        data_files.push_back("lib/zerlith/data/" + name);
    std::sort(data_files.begin(), data_files.end());
    // After an upgrade and an uninstall, only the four data files remain, each under
    // lib/zerlith/data. The expected list is sorted because files_under_prefix sorts its own.
    EXPECT_EQ(installed.files_under_prefix(), data_files);
    EXPECT_GT(before.size(), 10u);  // the program, launcher, entry, metadata and icons
    // It says where the data remain.
    EXPECT_NE(uninstalled.output.find(installed.data_folder()), std::string::npos)
        << uninstalled.output;
    // files_under_prefix lists no directories, so the icon size folder's removal is checked
    // directly.
    EXPECT_FALSE(fs::exists(installed.prefix() + "/share/icons/hicolor/16x16"));
}

// With no data written, the data folder still remains, empty, and nothing else is left under the
// prefix.
TEST_F(InstallForUser, UninstallKeepsAnEmptyDataFolder) {
    const testing::ToolResult uninstalled = installed.uninstall();
    ASSERT_TRUE(uninstalled.succeeded()) << uninstalled.output;
    EXPECT_TRUE(fs::is_directory(installed.data_folder()));
    EXPECT_TRUE(installed.files_under_prefix().empty());
    EXPECT_NE(uninstalled.output.find(installed.data_folder()), std::string::npos)
        << uninstalled.output;
}

// Runs only as root. SUDO_USER set in the environment stands for a run under sudo, which the
// script must refuse without creating the prefix.
TEST(InstallUnderSudo, IsRefusedAndInstallsNothing) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can be a user's sudo";
    testing::TempFolder folder;
    fs::create_directories(folder.path() / "home");
    const std::vector<std::string> argv = {"bash",        ZERLITH_SOURCE_DIR "/scripts/install.sh",
                                           "--prefix",    folder / "prefix",
                                           "--build-dir", ZERLITH_BUILD_DIR};
    std::vector<std::string> environment = base_environment(folder / "home");
    environment.push_back("SUDO_USER=someone");
    const testing::ToolResult refused = testing::run_tool(argv, environment, kToolDeadline);
    // A status is required, so the failure that counts is the script's own exit.
    ASSERT_TRUE(refused.status.has_value());
    EXPECT_FALSE(refused.succeeded());
    EXPECT_FALSE(fs::exists(folder.path() / "prefix"));
}

}  // namespace
}  // namespace zerlith::install
