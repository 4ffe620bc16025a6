// The real window under load: four batch runs over the saved list and four streams of
// single-domain presses, all at once and without a pause, every service answered on
// loopback. Every line must arrive whole, each run's lines in their order, nothing lost or
// twice, in the boxes and in the data files alike; and the memory the program holds may grow
// with its histories and not otherwise.
//
// ZERLITH_LOAD_DOMAINS sets how many domains each run goes over (200 by default, fewer
// under the sanitizers).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"
#include "shell/qt/gbk_edit_box.h"
#include "shell/qt/main_window.h"
#include "shell/qt/message_box.h"
#include "shell/qt/ui_thread.h"
#include "shell/view/view_operations.h"
#include "support/child_process.h"
#include "support/environment.h"
#include "support/gbk.h"
#include "support/interleaving.h"
#include "support/numbered_services.h"
#include "support/persisted_for_runs.h"
#include "support/report_blocks.h"
#include "support/started_window.h"
#include "support/temp_folder.h"

namespace zerlith {
namespace {

using testing::fresh_persisted_state;
using testing::PersistedForRuns;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testing::gbk;
using testing::numbered_domain;
using testing::read_file;
using testing::write_file;

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
constexpr long kDefaultDomains = 40;
#else
constexpr bool kSanitized = false;
constexpr long kDefaultDomains = 200;
#endif

constexpr int kRuns = 4;
constexpr auto kHangLimit = 480s;

long domains_per_run() {
    const char* set = std::getenv("ZERLITH_LOAD_DOMAINS");
    const long domains = set != nullptr ? std::atol(set) : kDefaultDomains;
    return std::max(1L, domains);
}

// Batch runs go over d1000001.com...; the single presses of stream s over d<s+2>000001.com...
long batch_number(long position) {
    return 1000000 + position;
}
long single_number(int stream, long position) {
    return (stream + 2) * 1000000L + position;
}

const std::string kRunFooter = testing::run_footer();

std::vector<std::string> report_lines(long number) {
    return testing::numbered_report_lines(number);
}

std::string single_header(long number) {
    return gbk(" 全面分析 ") + numbered_domain(number) + "\r\n\r\n";
}

std::vector<std::string> batch_run_pieces(long domains) {
    std::vector<std::string> pieces;
    for (long position = 1; position <= domains; ++position) {
        const long number = batch_number(position);
        testing::append(pieces,
                        testing::batch_block(numbered_domain(number), report_lines(number)));
    }
    pieces.push_back(kRunFooter);
    return pieces;
}

std::vector<std::string> single_run_pieces(long number) {
    return testing::single_run_block(numbered_domain(number), report_lines(number));
}

std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t total_pages = 0;
    std::size_t resident_pages = 0;
    statm >> total_pages >> resident_pages;
    return resident_pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

double mib(std::size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// The services in a process of their own: what the test process holds is the program's.
struct NumberedServices {
    testing::TempFolder folder;
    testing::ChildProcess process{{.program = ZERLITH_NUMBERED_SERVICES,
                                   .arguments = {},
                                   .environment = {},
                                   .environment_alone = false,
                                   .working_directory = {},
                                   .output_file = {},
                                   .error_file = folder / "services-stderr.txt",
                                   .pass_fd = -1}};
    std::string base_url = process.read_line(60s).value_or("");
};

struct Sample {
    Clock::time_point at;
    std::size_t resident;
    std::size_t history;  // bytes in both report boxes
};

struct Load : testing::ProxyFreeTest {
    const long domains = domains_per_run();
    testing::TempFolder folder;
    std::string data = folder / "data";
    std::string list = [this] {
        std::string text;
        for (long position = 1; position <= domains; ++position)
            text += numbered_domain(batch_number(position)) + "\r\n";
        return text;
    }();
    NumberedServices services;
    UiThread ui;
    PersistedForRuns& persisted = fresh_persisted_state();
    std::optional<MainWindow> window;
    std::atomic<int> message_boxes{0};

    void SetUp() override {
        testing::ProxyFreeTest::SetUp();
        ASSERT_FALSE(services.base_url.empty()) << "the services did not start";
        testing::use_http_proxy(services.base_url);
        std::filesystem::create_directory(data);
        write_file(data + "/url.txt", list);
        set_message_box_hook([this](const MessageBoxRequest&) {
            ++message_boxes;
            return 0;
        });
        testing::start_as_the_program_does(window, ui, persisted.state, folder.path().string())
            .show();
    }
    ~Load() override { ui.close(); }
    void TearDown() override {
        set_message_box_hook({});
        testing::ProxyFreeTest::TearDown();
    }

    GbkEditBox& box(const char* name) {
        return *window->findChild<GbkEditBox*>(QString::fromUtf8(name));
    }
    void press(const char* button) {
        QTest::mouseClick(window->findChild<QPushButton*>(QString::fromUtf8(button)),
                          Qt::LeftButton);
    }
};

// Four streams of presses of pr按钮. A run reads 域名编辑框 on its worker, so the next
// domain goes in only once the run before has read its own (its header is in the box); a
// stream presses again as soon as its run has appended its last report line.
class SinglePressStreams {
  public:
    SinglePressStreams(Load& load, long domains) : load_(load), domains_(domains) {}

    // One append to pr编辑框, seen inside it.
    void appended(const std::string& piece) {
        if (piece == awaited_header_)
            awaited_header_.clear();
        for (Stream& stream : streams_)
            if (stream.running && piece == stream.last_line)
                stream.running = false;
        if (piece == kRunFooter)
            ++footers_;
    }

    // Presses for every stream that can go on; called from the event loop, never inside an
    // append.
    void press_what_can_go() {
        for (int index = 0; index < kRuns; ++index) {
            Stream& stream = streams_[static_cast<std::size_t>(index)];
            if (!awaited_header_.empty())
                return;
            if (stream.running || stream.pressed == domains_)
                continue;
            const long number = single_number(index, ++stream.pressed);
            stream.running = true;
            stream.last_line = report_lines(number).back();
            awaited_header_ = single_header(number);
            load_.window->view().set_control_text(Control::域名编辑框, numbered_domain(number));
            load_.press("pr按钮");
        }
    }

    bool all_ended() const { return footers_ == static_cast<long>(kRuns) * domains_; }

  private:
    struct Stream {
        long pressed = 0;
        bool running = false;
        std::string last_line;
    };
    Load& load_;
    long domains_;
    std::array<Stream, kRuns> streams_{};
    std::string awaited_header_;
    long footers_ = 0;
};

TEST_F(Load, FourBatchRunsAndFourStreamsOfSinglePressesKeepEveryLine) {
    GbkEditBox& batch_box = box("多行编辑框");
    GbkEditBox& single_box = box("pr编辑框");
    ASSERT_TRUE(batch_box.text().empty());
    ASSERT_TRUE(single_box.text().empty());

    SinglePressStreams singles(*this, domains);
    QEventLoop loop;
    auto press_later = [&] {
        QMetaObject::invokeMethod(
            &loop, [&] { singles.press_what_can_go(); }, Qt::QueuedConnection);
    };
    std::vector<Sample> samples;
    auto sample = [&] {
        samples.push_back(
            {Clock::now(), resident_bytes(), batch_box.text().size() + single_box.text().size()});
    };
    // Sampled every so many appends as well as by the timer, which comes seldom while the
    // user-interface thread is this busy.
    int appends = 0;
    auto sample_now_and_then = [&] {
        if (++appends % 64 == 0)
            sample();
    };
    std::size_t single_seen = 0;
    std::size_t batch_seen = 0;
    int batch_footers = 0;
    auto check_end = [&] {
        if (batch_footers == kRuns && singles.all_ended())
            loop.quit();
    };
    QObject::connect(&*window, &MainWindow::prBoxChanged, &loop, [&] {
        singles.appended(single_box.text().substr(single_seen));
        single_seen = single_box.text().size();
        press_later();
        sample_now_and_then();
        check_end();
    });
    QObject::connect(&*window, &MainWindow::batchReportBoxChanged, &loop, [&] {
        const std::string_view piece = std::string_view(batch_box.text()).substr(batch_seen);
        if (piece == kRunFooter)
            ++batch_footers;
        batch_seen = batch_box.text().size();
        sample_now_and_then();
        check_end();
    });

    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &loop, sample);
    QTimer::singleShot(kHangLimit, &loop, [&] { loop.quit(); });

    sample();
    const auto started = Clock::now();
    for (int run = 0; run < kRuns; ++run)
        press("多行按钮");
    press_later();
    sampler.start(50);
    loop.exec();
    sampler.stop();
    sample();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    ASSERT_EQ(batch_footers, kRuns) << "the batch runs did not end within the limit";
    ASSERT_TRUE(singles.all_ended()) << "the single runs did not end within the limit";

    const long total = 2L * kRuns * domains;
    std::cout << total << " domains (" << kRuns << " batch runs and " << kRuns
              << " press streams of " << domains << ") in " << seconds
              << " s: " << static_cast<double>(total) / seconds << " domains/s\n";

    // The boxes: every run's pieces, whole and in order, nothing else.
    const std::vector<std::string> batch_pieces = batch_run_pieces(domains);
    const std::vector<const std::vector<std::string>*> batch_runs(kRuns, &batch_pieces);
    EXPECT_EQ(testing::interleaving_problem(batch_box.text(), batch_runs), "");
    std::vector<std::vector<std::string>> single_pieces;
    for (int stream = 0; stream < kRuns; ++stream)
        for (long position = 1; position <= domains; ++position)
            single_pieces.push_back(single_run_pieces(single_number(stream, position)));
    std::vector<const std::vector<std::string>*> single_runs;
    for (const auto& pieces : single_pieces)
        single_runs.push_back(&pieces);
    EXPECT_EQ(testing::interleaving_problem(single_box.text(), single_runs), "");
    EXPECT_EQ(message_boxes, 0);

    // The files: each box's whole text, byte for byte; the list as written.
    EXPECT_TRUE(read_file(data + "/pr2.txt") == batch_box.text()) << "pr2.txt differs";
    EXPECT_TRUE(read_file(data + "/pr.txt") == single_box.text()) << "pr.txt differs";
    EXPECT_EQ(read_file(data + "/url.txt"), list);

    // Memory: from the middle of the load on, the process may grow by what its histories
    // grew (held once in the boxes, with their line index) and some allocator slack, never
    // with the number of domains run. The first half warms up thread stacks, arenas and the
    // fetch state.
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    const auto middle = std::find_if(samples.begin(), samples.end(), [&](const Sample& s) {
        return s.history >= last.history / 2;
    });
    const std::size_t peak =
        std::max_element(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) {
            return a.resident < b.resident;
        })->resident;
    const std::size_t second_half_growth =
        last.resident > middle->resident ? last.resident - middle->resident : 0;
    const std::size_t second_half_history = last.history - middle->history;
    std::cout << "resident memory: " << mib(first.resident) << " MiB before, "
              << mib(middle->resident) << " MiB at half the history, " << mib(last.resident)
              << " MiB after, " << mib(peak) << " MiB at most; histories " << mib(last.history)
              << " MiB (" << last.history << " bytes), " << samples.size() << " samples\n";
    std::cout << "second half: memory grew " << mib(second_half_growth) << " MiB while the "
              << "histories grew " << mib(second_half_history) << " MiB\n";
    if (!kSanitized) {
        EXPECT_LE(second_half_growth, 8 * second_half_history + (32u << 20))
            << "memory grows with the domains run, not with the histories";
        EXPECT_LE(last.resident - std::min(last.resident, first.resident),
                  8 * last.history + (96u << 20));
    }
}

}  // namespace
}  // namespace zerlith
