// The real program closed at a random moment under load, many times over: four batch runs
// over the saved list and a stream of single presses, four runs at a time, are going when the
// window is closed. Every time the process must end by itself, cleanly, leaving each history
// file as a whole saved text (whole pieces of the runs, each run's in order) and the list
// untouched. How long each end took is printed, never judged; only a hang fails.
//
// ZERLITH_SHUTDOWN_ROUNDS sets the number of rounds (20 by default), ZERLITH_LOAD_DOMAINS
// the length of the list, ZERLITH_SHUTDOWN_SEED the random moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/environment.h"
#include "support/interleaving.h"
#include "support/loopback_http_server.h"
#include "support/numbered_services.h"
#include "support/program_folder.h"
#include "support/program_output.h"
#include "support/report_blocks.h"
#include "support/temp_folder.h"

namespace zerlith {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testing::numbered_domain;
using testing::read_file;
using testing::write_file;

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr long kDefaultDomains = 60;
constexpr int kLatestCloseMs = 6000;
#else
constexpr long kDefaultDomains = 200;
constexpr int kLatestCloseMs = 2000;
#endif
constexpr int kBatchRuns = 4;
constexpr std::size_t kSingleRunsAtOnce = 4;

long from_environment(const char* name, long otherwise) {
    const char* set = std::getenv(name);
    return set != nullptr ? std::max(1L, std::atol(set)) : otherwise;
}

const std::string kRunFooter = testing::run_footer();

// Round r's batch list is d<r>0000001.com...; its single presses d<r>5000001.com...
long batch_number(int round, long position) {
    return (round * 10L) * 1000000L + position;
}
long single_number(int round, long position) {
    return (round * 10L + 5) * 1000000L + position;
}

std::vector<std::string> batch_run_pieces(int round, long domains) {
    std::vector<std::string> pieces;
    for (long position = 1; position <= domains; ++position) {
        const long number = batch_number(round, position);
        testing::append(pieces, testing::batch_block(numbered_domain(number),
                                                     testing::numbered_report_lines(number)));
    }
    pieces.push_back(kRunFooter);
    return pieces;
}

std::vector<std::string> single_run_pieces(long number) {
    return testing::single_run_block(numbered_domain(number),
                                     testing::numbered_report_lines(number));
}

// The numbered services, counting the lookups asked for each domain.
class CountingServices {
  public:
    CountingServices()
        : server_([this](const testing::ReceivedRequest& request, testing::Connection& c) {
              const std::optional<std::string> page =
                  testing::numbered_page(request.target, nullptr);
              count(request.target);
              c.send(page ? testing::http_response(200, *page)
                          : testing::http_response(404, "unknown"));
          }) {}

    std::string base_url() const { return server_.base_url(); }
    int lookups_of(long number) {
        const std::lock_guard lock(mutex_);
        const auto found = lookups_.find(number);
        return found == lookups_.end() ? 0 : found->second;
    }

  private:
    void count(const std::string& target) {
        // Every lookup's target holds "d<number>.com" once.
        const std::size_t end = target.rfind(".com");
        if (end == std::string::npos)
            return;
        std::size_t start = end;
        while (start > 0 && target[start - 1] >= '0' && target[start - 1] <= '9')
            --start;
        if (start == 0 || target[start - 1] != 'd')
            return;
        const std::optional<long> number =
            testing::number_of(std::string_view(target).substr(start - 1, end + 4 - start + 1));
        if (!number)
            return;
        const std::lock_guard lock(mutex_);
        ++lookups_[*number];
    }

    std::mutex mutex_;
    std::map<long, int> lookups_;
    testing::LoopbackHttpServer server_;
};

struct ShutdownUnderLoad : testing::ProxyFreeTest, testing::ProgramFolder {
    const long domains = from_environment("ZERLITH_LOAD_DOMAINS", kDefaultDomains);
    const int rounds = static_cast<int>(from_environment("ZERLITH_SHUTDOWN_ROUNDS", 20));
    const unsigned seed = static_cast<unsigned>(
        from_environment("ZERLITH_SHUTDOWN_SEED", static_cast<long>(std::random_device{}() >> 1)));
    CountingServices services;

    ShutdownUnderLoad() : ProgramFolder(ZERLITH_DRIVEN_PROGRAM) {}

    testing::ChildProcess::Options program() const {
        return ProgramFolder::program(
            {"QT_QPA_PLATFORM=offscreen", "http_proxy=" + services.base_url()});
    }
};

struct Round {
    std::chrono::milliseconds close_after;
    long singles_pressed = 0;
    std::size_t batch_bytes = 0;
    std::size_t single_bytes = 0;
    double exit_ms = 0;
};

TEST_F(ShutdownUnderLoad, ClosingAtARandomMomentEndsTheProcessAndLeavesWholeFiles) {
    std::cout << "seed " << seed << " (ZERLITH_SHUTDOWN_SEED), " << rounds << " rounds, " << domains
              << " domains per batch run\n";
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> close_after_ms(0, kLatestCloseMs);
    std::vector<double> exit_times;

    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string list;
        for (long position = 1; position <= domains; ++position)
            list += numbered_domain(batch_number(round, position)) + "\r\n";
        write_file(data + "/url.txt", list);
        std::filesystem::remove(data + "/pr.txt");
        std::filesystem::remove(data + "/pr2.txt");
        std::filesystem::remove(browser_log);
        Round r{.close_after = std::chrono::milliseconds(close_after_ms(random))};

        testing::ChildProcess zerlith(program());
        ASSERT_TRUE(zerlith.started());
        ASSERT_EQ(zerlith.read_line(120s), "shown") << read_file(errors).value_or("");
        auto ask = [&](const std::string& command) {
            EXPECT_TRUE(zerlith.write_line(command));
            return zerlith.read_line(120s).value_or("");
        };
        for (int run = 0; run < kBatchRuns; ++run)
            ASSERT_EQ(ask("batch"), "ok");

        // Single presses until the moment comes, at most four runs at a time; a run reads
        // 域名编辑框 on its worker, so the next domain goes in once it has begun its lookups.
        const auto loaded = Clock::now();
        auto time_is_up = [&] { return Clock::now() - loaded >= r.close_after; };
        std::vector<long> running;
        while (!time_is_up()) {
            std::erase_if(running, [&](long number) { return services.lookups_of(number) == 9; });
            if (running.size() == kSingleRunsAtOnce) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            const long number = single_number(round, ++r.singles_pressed);
            ASSERT_EQ(ask("single " + numbered_domain(number)), "ok");
            running.push_back(number);
            while (!time_is_up() && services.lookups_of(number) == 0)
                std::this_thread::sleep_for(1ms);
        }

        const auto closing = Clock::now();
        ASSERT_TRUE(zerlith.write_line("close"));
        const std::optional<testing::ExitStatus> status = zerlith.wait_for_exit(60s);
        r.exit_ms = std::chrono::duration<double, std::milli>(Clock::now() - closing).count();
        ASSERT_TRUE(status.has_value()) << "still running a minute after the close";
        exit_times.push_back(r.exit_ms);
        EXPECT_TRUE(status->exited) << status->describe();
        EXPECT_EQ(status->code, 0);
        const std::string error_text = read_file(errors).value_or("");
        EXPECT_FALSE(testing::sanitizer_spoke(error_text)) << error_text;
        // The opener is started detached and may write its line after the process has gone.
        EXPECT_TRUE(testing::wait_until(
            [&] { return read_file(browser_log).value_or("").ends_with('\n'); }));
        EXPECT_EQ(read_file(browser_log), "http://www.zerlith-links.org/\n");

        // Each history file holds whole pieces of the runs up to the close, nothing else.
        const std::string batch = read_file(data + "/pr2.txt").value_or("");
        const std::vector<std::string> batch_pieces = batch_run_pieces(round, domains);
        EXPECT_EQ(
            testing::interleaving_problem(
                batch, std::vector<const std::vector<std::string>*>(kBatchRuns, &batch_pieces),
                false),
            "");
        std::vector<std::vector<std::string>> single_pieces;
        for (long position = 1; position <= r.singles_pressed; ++position)
            single_pieces.push_back(single_run_pieces(single_number(round, position)));
        std::vector<const std::vector<std::string>*> single_runs;
        for (const auto& pieces : single_pieces)
            single_runs.push_back(&pieces);
        const std::string singles = read_file(data + "/pr.txt").value_or("");
        EXPECT_EQ(testing::interleaving_problem(singles, single_runs, false), "");
        EXPECT_EQ(read_file(data + "/url.txt"), list);

        r.batch_bytes = batch.size();
        r.single_bytes = singles.size();
        std::cout << "round " << round << ": closed " << r.close_after.count()
                  << " ms into the load, " << r.singles_pressed << " single presses, pr2.txt "
                  << r.batch_bytes << " bytes, pr.txt " << r.single_bytes << " bytes; ended "
                  << r.exit_ms << " ms after the close\n";
        if (HasFatalFailure())
            return;
    }

    std::sort(exit_times.begin(), exit_times.end());
    std::cout << "ends after the close over " << exit_times.size() << " rounds: median "
              << exit_times[exit_times.size() / 2] << " ms, max " << exit_times.back() << " ms\n";
}

}  // namespace
}  // namespace zerlith
