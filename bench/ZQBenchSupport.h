// What the network benchmarks share: a steady clock in nanoseconds, bounded
// waits, a whole send on a bare socket, sample statistics, and the table of
// ratios printed after every run, each figure against its plain-socket
// baseline measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ZQPlatformSocket.h"

namespace ZQBench {

inline std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits until done() holds, giving the processor away between looks, so that
// a wait never takes a processor from the threads it waits for. False after
// limitNs.
template <typename Done>
bool WaitUntil(Done done, std::int64_t limitNs = 20'000'000'000LL) {
    const std::int64_t end = NowNs() + limitNs;
    while (!done()) {
        if (NowNs() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

// Sends every byte on a bare socket; false when the link is gone.
inline bool SendAll(ZQPlatform::SocketHandle s, const char* p, size_t len) {
    while (len > 0) {
        int n = ZQPlatform::SendSome(s, p, static_cast<int>(std::min<size_t>(len, 1 << 20)));
        if (n <= 0) return false;
        p += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

// Latency samples in nanoseconds.
class Samples {
public:
    void Add(std::int64_t ns) { values.push_back(ns); }
    double Quantile(double q) {
        if (values.empty()) return 0;
        std::sort(values.begin(), values.end());
        size_t i = static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
        return static_cast<double>(values[i]);
    }
    // Median and 90th percentile as counters <name>_median_us and <name>_p90_us.
    void Report(benchmark::State& state, const std::string& name) {
        state.counters[name + "_median_us"] = Quantile(0.5) / 1000.0;
        state.counters[name + "_p90_us"] = Quantile(0.9) / 1000.0;
    }

private:
    std::vector<std::int64_t> values;
};

// Figures of this run, by name; the last run of a benchmark wins.
inline std::map<std::string, double>& Figures() {
    static std::map<std::string, double> figures;
    return figures;
}
inline void Record(const std::string& name, double value) { Figures()[name] = value; }

struct Ratio {
    const char* what;
    const char* figure;    // the library's figure
    const char* baseline;  // the plain-socket figure
    bool higherIsBetter;   // throughput (else time)
    const char* target;    // the target, as text
};

// "library / baseline" for times, "library / baseline" for rates too: each
// line says which way is better. Lines whose figures did not run are left out.
inline void PrintRatios(const std::vector<Ratio>& ratios) {
    std::printf("\nRatios of this run (library against its baseline):\n");
    for (const Ratio& r : ratios) {
        auto f = Figures().find(r.figure);
        auto b = Figures().find(r.baseline);
        if (f == Figures().end() || b == Figures().end() || b->second == 0) continue;
        std::printf("  %-52s %8.2fx  (%s; target %s)\n", r.what, f->second / b->second,
                    r.higherIsBetter ? "library rate / baseline rate" : "library time / baseline time", r.target);
    }
    std::fflush(stdout);
}

}  // namespace ZQBench

// A benchmark main that prints the ratio table after the benchmarks.
#define ZQ_BENCHMARK_MAIN_WITH_RATIOS(ratios)                    \
    int main(int argc, char** argv) {                            \
        benchmark::Initialize(&argc, argv);                      \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) { \
            return 1;                                            \
        }                                                        \
        benchmark::RunSpecifiedBenchmarks();                     \
        benchmark::Shutdown();                                   \
        ZQBench::PrintRatios(ratios);                            \
        return 0;                                                \
    }
