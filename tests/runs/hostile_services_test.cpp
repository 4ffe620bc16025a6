// Hostile servers behind one of the nine lookups of a real run, in the real window with its
// data files: the other eight services answer normally, and the block still gets its header,
// nine lines and footer in order, the run goes on, memory stays bounded and no fetch is left
// hanging once the client's limits are past.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "hostile_servers.h"
#include "hostile_service.h"
#include "runs/batch_run.h"
#include "runs/single_domain_run.h"
#include "support/process_memory.h"
#include "support/report_blocks.h"
#include "support/service_pages.h"

namespace zerlith::testing {
namespace {

using namespace std::chrono_literals;
using namespace hostile;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using Row = LookupRow;
using enum LookupRow;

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

// The nine report lines, the hostile row's its fallback.
std::vector<std::string> lines_with_fallback(Row row) {
    std::vector<std::string> lines = service_report_lines();
    lines[index_of(row)] = fallback_report_lines()[index_of(row)];
    return lines;
}

class HostileServiceInASingleDomainRun : public HostileService,
                                         public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileServiceInASingleDomainRun, GivesItsLineAndTheRunGoesOnWithNothingLeftHanging) {
    const HostileCase& c = GetParam();
    serve(c.row, "a.com", c.behaviour);
    start_window();
    window->view().set_control_text(Control::域名编辑框, "a.com");
    std::size_t appends = 0;
    QObject::connect(&*window, &MainWindow::prBoxChanged, [&] { ++appends; });

    const bool peak_reset = reset_peak_resident();
    const std::size_t resident_before = resident_bytes();
    const auto started = Clock::now();
    ASSERT_TRUE(run_to_its_end([&] { single_domain_run(window->view(), c.limits); }));
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    const std::size_t peak = peak_resident_bytes();
    const std::size_t growth = peak > resident_before ? peak - resident_before : 0;
    std::printf("[ %s ] run %lld ms, resident %zu MiB before, peak %zu MiB (+%zu MiB)%s\n", c.what,
                static_cast<long long>(took.count()), resident_before >> 20, peak >> 20,
                growth >> 20, peak_reset ? "" : ", peak since the process started");

    const std::vector<std::string> block = single_run_block(
        "a.com", c.line == Line::Fallback ? lines_with_fallback(c.row) : service_report_lines());
    EXPECT_EQ(text_of(Control::pr编辑框), joined(block));
    EXPECT_EQ(appends, block.size());
    EXPECT_EQ(read_file(data + "/pr.txt"), joined(block));

    // The others were each asked once, the hostile one as often as its case has it, and
    // every hostile connection came to an end.
    for (const auto& [url, page] : service_pages("a.com"))
        EXPECT_EQ(requests_of(url), url == hostile_url ? c.hostile_requests : 1u) << url;
    EXPECT_EQ(hostile_connections_ended(c.hostile_requests),
              std::vector<bool>(c.hostile_requests, true));

    if (peak_reset) {
        EXPECT_LT(growth, kMemoryBound);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileServiceInASingleDomainRun,
                         ::testing::ValuesIn(kHostileCases));

using HostileServiceInABatchRun = HostileService;

TEST_F(HostileServiceInABatchRun, LeavesItsDomainWithTheFallbackLineAndTheBatchGoesOn) {
    serve(k搜搜收录, "a.com", never_answer);
    write_file(data + "/url.txt", "a.com\r\nb.net");
    start_window();
    ASSERT_TRUE(run_to_its_end([&] {
        batch_run(
            window->view(), state, [](milliseconds) {}, limits_with(1s, 60s));
    }));

    const std::string expected = joined(batch_block("a.com", lines_with_fallback(k搜搜收录))) +
                                 joined(batch_block("b.net")) + run_footer();
    EXPECT_EQ(text_of(Control::多行编辑框), expected);
    EXPECT_EQ(read_file(data + "/pr2.txt"), expected);
    EXPECT_EQ(text_of(Control::状态框), gbk("第 2 行查询完成 "));
    EXPECT_EQ(hostile_connections_ended(1), std::vector<bool>{true});
    EXPECT_EQ(services->requests().size(), 18u);
}

}  // namespace
}  // namespace zerlith::testing
