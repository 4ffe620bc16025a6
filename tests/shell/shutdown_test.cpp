// The end of the real program while runs are still going: one blocked in a fetch, one
// waiting behind its rejection message, one appending a long batch. Closing the window must
// end the process at once and cleanly, with the exit page opened and the files whole.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/environment.h"
#include "support/gbk.h"
#include "support/loopback_http_server.h"
#include "support/program_folder.h"
#include "support/program_output.h"
#include "support/report_blocks.h"
#include "support/service_pages.h"
#include "support/temp_folder.h"

namespace zerlith {
namespace {

using namespace std::chrono_literals;
using testing::gbk;
using testing::read_file;
using testing::sanitizer_spoke;
using testing::wait_until;
using testing::write_file;

constexpr int kBatchLines = 400;

std::vector<std::string> batch_pieces() {
    std::vector<std::string> pieces;
    for (int line = 0; line < kBatchLines; ++line)
        testing::append(pieces, testing::batch_block("a.com"));
    pieces.push_back(testing::run_footer());
    return pieces;
}

// How many whole pieces the text is, or -1 when it is not the first pieces exactly.
int whole_pieces(const std::string& text, const std::vector<std::string>& pieces) {
    std::size_t at = 0;
    int count = 0;
    for (const std::string& piece : pieces) {
        if (at == text.size())
            return count;
        if (text.compare(at, piece.size(), piece) != 0)
            return -1;
        at += piece.size();
        ++count;
    }
    return at == text.size() ? count : -1;
}

struct Shutdown : testing::ProxyFreeTest, testing::ProgramFolder {
    Shutdown() : ProgramFolder(ZERLITH_DRIVEN_PROGRAM) {}
    std::map<std::string, std::string> pages = testing::service_pages("a.com");
    testing::LoopbackHttpServer services{
        [this](const testing::ReceivedRequest& request, testing::Connection& connection) {
            if (request.target.find("held.com") != std::string::npos) {
                connection.hold(std::chrono::minutes(2));
                return;
            }
            testing::exact_routes(pages)(request, connection);
        }};

    testing::ChildProcess::Options program() const {
        return ProgramFolder::program(
            {"QT_QPA_PLATFORM=offscreen", "http_proxy=" + services.base_url()});
    }

    bool held_fetch_arrived() {
        for (const auto& request : services.requests())
            if (request.target.find("held.com") != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(Shutdown, ClosingEndsTheProcessAtOnceWhateverItsRunsAreDoing) {
    std::string list;
    for (int line = 0; line < kBatchLines; ++line)
        list += "a.com\r\n";
    write_file(data + "/url.txt", list);
    testing::ChildProcess zerlith(program());
    ASSERT_TRUE(zerlith.started());
    ASSERT_EQ(zerlith.read_line(120s), "shown") << *read_file(errors);

    auto ask = [&](const std::string& command) {
        EXPECT_TRUE(zerlith.write_line(command));
        return zerlith.read_line(120s).value_or("");
    };
    ASSERT_EQ(ask("single held.com"), "ok");
    // The run reads 域名编辑框 on its own thread: the next domain goes in only once this run
    // has read its own and is blocked in the fetch.
    ASSERT_TRUE(wait_until([&] { return held_fetch_arrived(); }));
    ASSERT_EQ(ask("single abc"), "ok");
    ASSERT_EQ(ask("batch"), "ok");
    ASSERT_TRUE(wait_until([&] { return ask("message-boxes") == "1"; }));
    ASSERT_TRUE(wait_until([&] { return std::stoul("0" + ask("report-bytes")) > 0; }));

    const auto closing = std::chrono::steady_clock::now();
    ASSERT_TRUE(zerlith.write_line("close"));
    // A hang shows as a failure here; how long the end took is printed, never judged.
    const std::optional<testing::ExitStatus> status = zerlith.wait_for_exit(60s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - closing);
    std::cout << "the process ended " << took.count() << " ms after the close\n";
    ASSERT_TRUE(status.has_value()) << "still running a minute after the close";
    EXPECT_TRUE(status->exited) << status->describe();
    EXPECT_EQ(status->code, 0);

    const std::string error_text = read_file(errors).value_or("");
    EXPECT_FALSE(sanitizer_spoke(error_text)) << error_text;
    // The opener is started detached and may write its line after the process has gone.
    EXPECT_TRUE(wait_until([&] { return read_file(browser_log).value_or("").ends_with('\n'); }));
    EXPECT_EQ(read_file(browser_log), "http://www.zerlith-links.org/\n");
    // The batch file holds the appends made up to the close, each whole.
    const std::string batch = read_file(data + "/pr2.txt").value_or("");
    const int pieces = whole_pieces(batch, batch_pieces());
    EXPECT_GT(pieces, 0);
    EXPECT_LT(pieces, static_cast<int>(batch_pieces().size()));
    EXPECT_EQ(read_file(data + "/url.txt"), list);
    // The held run got as far as its header.
    EXPECT_EQ(read_file(data + "/pr.txt"), gbk(" 全面分析 held.com\r\n\r\n"));
    // Nothing was written where the program was started from.
    EXPECT_EQ(testing::names_in(folder.path().string()),
              (std::vector<std::string>{"app", "browser.log", "stderr.txt", "tools"}));
}

}  // namespace
}  // namespace zerlith
