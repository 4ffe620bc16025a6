// Batch runs through the real window and its data files, every service answered by a
// loopback server.
#include "runs/batch_run.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lookups/lookup_table.h"
#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"
#include "shell/qt/main_window.h"
#include "shell/qt/message_box.h"
#include "shell/qt/ui_thread.h"
#include "shell/view/view_operations.h"
#include "support/environment.h"
#include "support/gbk.h"
#include "support/interleaving.h"
#include "support/loopback_http_server.h"
#include "support/persisted_for_runs.h"
#include "support/report_blocks.h"
#include "support/service_pages.h"
#include "support/started_window.h"
#include "support/temp_folder.h"

namespace zerlith {
namespace {

using testing::fresh_persisted_state;
using testing::PersistedForRuns;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::append;
using testing::batch_block;
using testing::gbk;
using testing::joined;
using testing::read_file;
using testing::single_run_block;
using testing::write_file;

// Upper bound for every wait on a run's footers. qWaitFor returns as soon as its test holds, so a
// run that ends sooner costs no more than its own time.
constexpr int kRunMs = 120000;

// Tests count how many times this footer appears in the report box to tell how many runs have
// ended.
const std::string kRunFooter = testing::run_footer();

// Status text once the line at `position` is done. The GBK words surround ASCII digits, so
// position 2 gives GBK "第 ", then "2", then GBK " 行查询完成 ".
std::string progress(int position) {
    return gbk("第 ") + std::to_string(position) + gbk(" 行查询完成 ");
}

// Counts matches that do not overlap: each search starts again at the end of the match before it.
std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

// What a run shows, in the order the user-interface thread carried it out.
struct Seen {
    enum Kind { Append, Status, Rejection };
    Kind kind;
    std::string text;  // the box's whole text after an append, the status, the message
    // Taken under the lock in record, so entries in `seen` are in the order of their times; the
    // pause test measures from these.
    Clock::time_point at;
};

// A temporary data folder that the window reads its files from, and a loopback server that answers
// the pages of three domains and is set as the HTTP proxy. It records every append, status change
// and message box as a Seen entry. The hook and signal handlers add entries while the test thread
// reads them, so `mutex` guards `seen`.
struct BatchRun : testing::ProxyFreeTest {
    testing::TempFolder folder;
    std::string data = folder / "data";
    std::string url = data + "/url.txt";
    std::string pr = data + "/pr.txt";
    std::string pr2 = data + "/pr2.txt";
    std::string delay = data + "/kavrin.txt";
    // URL-to-page map for the three domains. exact_routes answers each page only at its exact
    // target.
    std::map<std::string, std::string> pages = [] {
        std::map<std::string, std::string> all;
        for (const char* d : {"a.com", "b.net", "c.org"})
            all.merge(testing::service_pages(d));
        return all;
    }();
    testing::LoopbackHttpServer services{testing::exact_routes(pages)};
    UiThread ui;
    PersistedForRuns& persisted = fresh_persisted_state();
    DataFileState& state = persisted.state;
    std::optional<MainWindow> window;
    std::mutex mutex;
    std::vector<Seen> seen;

    // A message box is recorded as "title|text" and answered with 0, so no box waits for a user
    // during a run.
    void SetUp() override {
        testing::ProxyFreeTest::SetUp();
        testing::use_http_proxy(services.base_url());
        std::filesystem::create_directory(data);
        set_message_box_hook([this](const MessageBoxRequest& request) {
            record(Seen::Rejection, request.title + "|" + request.text);
            return 0;
        });
    }
    // Closes the user-interface thread in the destructor body, which runs before any member, the
    // window included, is destroyed.
    ~BatchRun() override { ui.close(); }
    void TearDown() override {
        set_message_box_hook({});
        testing::ProxyFreeTest::TearDown();
    }

    void record(Seen::Kind kind, const std::string& text) {
        const std::lock_guard lock(mutex);
        seen.push_back({kind, text, Clock::now()});
    }
    // Returns a copy, so callers can go through it without holding the lock.
    std::vector<Seen> all_seen() {
        const std::lock_guard lock(mutex);
        return seen;
    }
    std::vector<std::string> seen_of(Seen::Kind kind) {
        std::vector<std::string> texts;
        for (const Seen& s : all_seen())
            if (s.kind == kind)
                texts.push_back(s.text);
        return texts;
    }

    // The signals are connected only after the window has started, so status text set while it
    // starts is not recorded; tests read it separately as status_before.
    void start() {
        testing::start_as_the_program_does(window, ui, state, folder.path().string());
        QObject::connect(&*window, &MainWindow::batchReportBoxChanged,
                         [this] { record(Seen::Append, report()); });
        QObject::connect(window->findChild<QLineEdit*>(QStringLiteral("状态框")),
                         &QLineEdit::textChanged,
                         [this] { record(Seen::Status, text_of(Control::状态框)); });
        window->show();
    }
    Text text_of(Control control) { return window->view().read_control_text(control); }
    Text report() { return text_of(Control::多行编辑框); }
    void press(const char* button) {
        QTest::mouseClick(window->findChild<QPushButton*>(QString::fromUtf8(button)),
                          Qt::LeftButton);
    }
    // Processes events until the report box holds exactly `count` run footers; false after kRunMs.
    bool runs_ended(std::size_t count) {
        return QTest::qWaitFor([&] { return count_of(report(), kRunFooter) == count; }, kRunMs);
    }
};

// `lines` is the number of lines the run reads, rejected ones included, and each line gets one
// progress text. A final line end adds no line, but an empty line after it does:
// "a.com\r\nb.net\r\n\r\n" gives 3 lines, 2 accepted and 1 rejected.
struct ListCase {
    const char* what;
    const char* list;  // the domain list file's bytes; nullptr: no file
    std::vector<std::string> accepted;
    int rejected;
    int lines;
};

// Lets gtest name each parameter by `what` in its output.
void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.what;
}

const ListCase kListCases[] = {
    {"no list file", nullptr, {}, 0, 0},
    {"an empty list file", "", {}, 0, 0},
    {"two lines", "a.com\r\nb.net", {"a.com", "b.net"}, 0, 2},
    {"two lines and a line end", "a.com\r\nb.net\r\n", {"a.com", "b.net"}, 0, 2},
    {"two lines and an empty one", "a.com\r\nb.net\r\n\r\n", {"a.com", "b.net"}, 1, 3},
    {"an empty line between", "a.com\r\n\r\nb.net", {"a.com", "b.net"}, 1, 3},
    {"a line too short", "abc\r\nc.org", {"c.org"}, 1, 2},
};

class BatchRunOverAList : public BatchRun, public ::testing::WithParamInterface<ListCase> {};

TEST_P(BatchRunOverAList, GivesABlockPerGoodLineAMessagePerBadOneAndTheProgressOfEach) {
    const ListCase& c = GetParam();
    if (c.list != nullptr)
        write_file(url, c.list);
    start();
    // Read before the run, so a list with no lines is checked to leave the status as it was.
    const Text status_before = text_of(Control::状态框);
    press("多行按钮");
    ASSERT_TRUE(runs_ended(1));

    std::vector<std::string> expected;
    for (const std::string& d : c.accepted)
        append(expected, batch_block(d));
    expected.push_back(kRunFooter);
    EXPECT_EQ(report(), joined(expected));
    // The run also appends its report to pr2, so the file must hold exactly the box's bytes.
    EXPECT_EQ(read_file(pr2), report());

    // Every append was the next piece, whole, and was in the file when the run went on.
    const std::vector<std::string> appended = seen_of(Seen::Append);
    // batch_block gives a block as several pieces, and each piece, like the footer, must arrive as
    // an append of its own.
    ASSERT_EQ(appended.size(), expected.size());
    std::string so_far;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        so_far += expected[i];
        EXPECT_EQ(appended[i], so_far) << "append " << i;
    }

    std::vector<std::string> progress_texts;
    for (int line = 1; line <= c.lines; ++line)
        progress_texts.push_back(progress(line));
    EXPECT_EQ(seen_of(Seen::Status), progress_texts);
    // With no lines, no progress text is written and the status keeps its earlier text.
    EXPECT_EQ(text_of(Control::状态框), c.lines == 0 ? status_before : progress(c.lines));
    EXPECT_EQ(seen_of(Seen::Rejection),
              std::vector<std::string>(static_cast<std::size_t>(c.rejected),
                                       gbk("域名不对") + "|" + gbk("你输入的域名不对")));
    // The run closed the list file when it ended: the box saves again.
    window->view().set_control_text(Control::多行域名编辑框, "d.com");
    EXPECT_EQ(read_file(url), "d.com");
}

INSTANTIATE_TEST_SUITE_P(Lists, BatchRunOverAList, ::testing::ValuesIn(kListCases));

// Where each rejection falls: after the line before it and before its own progress text.
TEST_F(BatchRun, ARejectedLineIsHandledInItsPlace) {
    write_file(url, "a.com\r\n\r\nb.net");
    start();
    press("多行按钮");
    ASSERT_TRUE(runs_ended(1));
    // Appends in a row are folded into one, since a single line produces several appends.
    std::vector<Seen::Kind> kinds;
    for (const Seen& s : all_seen())
        if (s.kind != Seen::Append || kinds.empty() || kinds.back() != Seen::Append)
            kinds.push_back(s.kind);
    // For "a.com", an empty line and "b.net": a.com's appends, progress 1, the rejection, progress
    // 2, b.net's appends, progress 3, then the footer's append.
    EXPECT_EQ(kinds,
              (std::vector<Seen::Kind>{Seen::Append, Seen::Status, Seen::Rejection, Seen::Status,
                                       Seen::Append, Seen::Status, Seen::Append}));
}

// Each lookup's fallback line in report order, found by its GBK name; a name that is not in the
// table adds no line.
std::vector<std::string> fallback_lines() {
    std::vector<std::string> lines;
    for (const char* name : {"PR", "百度权重", "百度快照", "百度收录", "谷歌收录", "搜搜收录",
                             "雅虎外链", "百度外链", "谷歌外链"})
        for (const LookupDefinition& lookup : lookup_table())
            if (lookup.name == gbk(name))
                lines.push_back(lookup.fallback_line);
    return lines;
}

TEST_F(BatchRun, AListWithLineFeedsAloneIsOneLineThatNoServiceIsAskedFor) {
    write_file(url, "a.com\nb.net");
    start();
    press("多行按钮");
    ASSERT_TRUE(runs_ended(1));
    // "a.com\nb.net" is a single domain, and every lookup gives its fallback line.
    EXPECT_EQ(report(), joined(batch_block("a.com\nb.net", fallback_lines())) + kRunFooter);
    EXPECT_EQ(seen_of(Seen::Status), std::vector<std::string>{progress(1)});
    // A line feed cannot go into a request line: nothing was sent.
    EXPECT_EQ(services.connection_count(), 0u);
}

// "abc" is rejected yet still gets a progress text and a pause. With two lines there are two
// statuses, and each must be at least 300 ms before the next event, which for the last one is the
// footer's append.
TEST_F(BatchRun, PausesAreNeverShorterThanTheDelayAndFollowEveryLine) {
    write_file(url, "abc\r\na.com");
    write_file(delay, "300");
    start();
    press("多行按钮");
    ASSERT_TRUE(runs_ended(1));
    const std::vector<Seen> all = all_seen();
    int pauses = 0;
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        if (all[i].kind != Seen::Status)
            continue;
        ++pauses;
        EXPECT_GE(all[i + 1].at - all[i].at, milliseconds(300)) << "after " << all[i].text;
    }
    EXPECT_EQ(pauses, 2);
}

// The setting is given as hex bytes, so the file can hold exact bytes that source text cannot
// spell. `pauses` lists the pause asked for after each of the two lines.
struct DelayCase {
    const char* what;
    const char* setting;  // hex of the delay file; nullptr: no file
    std::vector<long> pauses;
};

void PrintTo(const DelayCase& c, std::ostream* out) {
    *out << c.what;
}

// No file, letters, a negative number and zero ask for no pause. A leading blank, trailing letters
// and full-width digits each give 2000 ms per line.
const DelayCase kDelayCases[] = {
    {"no delay file", nullptr, {}},
    {"letters", "61 62 63", {}},
    {"negative", "2d 35 30", {}},
    {"zero", "30", {}},
    {"a blank ahead", "20 32 30 30 30", {2000, 2000}},
    {"letters behind", "32 30 30 30 6d 73", {2000, 2000}},
    {"full-width digits", "a3 b2 a3 b0 a3 b0 a3 b0", {2000, 2000}},
};

class BatchRunDelay : public BatchRun, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(BatchRunDelay, IsReadAsMillisecondsForEveryPause) {
    if (GetParam().setting != nullptr)
        write_file(delay, testing::hex_bytes(GetParam().setting));
    write_file(url, "abc\r\nxyz");
    start();
    std::vector<long> asked;
    // batch_run is called directly on a thread of its own, with a pause callback that records the
    // length instead of waiting. Meanwhile this thread, inside qWaitFor, carries out the run's
    // view operations.
    std::thread run([&] {
        batch_run(window->view(), state,
                  [&](milliseconds pause) { asked.push_back(pause.count()); });
    });
    ASSERT_TRUE(runs_ended(1));
    run.join();
    EXPECT_EQ(asked, GetParam().pauses);
}

INSTANTIATE_TEST_SUITE_P(Settings, BatchRunDelay, ::testing::ValuesIn(kDelayCases));

// During the first pause the list box and the delay box change on the user-interface thread. The
// second pause then uses 7000, but the run still reports the list it read at the start, and the
// list file ends up holding the new text.
TEST_F(BatchRun, APickAppliesFromTheNextPauseAndTheListStaysAsRead) {
    write_file(url, "a.com\r\nb.net");
    write_file(delay, "3000");
    start();
    std::vector<long> asked;
    std::thread run([&] {
        batch_run(window->view(), state, [&](milliseconds pause) {
            if (asked.empty()) {
                // take_picked_delay reads the delay box, so it must run on the user-interface
                // thread after the box is set.
                ui.run([&] {
                    window->view().set_control_text(Control::多行域名编辑框, "c.org");
                    window->view().set_control_text(Control::延时组合框, "7000");
                    state.take_picked_delay(window->view());
                });
            }
            asked.push_back(pause.count());
        });
    });
    ASSERT_TRUE(runs_ended(1));
    run.join();
    EXPECT_EQ(asked, (std::vector<long>{3000, 7000}));
    EXPECT_EQ(report(), joined(batch_block("a.com")) + joined(batch_block("b.net")) + kRunFooter);
    EXPECT_EQ(read_file(url), "c.org");
}

// Two batch runs from 多行按钮 and two single runs from pr按钮 overlap. Each box must be an interleaving
// of its two runs' pieces, so no piece is split or reordered, and each file must equal its box.
TEST_F(BatchRun, TwoBatchRunsAndTwoSingleRunsAtOnceKeepEveryLineWholeAndInOrder) {
    write_file(url, "a.com\r\nb.net");
    start();
    window->view().set_control_text(Control::域名编辑框, "c.org");
    press("多行按钮");
    press("pr按钮");
    press("多行按钮");
    press("pr按钮");
    ASSERT_TRUE(runs_ended(2));
    // The single runs are over once pr编辑框 holds two footers.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return count_of(text_of(Control::pr编辑框), kRunFooter) == 2; }, kRunMs));

    std::vector<std::string> batch = batch_block("a.com");
    append(batch, batch_block("b.net"));
    batch.push_back(kRunFooter);
    EXPECT_TRUE(testing::is_interleaving(report(), batch, batch));
    EXPECT_TRUE(testing::is_interleaving(text_of(Control::pr编辑框), single_run_block("c.org"),
                                         single_run_block("c.org")));
    EXPECT_EQ(read_file(pr2), report());
    EXPECT_EQ(read_file(pr), text_of(Control::pr编辑框));
}

}  // namespace
}  // namespace zerlith
