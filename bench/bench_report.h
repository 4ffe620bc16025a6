#pragma once
// Runs the registered benchmarks, then prints each figure beside its baseline from the same
// run: a benchmark's result is only worth reading next to what the machine does anyway.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zerlith::bench {

class CollectingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                seconds_[run.benchmark_name()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Seconds per iteration of the named benchmark, or -1 when it did not run.
    double seconds(const std::string& name) const {
        const auto it = seconds_.find(name);
        return it == seconds_.end() ? -1 : it->second;
    }

  private:
    std::map<std::string, double> seconds_;
};

inline void print_figure_header() {
    std::printf("\n%-44s %12s %12s %8s   %s\n", "figure", "measured", "baseline", "ratio",
                "target");
}

// A time beside its baseline, both in seconds, with their ratio and what it should meet.
inline void print_figure(const std::string& what, double measured, double baseline,
                         const std::string& target) {
    std::printf("%-44s %10.3f ms %10.3f ms %8.3f   %s\n", what.c_str(), measured * 1e3,
                baseline * 1e3, measured / baseline, target.c_str());
}

// A time beside the same work without what it adds, then what it adds beside the baseline
// that it should be measured against: once all three ran.
inline void print_extra(const std::string& what, double measured, double without,
                        const std::string& what_extra, double baseline, const std::string& target) {
    print_figure_header();
    if (measured > 0 && without > 0 && baseline > 0) {
        print_figure(what, measured, without, "");
        print_figure(what_extra, measured - without, baseline, target);
    }
}

struct Comparison {
    std::string what;
    std::string measured;  // benchmark name
    std::string baseline;  // benchmark name
    std::string target;    // what the figure should meet, as printed
};

inline int run_and_compare(int argc, char** argv, const std::vector<Comparison>& comparisons) {
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_figure_header();
    for (const Comparison& c : comparisons) {
        const double m = reporter.seconds(c.measured);
        const double b = reporter.seconds(c.baseline);
        if (m >= 0 && b > 0)
            print_figure(c.what, m, b, c.target);
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace zerlith::bench
