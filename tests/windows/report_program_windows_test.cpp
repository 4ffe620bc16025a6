// zerlith-report.exe itself under Windows: started from another folder, it reads data\pr.txt
// and data\pr2.txt beside it while another process holds them shared (as the main program's
// load does), writes reports\ beside itself, and leaves data\ as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "support/files_windows.h"
#include "support/gbk.h"

namespace zerlith {
namespace {

using testing::command;
using testing::FileHeldElsewhere;
using testing::names_in;
using testing::read_file;
using testing::run_to_end;
using testing::test_program_folder;
using testing::WindowsTempFolder;
using testing::write_file;

// Time limit handed to run_to_end for each run of the program.
constexpr auto kAtMost = std::chrono::minutes(1);

// Each test gets a fresh app folder holding a copy of the program and two GBK history files in
// data, plus a separate elsewhere folder to start it from. The program can then only find its data
// through its own location, never through its working folder.
class ReportProgramOnWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testing::create_folder(app / "data"));
        program = app / "zerlith-report.exe";
        // The TRUE argument makes CopyFileW fail if the target already exists, so the copy has to
        // land in the fresh app folder.
        ASSERT_TRUE(
            CopyFileW(testing::call_path(test_program_folder() + "\\zerlith-report.exe").c_str(),
                      testing::call_path(program).c_str(), TRUE));
        // One complete block, closed by its footer, with CRLF line ends.
        write_file(app / "data\\pr.txt",
                   testing::gbk(" 全面分析 s.com\r\n\r\n PR：2\r\n 百度权重：超时\r\n\r\n =====   "
                                "打完收工  =====\r\n\r\n"));
        write_file(
            app / "data\\pr2.txt",
            testing::gbk(" 域名： 中文.cn\r\n\r\n PR：3\r\n 百度权重：1,5\r\n\r\n =====   报告完毕 "
                         " =====\r\n\r\n"
                         " =====   打完收工  =====\r\n\r\n 域名： cut.com\r\n\r\n PR：1\r\n"));
    }

    WindowsTempFolder app;
    WindowsTempFolder elsewhere;
    std::string program;
};

TEST_F(ReportProgramOnWindows, ReadsTheDataBesideItWhileItIsHeldSharedAndWritesReportsThere) {
    // The bytes are saved before the run so they can be compared afterwards, proving the program
    // left the file unchanged.
    const std::string history = *read_file(app / "data\\pr2.txt");
    // Another process keeps the file open with read and write sharing, as the main program's load
    // does. The program has to open it with matching sharing.
    FileHeldElsewhere held(app / "data\\pr2.txt", FileHeldElsewhere::Sharing::reading_and_writing);
    ASSERT_TRUE(held.held());

    const auto [status, output] =
        run_to_end(command(program, {"--no-open"}, elsewhere.path()), kAtMost);
    EXPECT_TRUE(status && status->succeeded()) << output;
    // The path must be under the app folder, which shows that reports are written beside the exe.
    EXPECT_NE(output.find("Wrote " + app.path() + "\\reports\\history.csv"), std::string::npos)
        << output;
    EXPECT_NE(output.find("1 block(s) cut off before their footer, skipped: pr2.txt line 10"),
              std::string::npos)
        << output;

    const std::string table = read_file(app / "reports\\history.csv").value_or("");
    // The table starts with a UTF-8 BOM and uses CRLF line ends. The run number follows file order
    // (pr.txt is 1, pr2.txt is 2), and the second column counts blocks within a run. "1,5" is
    // quoted because it contains a comma, fields the block lacks are left empty, and the cut.com
    // block does not appear.
    EXPECT_EQ(table,
              "\xEF\xBB\xBF运行,序号,域名,PR,百度权重,百度快照,百度收录,谷歌收录,搜搜收录,雅虎外链,"
              "百度外链,谷歌外链\r\n"
              "1,1,s.com,2,超时,,,,,,,\r\n"
              "2,1,中文.cn,3,\"1,5\",,,,,,,\r\n");
    EXPECT_TRUE(read_file(app / "reports\\history.html").value_or("").ends_with("</html>\n"));
    // Only the two reports are created.
    EXPECT_EQ(names_in(app / "reports"), (std::vector<std::string>{"history.csv", "history.html"}));
    // No new or temporary file is left in data.
    EXPECT_EQ(names_in(app / "data"), (std::vector<std::string>{"pr.txt", "pr2.txt"}));
    EXPECT_EQ(read_file(app / "data\\pr2.txt"), history);
}

TEST_F(ReportProgramOnWindows, SaysWhichHistoryItCannotReadAndGoesOnWithTheOthers) {
    // With no sharing, any attempt by the program to open pr.txt fails.
    FileHeldElsewhere held(app / "data\\pr.txt", FileHeldElsewhere::Sharing::nothing);
    ASSERT_TRUE(held.held());
    const auto [status, output] =
        run_to_end(command(program, {"--no-open"}, elsewhere.path()), kAtMost);
    EXPECT_TRUE(status && status->succeeded()) << output;
    EXPECT_NE(output.find("Cannot read " + app.path() + "\\data\\pr.txt; left out"),
              std::string::npos)
        << output;
    const std::string table = read_file(app / "reports\\history.csv").value_or("");
    // With pr.txt left out, pr2.txt becomes run 1.
    EXPECT_NE(table.find("\r\n1,1,中文.cn,3,"), std::string::npos) << table;

    // When the unreadable file is named on the command line, the program exits with code 1 instead
    // of skipping it.
    const auto [named_status, named_output] =
        run_to_end(command(program, {app / "data\\pr.txt"}, elsewhere.path()), kAtMost);
    EXPECT_TRUE(named_status && named_status->exited && named_status->code == 1) << named_output;
}

}  // namespace
}  // namespace zerlith
