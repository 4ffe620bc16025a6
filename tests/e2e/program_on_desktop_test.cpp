// The installed zerlith program on a desktop of its own (Xvfb with openbox), driven through
// its window as a user would; a loopback server stands in for every service as the proxy of
// the program's environment, and a clipboard manager runs where a test needs one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/clipboard_managers.h"
#include "e2e/desktop_session.h"
#include "e2e/file_conditions.h"
#include "e2e/installed_program.h"
#include "e2e/running_program.h"
#include "e2e/window_points.h"
#include "support/gbk.h"
#include "support/loopback_http_server.h"
#include "support/service_pages.h"
#include "support/temp_folder.h"

namespace zerlith::e2e {

using testing::ExitStatus;
using testing::ToolResult;
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::gbk;
using testing::read_file;
using testing::write_file;

// Time allowed between closing the window and the process ending, unless a test passes its own
// limit.
constexpr auto kExitDeadline = seconds(10);
// The one page the opener must be called with after a clean close, followed by the newline the
// script adds.
constexpr const char* kExitPage = "http://www.zerlith-links.org/";
// The desktop's screen (see desktop_session.cpp).
constexpr int kScreenWidth = 1024;
// Used together with the width to check that the window is centred on the screen.
constexpr int kScreenHeight = 768;
// The title of the copy's message box, "复制成功提示 ", as xdotool matches it.
constexpr const char* kCopyMessageTitle = "^复制成功提示 $";

// Concatenates the pieces with nothing between them, which is what the file should hold after all
// of them were appended.
std::string joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (const std::string& piece : pieces)
        all += piece;
    return all;
}

// The appends of a single-domain run, in their order.
std::vector<std::string> single_run_appends(const std::string& domain) {
    // A single run has a heading, then one piece per service report line, then the closing line.
    std::vector<std::string> appends = {gbk(" 全面分析 " + domain + "\r\n\r\n")};
    for (const std::string& line : testing::service_report_lines())
        appends.push_back(line);
    // The expected bytes are built from these pieces rather than written out in full, so other
    // tests can cut the list off at a piece boundary.
    appends.push_back(gbk(" =====   打完收工  =====\r\n\r\n"));
    return appends;
}

// The appends of a batch run over the domains, in their order.
std::vector<std::string> batch_run_appends(const std::vector<std::string>& domains) {
    // Each domain gets a heading, the report lines and its own closing line; one final line
    // follows all the domains.
    std::vector<std::string> appends;
    for (const std::string& domain : domains) {
        appends.push_back(gbk(" 域名： " + domain + "\r\n\r\n"));
        for (const std::string& line : testing::service_report_lines())
            appends.push_back(line);
        appends.push_back(gbk(" =====   报告完毕  =====\r\n\r\n"));
    }
    appends.push_back(gbk(" =====   打完收工  =====\r\n\r\n"));
    return appends;
}

// merge leaves a key that is already present untouched, so when two domains give the same target,
// the first domain's page is served.
std::map<std::string, std::string> pages_for(const std::vector<std::string>& domains) {
    std::map<std::string, std::string> pages;
    for (const std::string& domain : domains)
        pages.merge(testing::service_pages(domain));
    return pages;
}

// On error the non-throwing overload returns file_time_type::min(), so a missing file compares
// unequal to any real time.
fs::file_time_type modification_time(const std::string& path) {
    std::error_code ignored;
    return fs::last_write_time(path, ignored);
}

// Members are destroyed in reverse order: program first, then the loopback server, the
// installation and finally the desktop, so the program ends before the services and the display it
// uses.
struct ProgramOnDesktop : ::testing::Test {
    DesktopSession desktop;
    InstalledProgram installed{ZERLITH_PROGRAM};
    std::unique_ptr<testing::LoopbackHttpServer> services;
    std::unique_ptr<RunningProgram> program;

    // A desktop that failed to start stops the test here, and the reason is shown.
    void SetUp() override { ASSERT_TRUE(desktop.ready()) << desktop.failure(); }

    // Output is printed only for failing tests that got far enough to start the program.
    void TearDown() override {
        if (HasFailure() && program)
            std::cerr << "zerlith wrote:\n" << program->output() << "\n" << desktop.logs();
    }

    // Starts the program from the folder, answered by `handler`, and waits for its window.
    void start_answered_by(const std::string& folder, testing::Handler handler,
                           const std::vector<std::string>& arguments = {}) {
        // Each start replaces any earlier server; the handler is moved into it.
        services = std::make_unique<testing::LoopbackHttpServer>(std::move(handler));
        program = std::make_unique<RunningProgram>(desktop, installed, services->base_url(), folder,
                                                   arguments);
        // A fatal assertion here returns only from this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(program->wait_for_window());
    }
    void start_from(const std::string& folder, const std::vector<std::string>& domains) {
        // Each route answers one exact target with its page; an empty domain list serves no pages.
        start_answered_by(folder, testing::exact_routes(pages_for(domains)));
    }

    // Double-clicks 多行域名编辑框, which copies its text, and dismisses the message box that
    // says so.
    void copy_the_domain_list() {
        // The copy is started by the double-click itself; no key is sent for it.
        ASSERT_TRUE(program->double_click(kDomainListBox));
        std::string message_box;
        // The lambda stores the window it found, so the same id is used to dismiss the message
        // box.
        ASSERT_TRUE(eventually(
            [&] { return !(message_box = program->find_window_titled(kCopyMessageTitle)).empty(); },
            seconds(60)))
            << "no message box after the double-click";
        ASSERT_TRUE(program->press_keys_in(message_box, "Return"));
        // Waiting until the box is gone means later steps act on the main window and not on the
        // dialog.
        ASSERT_TRUE(eventually(
            [&] { return program->find_window_titled(kCopyMessageTitle).empty(); }, seconds(60)));
    }

    // Closes through the window manager and waits for the end of the process.
    void close_and_expect_clean_exit(std::chrono::milliseconds at_most = kExitDeadline) {
        // Timing starts before the close request, so exit_ms includes the time the window manager
        // takes to deliver it.
        const auto closing_at = std::chrono::steady_clock::now();
        ASSERT_TRUE(program->close_through_window_manager());
        // An empty status means the process was still running when at_most ran out.
        const std::optional<ExitStatus> status = program->wait_for_exit(at_most);
        const auto took =
            std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - closing_at);
        // The duration is recorded even when the assertions below fail.
        RecordProperty("exit_ms", std::to_string(took.count()));
        ASSERT_TRUE(status) << "the program still ran " << took.count()
                            << " ms after its window was closed\n"
                            << program->diagnosis();
        // Ending through a signal or with a nonzero code both count as an unclean exit.
        EXPECT_TRUE(status->exited && status->code == 0)
            << status->describe() << " after " << took.count() << " ms";
    }
};

TEST_F(ProgramOnDesktop, ThePrButtonWritesOneSingleRunBlockToPrTxt) {
    ASSERT_NO_FATAL_FAILURE(start_from(installed.app_folder(), {"a.com"}));
    // ctrl+a selects whatever the box already holds, so the typed text replaces it.
    ASSERT_TRUE(program->click(kDomainBox));
    ASSERT_TRUE(program->press_keys("ctrl+a"));
    ASSERT_TRUE(program->type("a.com"));
    ASSERT_TRUE(program->click(kPrButton));

    EXPECT_TRUE(file_becomes(installed.data_file("pr.txt"), joined(single_run_appends("a.com"))));
    // Nine requests for the one domain; the batch test below expects 27 for three domains, nine
    // each.
    EXPECT_EQ(services->requests().size(), 9u);
}

TEST_F(ProgramOnDesktop, TypingIntoTheDomainListRewritesUrlTxt) {
    ASSERT_NO_FATAL_FAILURE(start_from(installed.app_folder(), {}));
    ASSERT_TRUE(program->click(kDomainListBox));
    ASSERT_TRUE(program->type("a.com"));
    // Return inside the list box becomes the CRLF between lines; with no Return after b.net, the
    // file has no line break at the end.
    ASSERT_TRUE(program->press_keys("Return"));
    ASSERT_TRUE(program->type("b.net"));

    EXPECT_TRUE(file_becomes(installed.data_file("url.txt"), "a.com\r\nb.net"));
}

TEST_F(ProgramOnDesktop, StartedFromAnotherFolderItKeepsToTheDataBesideTheProgram) {
    const std::string list = installed.data_file("url.txt");
    // The file is GBK-encoded and ends with a line break, which the program must keep as it is.
    const std::string before = gbk("a.com\r\n例子.net\r\n");
    write_file(list, before);
    // Well in the past, so a rewrite at start-up shows even on a coarse clock.
    const auto written = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(list, written);

    ASSERT_NO_FATAL_FAILURE(start_from(installed.elsewhere_folder(), {}));
    // Reading a file and rewriting it unchanged would pass this check, so the time check below is
    // what catches a rewrite.
    EXPECT_EQ(read_file(list), before);
    EXPECT_EQ(modification_time(list), written) << "url.txt was rewritten at start-up";

    ASSERT_TRUE(program->click(kDomainListBox));
    ASSERT_TRUE(program->press_keys("ctrl+End"));
    ASSERT_TRUE(program->type("x"));
    EXPECT_TRUE(file_becomes(list, before + "x"));
    // The folder the program was started from must stay empty both while it runs and after it
    // ends.
    EXPECT_EQ(testing::names_in(installed.elsewhere_folder()), std::vector<std::string>{});

    ASSERT_NO_FATAL_FAILURE(close_and_expect_clean_exit());
    EXPECT_EQ(testing::names_in(installed.elsewhere_folder()), std::vector<std::string>{});
}

TEST_F(ProgramOnDesktop, ClosingEndsTheProgramOpensTheExitPageAndKeepsTheData) {
    // Data files of every kind the program keeps, written beforehand to check that closing leaves
    // their bytes as they were.
    const std::map<std::string, std::string> files = {
        {"url.txt", gbk("a.com\r\nb.net")},
        {"pr.txt", joined(single_run_appends("old.com"))},
        {"pr2.txt", joined(batch_run_appends({"old.com"}))},
        {"kavrin.txt", "3000"},
    };
    for (const auto& [name, bytes] : files)
        write_file(installed.data_file(name), bytes);

    ASSERT_NO_FATAL_FAILURE(start_from(installed.app_folder(), {}));
    // Nothing is opened at start-up; the only call expected is the one that comes with closing.
    EXPECT_EQ(installed.opened_pages(), "");
    ASSERT_NO_FATAL_FAILURE(close_and_expect_clean_exit());

    const std::string expected_calls = std::string(kExitPage) + "\n";
    // The page can be opened after the process has ended, so the log is polled for a while instead
    // of read once.
    EXPECT_TRUE(eventually([&] { return installed.opened_pages() == expected_calls; }, seconds(30)))
        << "the web page opener was called with:\n"
        << installed.opened_pages();
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(read_file(installed.data_file(name)), bytes) << name;
}

TEST_F(ProgramOnDesktop, TheBatchButtonReportsEveryListedDomainIntoPr2Txt) {
    const std::vector<std::string> domains = {"a.com", "b.net", "c.org"};
    write_file(installed.data_file("url.txt"), "a.com\r\nb.net\r\nc.org");
    ASSERT_NO_FATAL_FAILURE(start_from(installed.elsewhere_folder(), domains));
    ASSERT_TRUE(program->click(kBatchButton));

    EXPECT_TRUE(file_becomes(installed.data_file("pr2.txt"), joined(batch_run_appends(domains))));
    // Three domains at nine requests each.
    EXPECT_EQ(services->requests().size(), 27u);
}

TEST_F(ProgramOnDesktop, ClosingDuringABatchRunEndsPromptlyWithWholeAppendsWritten) {
    const std::vector<std::string> domains = {"a.com", "b.net", "c.org"};
    write_file(installed.data_file("url.txt"), "a.com\r\nb.net\r\nc.org");
    // b.net's first lookup gets no answer for as long as the program lives.
    const std::string held_target = "http://pr.links.cn/tool/pr/index.php?website=b.net";
    // The handler runs on the server's side and may be copied, so the flag is shared through a
    // pointer and is atomic.
    auto held = std::make_shared<std::atomic<bool>>(false);
    auto answer = testing::exact_routes(pages_for(domains));
    ASSERT_NO_FATAL_FAILURE(start_answered_by(
        installed.app_folder(),
        [held, held_target, answer](const testing::ReceivedRequest& r, testing::Connection& c) {
            if (r.target != held_target)
                return answer(r, c);
            held->store(true);
            // The connection stays open with no answer, so the run is still waiting on this lookup
            // when the window is closed.
            c.hold(std::chrono::minutes(5));
        }));
    ASSERT_TRUE(program->click(kBatchButton));

    // Everything before the held lookup has been appended and saved.
    const std::vector<std::string> appends = batch_run_appends(domains);
    // The first 12 pieces are taken to be exactly what is written before b.net's first lookup.
    const std::vector<std::string> before_hold(appends.begin(), appends.begin() + 12);
    const std::string report = installed.data_file("pr2.txt");
    ASSERT_TRUE(file_becomes(report, joined(before_hold)));
    // Waiting for the held request makes sure the close falls while the lookup is in flight.
    ASSERT_TRUE(eventually([&] { return held->load(); }, seconds(60)));

    ASSERT_NO_FATAL_FAILURE(close_and_expect_clean_exit());
    const std::optional<std::string> after = read_file(report);
    ASSERT_TRUE(after);
    // Checked first so that a torn append gets its own message, separate from the exact comparison
    // below.
    EXPECT_TRUE(is_whole_pieces_prefix(*after, appends))
        << "pr2.txt holds no whole appends: " << describe_difference(after, joined(appends));
    // Nothing after the held lookup may be appended once the program has been closed.
    EXPECT_EQ(after, joined(before_hold));
}

TEST_F(ProgramOnDesktop, TheFramedWindowIsTheProgramsOuterSize) {
    ASSERT_NO_FATAL_FAILURE(start_from(installed.app_folder(), {}));
    const std::optional<WindowPlace> place = program->place();
    ASSERT_TRUE(place);
    // A window outside any frame would mean the manager did not manage it, so the frame sizes
    // below would be meaningless.
    EXPECT_TRUE(place->reparented) << "the window found is not inside a frame of the manager";
    // The outer size includes the frame, so a different frame theme changes the client size the
    // program must have.
    EXPECT_EQ(place->outer_width(), 555) << "client " << place->width << " + frame "
                                         << place->frame_left << " + " << place->frame_right;
    EXPECT_EQ(place->outer_height(), 450) << "client " << place->height << " + frame "
                                          << place->frame_top << " + " << place->frame_bottom;
}

TEST_F(ProgramOnDesktop, StartedWithQtsOwnOptionsItKeepsItsTitlePlaceAndClass) {
    // The options of every Qt program, and those that Qt takes from X11 programs of old.
    ASSERT_NO_FATAL_FAILURE(
        start_answered_by(installed.app_folder(), testing::exact_routes({}),
                          {"-qwindowtitle", "Hijacked", "-qwindowgeometry", "300x200+7+9", "-title",
                           "Hijacked", "-geometry", "300x200+7+9", "-name", "hijacked"}));
    // It was found by its own title, so it kept it.
    const std::optional<WindowPlace> place = program->place();
    ASSERT_TRUE(place);
    EXPECT_EQ(place->outer_width(), 555);
    EXPECT_EQ(place->outer_height(), 450);
    // The outer window must be centred: for the 555-wide window, (1024 - 555) / 2 = 234 with
    // integer division; for the height, (768 - 450) / 2 = 159.
    EXPECT_EQ(place->x - place->frame_left, (kScreenWidth - place->outer_width()) / 2);
    EXPECT_EQ(place->y - place->frame_top, (kScreenHeight - place->outer_height()) / 2);
    // Both WM_CLASS strings must stay "zerlith" even though "-name" asks for another.
    const ToolResult window_class = desktop.x_tool({"xprop", "-id", program->window(), "WM_CLASS"});
    EXPECT_NE(window_class.output.find("= \"zerlith\", \"zerlith\""), std::string::npos)
        << window_class.output;
}

TEST_F(ProgramOnDesktop, TheCopiedTextOutlivesTheProgramWithAClipboardManager) {
    ClipboardManager manager(desktop);
    // Without a running clipboard manager the test would have no meaning, so it stops here.
    ASSERT_TRUE(manager.ready()) << manager.failure();
    write_file(installed.data_file("url.txt"), gbk("甲.com\r\n乙.cn\r\nc.org"));
    // The clipboard must hold the text as UTF-8 even though url.txt is stored in GBK.
    const std::string copied = "甲.com\r\n乙.cn\r\nc.org";
    // Every lookup waits for as long as the program lives, so a run is still going at the
    // close and is not waited for.
    auto fetches = std::make_shared<std::atomic<int>>(0);
    ASSERT_NO_FATAL_FAILURE(start_answered_by(
        installed.app_folder(), [fetches](const testing::ReceivedRequest&, testing::Connection& c) {
            // Counts requests so the test knows a run has begun before it copies.
            ++*fetches;
            c.hold(std::chrono::minutes(5));
        }));
    ASSERT_TRUE(program->click(kPrButton));
    // At least one lookup must have reached the server, so a run is in progress during the copy
    // and the close.
    ASSERT_TRUE(eventually([&] { return fetches->load() > 0; }, seconds(60)));

    ASSERT_NO_FATAL_FAILURE(copy_the_domain_list());
    // Checked while the program still owns the selection; the check after exit then depends on the
    // manager alone.
    EXPECT_EQ(clipboard_text(desktop), copied) << "the copy itself did not take place";

    ASSERT_NO_FATAL_FAILURE(close_and_expect_clean_exit());
    EXPECT_EQ(clipboard_text(desktop), copied);
}

TEST_F(ProgramOnDesktop, AClipboardManagerThatNeverAnswersDelaysTheEndOnlyForAWhile) {
    // This manager takes part but never answers, so the program's handover of the clipboard at
    // exit cannot complete.
    SilentClipboardManager manager(desktop);
    ASSERT_TRUE(manager.ready());
    write_file(installed.data_file("url.txt"), "a.com");
    ASSERT_NO_FATAL_FAILURE(start_from(installed.app_folder(), {}));
    ASSERT_NO_FATAL_FAILURE(copy_the_domain_list());

    // A hang shows as a failure here; how long the end took is recorded, never judged.
    ASSERT_NO_FATAL_FAILURE(close_and_expect_clean_exit(seconds(60)));
}

}  // namespace
}  // namespace zerlith::e2e
