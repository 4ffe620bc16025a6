// Hostile servers behind one of the nine lookups of a real run, in the real window with its
// data files: the other eight services answer normally, and the block still gets its header,
// nine lines and footer in order, the run goes on, memory stays bounded and no fetch is left
// hanging once the client's limits are past.
#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "lookups/lookup_procedure.h"
#include "lookups/lookup_table.h"
#include "runs/batch_run.h"
#include "runs/single_domain_run.h"
#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"
#include "shell/program/startup.h"
#include "shell/qt/main_window.h"
#include "shell/qt/persisted_state_wiring.h"
#include "shell/qt/ui_thread.h"
#include "support/environment.h"
#include "support/gbk.h"
#include "support/loopback_http_server.h"
#include "support/process_memory.h"
#include "support/service_pages.h"
#include "support/temp_folder.h"

namespace zerlith {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::Connection;
using testing::gbk;
using testing::http_response;
using testing::read_file;
using testing::ReceivedRequest;
using testing::write_file;

// Only a hang runs into this.
constexpr int kHangMs = 180000;

using Row = testing::LookupRow;
using enum testing::LookupRow;

std::size_t index_of(Row row) {
    return static_cast<std::size_t>(row);
}

FetchLimits limits_with(milliseconds idle, milliseconds total) {
    FetchLimits limits;
    limits.connect_timeout = 5s;
    limits.idle_timeout = idle;
    limits.total_timeout = total;
    return limits;
}

// What the hostile server does with one request; `page` is what the service would have
// answered. True once the connection has ended from the client's side, or the server broke
// it off itself.
using Behaviour =
    std::function<bool(const ReceivedRequest& request, const std::string& page, Connection& c)>;

std::string chunked_head() {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n";
}

std::string chunk(const std::string& bytes) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return size + bytes + "\r\n";
}

bool gigabyte_body(const ReceivedRequest&, const std::string& page, Connection& c) {
    constexpr std::size_t kAnnounced = std::size_t{1} << 30;
    if (!c.send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(kAnnounced) + "\r\n\r\n") ||
        !c.send(page))
        return true;
    const std::string filler(std::size_t{1} << 20, 'z');
    for (std::size_t sent = page.size(); sent < kAnnounced; sent += filler.size()) {
        if (!c.send(std::string_view(filler).substr(0, kAnnounced - sent)))
            return true;
    }
    return c.hold(60s);
}

bool byte_a_second_after_the_page(const ReceivedRequest&, const std::string& page, Connection& c) {
    // No Content-Length: the body would end only at the close, ten minutes on.
    c.send("HTTP/1.0 200 OK\r\n\r\n" + page);
    return !c.trickle(std::string(600, ' '), 1s);
}

bool endless_header_lines(const ReceivedRequest&, const std::string&, Connection& c) {
    if (!c.send("HTTP/1.0 200 OK\r\n"))
        return true;
    std::string lines;
    for (int i = 0; i < 64; ++i)
        lines += "X-Filler: " + std::string(1000, 'h') + "\r\n";
    for (std::size_t sent = 0; sent < std::size_t{1} << 30; sent += lines.size()) {
        if (!c.send(lines))
            return true;
    }
    return c.hold(60s);
}

bool redirect_to_itself(const ReceivedRequest& r, const std::string&, Connection& c) {
    c.send(http_response(302, "again", true, "Location: " + r.target + "\r\n"));
    return c.hold(60s);
}

bool bad_chunk_size_after_the_page(const ReceivedRequest&, const std::string& page, Connection& c) {
    c.send(chunked_head() + chunk(page) + "zz\r\nnot hex\r\n0\r\n\r\n");
    return c.hold(60s);
}

bool bad_chunk_size_first(const ReceivedRequest&, const std::string& page, Connection& c) {
    c.send(chunked_head() + "zz\r\n" + page + "\r\n0\r\n\r\n");
    return c.hold(60s);
}

bool chunk_longer_than_said(const ReceivedRequest&, const std::string& page, Connection& c) {
    c.send(chunked_head() + chunk(page) + "5\r\nfive and more\r\n0\r\n\r\n");
    return c.hold(60s);
}

bool no_last_chunk_then_close(const ReceivedRequest&, const std::string& page, Connection& c) {
    c.send(chunked_head() + chunk(page));
    return true;  // the server closes
}

bool random_bytes(const ReceivedRequest&, const std::string&, Connection& c) {
    std::mt19937 generator(2011);
    std::string bytes(4096, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xff);
    bytes[0] = '\x8f';  // not the start of "HTTP/", which a client would wait to see whole
    c.send(bytes);
    return c.hold(60s);
}

bool binary_blob(const ReceivedRequest&, const std::string&, Connection& c) {
    c.send("\x89PNG\r\n\x1a\n" + std::string(8192, '\0') + "IEND\xae\x42\x60\x82");
    return c.hold(60s);
}

bool body_without_status_line(const ReceivedRequest&, const std::string& page, Connection& c) {
    c.send(page);  // as an HTTP/0.9 server answers: the body, then the close
    return true;
}

bool reset_mid_body(const ReceivedRequest&, const std::string& page, Connection& c) {
    c.send("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + page + std::string(1000, ' '));
    c.reset();
    return true;
}

bool reset_after_the_head(const ReceivedRequest&, const std::string&, Connection& c) {
    c.send("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n");
    c.reset();
    return true;
}

bool never_answer(const ReceivedRequest&, const std::string&, Connection& c) {
    return c.hold(60s);
}

// What the hostile lookup's line is: the value its partial page holds, or its fallback.
enum class Line { FromThePartialPage, Fallback };

struct HostileCase {
    const char* what;
    Row row;
    Behaviour behaviour;
    Line line;
    FetchLimits limits = limits_with(5s, 60s);
    std::size_t hostile_requests = 1;  // of the hostile URL, following redirects
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.what;
}

const HostileCase kHostileCases[] = {
    {"a 1 GiB body", k百度收录, gigabyte_body, Line::FromThePartialPage},
    {"header lines without end", k雅虎外链, endless_header_lines, Line::Fallback},
    {"a byte a second, cut at the overall limit", k谷歌收录, byte_a_second_after_the_page,
     Line::FromThePartialPage, limits_with(5s, 3s)},
    // The first request and 30 redirects.
    {"a redirect loop", k百度快照, redirect_to_itself, Line::Fallback, limits_with(5s, 60s), 31},
    {"a bad chunk size after the first chunk", k搜搜收录, bad_chunk_size_after_the_page,
     Line::FromThePartialPage},
    {"a bad size for the first chunk", kPR, bad_chunk_size_first, Line::Fallback},
    {"a chunk longer than its size", k雅虎外链, chunk_longer_than_said, Line::FromThePartialPage},
    {"no last chunk, then the close", k百度外链, no_last_chunk_then_close,
     Line::FromThePartialPage},
    // A reply without a status line is a body, read until the server ends it or goes idle;
    // these two are no UTF-8 page.
    {"random bytes instead of HTTP", k百度权重, random_bytes, Line::Fallback, limits_with(1s, 60s)},
    {"a binary blob instead of HTTP", k谷歌外链, binary_blob, Line::Fallback, limits_with(1s, 60s)},
    {"a body without status line, as HTTP/0.9", k百度收录, body_without_status_line,
     Line::FromThePartialPage},
    {"a reset mid-body", k百度权重, reset_mid_body, Line::FromThePartialPage},
    {"a reset after the head", k谷歌外链, reset_after_the_head, Line::Fallback},
    {"no answer, left at the idle limit", kPR, never_answer, Line::Fallback, limits_with(1s, 60s)},
};

// Memory a fetch may take on top of what the process held: the cut body and the copies the
// lookup makes of it, with room for the sanitizers' own bookkeeping. A body kept whole would
// be 1 GiB.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kMemoryBound = std::size_t{640} << 20;
#else
constexpr std::size_t kMemoryBound = std::size_t{256} << 20;
#endif

std::string joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (const auto& piece : pieces)
        all += piece;
    return all;
}

struct HostileService : testing::ProxyFreeTest {
    testing::TempFolder folder;
    std::string data = folder / "data";
    DataFiles files;
    DataFileState state{files};
    UiThread ui;
    std::optional<MainWindow> window;

    std::map<std::string, std::string> pages = [] {
        auto all = testing::service_pages("a.com");
        all.merge(testing::service_pages("b.net"));
        return all;
    }();
    std::string hostile_url;
    Behaviour behaviour;
    std::optional<testing::LoopbackHttpServer> services;

    std::mutex mutex;
    std::condition_variable ended_changed;
    std::vector<bool> hostile_ended;  // one per hostile request, once its handler is done

    void SetUp() override {
        testing::ProxyFreeTest::SetUp();
        std::filesystem::create_directory(data);
    }
    ~HostileService() override { ui.close(); }

    // The server starts only now, so that its threads see the hostile URL and behaviour.
    void serve(Row row, const std::string& domain, Behaviour hostile) {
        hostile_url = lookup_url(lookup_table()[index_of(row)], domain);
        ASSERT_EQ(pages.count(hostile_url), 1u) << hostile_url;
        behaviour = std::move(hostile);
        services.emplace([this](const ReceivedRequest& r, Connection& c) {
            const auto page = pages.find(r.target);
            if (r.target != hostile_url) {
                c.send(page == pages.end() ? http_response(404, "unknown")
                                           : http_response(200, page->second));
                return;
            }
            const bool ended = behaviour(r, page->second, c);
            const std::lock_guard lock(mutex);
            hostile_ended.push_back(ended);
            ended_changed.notify_all();
        });
        testing::use_http_proxy(services->base_url());
    }

    void start_window() {
        window.emplace(ui, &state);
        connect_persisted_state(*window, state);
        run_window_created_sequence(window->view(), state, folder.path().string());
        window->show();
    }
    Text text_of(Control control) { return window->view().read_control_text(control); }

    // Runs the work on a thread of its own while this thread carries out its view operations;
    // true when the work ended and its thread was joined.
    bool run_to_its_end(const std::function<void()>& work) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done.load(); }, kHangMs)) {
            worker.detach();  // stuck: the test fails, the thread is left behind
            return false;
        }
        worker.join();
        return true;
    }

    // Every handler of a hostile request has returned, and how each connection ended.
    std::vector<bool> hostile_connections_ended(std::size_t count) {
        std::unique_lock lock(mutex);
        ended_changed.wait_for(lock, milliseconds(kHangMs),
                               [&] { return hostile_ended.size() >= count; });
        return hostile_ended;
    }

    std::size_t requests_of(const std::string& url) {
        std::size_t count = 0;
        for (const ReceivedRequest& r : services->requests())
            count += r.target == url ? 1u : 0u;
        return count;
    }
};

class HostileServiceInASingleDomainRun : public HostileService,
                                         public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileServiceInASingleDomainRun, GivesItsLineAndTheRunGoesOnWithNothingLeftHanging) {
    const HostileCase& c = GetParam();
    serve(c.row, "a.com", c.behaviour);
    start_window();
    window->view().set_control_text(Control::域名编辑框, "a.com");
    std::size_t appends = 0;
    QObject::connect(&*window, &MainWindow::prBoxChanged, [&] { ++appends; });

    const bool peak_reset = testing::reset_peak_resident();
    const std::size_t resident_before = testing::resident_bytes();
    const auto started = Clock::now();
    ASSERT_TRUE(run_to_its_end([&] { single_domain_run(window->view(), c.limits); }));
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    const std::size_t peak = testing::peak_resident_bytes();
    const std::size_t growth = peak > resident_before ? peak - resident_before : 0;
    std::printf("[ %s ] run %lld ms, resident %zu MiB before, peak %zu MiB (+%zu MiB)%s\n", c.what,
                static_cast<long long>(took.count()), resident_before >> 20, peak >> 20,
                growth >> 20, peak_reset ? "" : ", peak since the process started");

    std::vector<std::string> lines = testing::service_report_lines();
    if (c.line == Line::Fallback)
        lines[index_of(c.row)] = testing::fallback_report_lines()[index_of(c.row)];
    std::vector<std::string> block = {gbk(" 全面分析 a.com\r\n\r\n")};
    block.insert(block.end(), lines.begin(), lines.end());
    block.push_back(gbk(" =====   打完收工  =====\r\n\r\n"));
    EXPECT_EQ(text_of(Control::pr编辑框), joined(block));
    EXPECT_EQ(appends, block.size());
    EXPECT_EQ(read_file(data + "/pr.txt"), joined(block));

    // The others were each asked once, the hostile one as often as its case has it, and
    // every hostile connection came to an end.
    for (const auto& [url, page] : testing::service_pages("a.com"))
        EXPECT_EQ(requests_of(url), url == hostile_url ? c.hostile_requests : 1u) << url;
    EXPECT_EQ(hostile_connections_ended(c.hostile_requests),
              std::vector<bool>(c.hostile_requests, true));

    if (peak_reset) {
        EXPECT_LT(growth, kMemoryBound);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileServiceInASingleDomainRun,
                         ::testing::ValuesIn(kHostileCases));

std::vector<std::string> batch_block(const std::string& d, const std::vector<std::string>& lines) {
    std::vector<std::string> block = {gbk(" 域名： ") + d + "\r\n\r\n"};
    block.insert(block.end(), lines.begin(), lines.end());
    block.push_back(gbk(" =====   报告完毕  =====\r\n\r\n"));
    return block;
}

using HostileServiceInABatchRun = HostileService;

TEST_F(HostileServiceInABatchRun, LeavesItsDomainWithTheFallbackLineAndTheBatchGoesOn) {
    serve(k搜搜收录, "a.com", never_answer);
    write_file(data + "/url.txt", "a.com\r\nb.net");
    start_window();
    ASSERT_TRUE(run_to_its_end([&] {
        batch_run(
            window->view(), state, [](milliseconds) {}, limits_with(1s, 60s));
    }));

    std::vector<std::string> a_lines = testing::service_report_lines();
    a_lines[index_of(k搜搜收录)] = testing::fallback_report_lines()[index_of(k搜搜收录)];
    const std::string expected = joined(batch_block("a.com", a_lines)) +
                                 joined(batch_block("b.net", testing::service_report_lines())) +
                                 gbk(" =====   打完收工  =====\r\n\r\n");
    EXPECT_EQ(text_of(Control::多行编辑框), expected);
    EXPECT_EQ(read_file(data + "/pr2.txt"), expected);
    EXPECT_EQ(text_of(Control::状态框), gbk("第 2 行查询完成 "));
    EXPECT_EQ(hostile_connections_ended(1), std::vector<bool>{true});
    EXPECT_EQ(services->requests().size(), 18u);
}

}  // namespace
}  // namespace zerlith
