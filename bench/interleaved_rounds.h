#pragma once
// Benchmark rounds for figures that are compared with each other on a busy machine.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace zerlith::bench {

inline double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// The milliseconds of `rounds` figures of each kind, each timing itself and giving its
// milliseconds, by kind in the order taken. Each round takes every figure once, in an order
// that turns with the round, so that a busy moment of the machine falls on all of them alike
// rather than on whichever one was being taken then.
inline std::vector<std::vector<double>> interleaved_rounds_ms(
    int rounds, const std::vector<std::function<double()>>& figures) {
    std::vector<std::vector<double>> ms(figures.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < figures.size(); ++i) {
            const std::size_t figure = (i + static_cast<std::size_t>(round)) % figures.size();
            ms[figure].push_back(figures[figure]());
        }
    }
    return ms;
}

// The medians of interleaved_rounds_ms.
inline std::vector<double> interleaved_medians_ms(
    int rounds, const std::vector<std::function<double()>>& figures) {
    std::vector<double> medians;
    for (const std::vector<double>& samples : interleaved_rounds_ms(rounds, figures))
        medians.push_back(median(samples));
    return medians;
}

// The milliseconds that `run` takes.
inline double timed_ms(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace zerlith::bench
