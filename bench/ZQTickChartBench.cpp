// Tick chart hot paths at a short and a long trading day, each against a plain
// baseline measured in the same run: a live record overwriting the newest
// minute of the store against a bare vector's last element, and the same
// record through a whole chart (the store, the catch-up of its data source,
// the value ranges and the points) against the store alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ZQTickChart.h"

namespace {

// A day of 24-hour trading: 1380 minutes from 21:00 to 20:00.
const char* const kSessions = "21:00-20:00";

// Seconds since 1970 of UTC+8 wall-clock 2026-01-07 (a Wednesday) 21:00 plus minutes.
std::int64_t Minute(int k) { return (20460LL * 86400 + 21 * 3600 - 28800) + k * 60LL; }

void PinZone() {
    static const bool pinned = [] {
#if defined(_WIN32)
        _putenv_s("TZ", "CST-8");
        _tzset();
#else
        setenv("TZ", "CST-8", 1);
        tzset();
#endif
        return true;
    }();
    (void)pinned;
}

std::vector<ZQTickMarketData> Day(int minutes) {
    std::vector<ZQTickMarketData> day;
    for (int k = 0; k < minutes; ++k) {
        ZQTickMarketData r{};
        r.time = Minute(k);
        r.price = 3000 + k % 37;
        r.averagePrice = 3010 + k % 5;
        r.volume = 10 + k % 50;
        r.openInterest = 100000 + k;
        day.push_back(r);
    }
    return day;
}

std::string NewId() {
    static int next = 0;
    return "bench#" + std::to_string(++next);
}

void BM_BaselineVectorLast(benchmark::State& state) {
    std::vector<ZQTickMarketData> day = Day(static_cast<int>(state.range(0)));
    ZQTickMarketData r = day.back();
    for (auto _ : state) {
        r.price += 1;
        day.back() = r;
        benchmark::DoNotOptimize(day.data());
    }
}

void BM_StoreLastRecord(benchmark::State& state) {
    PinZone();
    CZQTickDataStore store(NewId());
    store.SetSessions(kSessions);
    const std::vector<ZQTickMarketData> day = Day(static_cast<int>(state.range(0)));
    std::int32_t first = 0, last = 0;
    bool newDay = false;
    store.FeedRecords(day.data(), static_cast<std::int32_t>(day.size()), first, last, newDay);
    ZQTickMarketData r = day.back();
    for (auto _ : state) {
        r.price += 1;
        store.FeedLastRecord(r, first, last, newDay);
        benchmark::DoNotOptimize(last);
    }
}

void BM_ChartLastRecord(benchmark::State& state) {
    PinZone();
    std::unique_ptr<CZQTickChart> chart(
        CZQTickChart::Create(NewId().c_str(), kSessions, "bench", 1.0, 0, 1, 1));
    chart->SetTimeAxisLength(1380);
    const std::vector<ZQTickMarketData> day = Day(static_cast<int>(state.range(0)));
    chart->UpdateMarketData(day.data(), static_cast<std::int32_t>(day.size()));
    ZQTickMarketData r = day.back();
    int tick = 0;
    for (auto _ : state) {
        r.price = 3000 + ++tick % 30;  // inside the range: no new layout
        chart->UpdateMarketLastData(r);
        benchmark::DoNotOptimize(chart->TimeAxis().Points().data());
    }
}

BENCHMARK(BM_BaselineVectorLast)->Arg(30)->Arg(1380);
BENCHMARK(BM_StoreLastRecord)->Arg(30)->Arg(1380);
BENCHMARK(BM_ChartLastRecord)->Arg(30)->Arg(1380);

}  // namespace

BENCHMARK_MAIN();
