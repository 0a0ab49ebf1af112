// Series hot paths, each against a plain baseline measured in the same run:
// live minute records merged by a minute series and by a month series against
// a bare vector that replaces or appends by minute key, and a batch of older
// bars put in front of a long series against one vector insertion. Then one
// live minute through a whole chart, at two lengths of history.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "ZQCandleStickIndicator.h"
#include "ZQCoordinateAxis.h"
#include "ZQKLineFactory.h"
#include "ZQSeriesStore.h"

namespace {

const char* const kSessions = "09:00-10:15,10:30-11:30,13:30-15:00";

// Seconds since 1970 of a UTC+8 wall-clock time, 2026-01-05 (a Monday) plus days.
std::int64_t Bj(int day, int hour, int minute) {
    const std::int64_t monday = 20458;  // days from 1970-01-01 to 2026-01-05
    return (monday + day) * 86400 + hour * 3600 + minute * 60 - 28800;
}

// Every session minute of `days` weekdays, as live records with a running day total.
std::vector<ZQKLineRecord> SessionMinutes(int days) {
    struct Span { int from, to; };  // minutes of the day
    const Span spans[] = {{9 * 60, 10 * 60 + 15}, {10 * 60 + 30, 11 * 60 + 30}, {13 * 60 + 30, 15 * 60}};
    std::vector<ZQKLineRecord> out;
    for (int d = 0, weekday = 0; weekday < days; ++d) {
        if (d % 7 >= 5) continue;
        ++weekday;
        std::int32_t volume = 0;
        for (const Span& s : spans) {
            for (int m = s.from; m < s.to; ++m) {
                ZQKLineRecord r{};
                r.time = Bj(d, m / 60, m % 60) + 30;
                r.tradingDay = Bj(d, 0, 0);
                r.open = r.high = r.low = r.close = 3000.0 + (m % 17);
                volume += 7;
                r.volume = volume;
                out.push_back(r);
            }
        }
    }
    return out;
}

const std::vector<ZQKLineRecord>& Minutes() {
    static const std::vector<ZQKLineRecord> minutes = SessionMinutes(60);
    return minutes;
}

void PinZone() {
    static const bool pinned = [] {
        setenv("TZ", "CST-8", 1);
        tzset();
        return true;
    }();
    (void)pinned;
}

CZQKLineSeries* NewSeries(std::int32_t unit) {
    static int next = 0;
    CZQKLineSeries* s = GetSeriesStore()->FindOrCreate("bench#" + std::to_string(++next), unit);
    s->InitSessions(kSessions, "SHFE");
    return s;
}

void BM_PlainLoopLiveMinutes(benchmark::State& state) {
    const auto& minutes = Minutes();
    std::vector<ZQKLineRecord> bars;
    bars.reserve(minutes.size());
    std::size_t i = 0;
    for (auto _ : state) {
        if (i == minutes.size()) {
            state.PauseTiming();
            bars.clear();
            i = 0;
            state.ResumeTiming();
        }
        const ZQKLineRecord& r = minutes[i++];
        if (!bars.empty() && (bars.back().time + 28800) / 60 == (r.time + 28800) / 60) {
            bars.back() = r;
        } else {
            bars.push_back(r);
        }
        benchmark::DoNotOptimize(bars.back());
    }
}
BENCHMARK(BM_PlainLoopLiveMinutes);

void LiveMinutes(benchmark::State& state, std::int32_t unit) {
    PinZone();
    const auto& minutes = Minutes();
    CZQKLineSeries* series = NewSeries(unit);
    std::size_t i = 0;
    std::int32_t firstChanged = 0;
    for (auto _ : state) {
        if (i == minutes.size()) {
            state.PauseTiming();
            series->Clear();
            i = 0;
            state.ResumeTiming();
        }
        series->AddRecords(&minutes[i++], 1, &firstChanged, ZQPeriodMinute);
        benchmark::DoNotOptimize(firstChanged);
    }
}

void BM_MinuteSeriesLiveMinutes(benchmark::State& state) { LiveMinutes(state, ZQPeriodMinute); }
BENCHMARK(BM_MinuteSeriesLiveMinutes);

void BM_MonthSeriesLiveMinutes(benchmark::State& state) { LiveMinutes(state, ZQPeriodMonth); }
BENCHMARK(BM_MonthSeriesLiveMinutes);

// Older minutes in front of a series of the newest ones, 1000 at a time.
constexpr std::size_t kBatch = 1000;

void BM_PlainVectorPrepend(benchmark::State& state) {
    const auto& minutes = Minutes();
    const std::size_t held = static_cast<std::size_t>(state.range(0));
    std::vector<ZQKLineRecord> bars;
    for (auto _ : state) {
        state.PauseTiming();
        bars.assign(minutes.end() - static_cast<std::ptrdiff_t>(held), minutes.end());
        const auto from = minutes.end() - static_cast<std::ptrdiff_t>(held + kBatch);
        state.ResumeTiming();
        bars.insert(bars.begin(), from, from + kBatch);
        benchmark::DoNotOptimize(bars.data());
    }
}
BENCHMARK(BM_PlainVectorPrepend)->Arg(1000)->Arg(10000);

void BM_SeriesPrependHistory(benchmark::State& state) {
    PinZone();
    const auto& minutes = Minutes();
    const std::size_t held = static_cast<std::size_t>(state.range(0));
    CZQKLineSeries* series = NewSeries(ZQPeriodMinute);
    std::int32_t firstChanged = 0;
    for (auto _ : state) {
        state.PauseTiming();
        series->Clear();
        series->AddRecords(&*(minutes.end() - static_cast<std::ptrdiff_t>(held)), static_cast<std::int32_t>(held),
                           &firstChanged, ZQPeriodMinute);
        const ZQKLineRecord* from = &*(minutes.end() - static_cast<std::ptrdiff_t>(held + kBatch));
        state.ResumeTiming();
        series->AddRecords(from, static_cast<std::int32_t>(kBatch), &firstChanged, ZQPeriodMinute);
        benchmark::DoNotOptimize(firstChanged);
    }
    if (series->Count() != static_cast<std::int32_t>(held + kBatch)) state.SkipWithError("history not prepended");
}
BENCHMARK(BM_SeriesPrependHistory)->Arg(1000)->Arg(10000);

// One live minute through a whole chart (a 5-minute factory with a time axis of
// 100 candles and an auto-zoomed value axis) after `held` minutes of history:
// the cost must not grow with the history.
CZQKLineFactory* NewChart(std::size_t held) {
    static int next = 0;
    CZQKLineFactory* f = CZQKLineFactory::Create(("chart#" + std::to_string(++next)).c_str(), 5, ZQPeriodMinute);
    f->SetOpenCloseTime(kSessions, "SHFE");
    CZQCoordinateAxis* time = f->CreateAxis(100 * 30);
    CZQCoordinateAxis* value = f->CreateAxis(400);
    value->SetAutoZoom();
    CZQKLineFactory::SetIndicatorAxis(f->Candlestick(), time, value);
    f->UpdateMarketData(Minutes().data(), static_cast<std::int32_t>(held), ZQPeriodMinute);
    return f;
}

void BM_FactoryLiveMinute(benchmark::State& state) {
    PinZone();
    const auto& minutes = Minutes();
    const std::size_t held = static_cast<std::size_t>(state.range(0));
    CZQKLineFactory* f = NewChart(held);
    std::size_t i = held;
    for (auto _ : state) {
        if (i == minutes.size()) {
            state.PauseTiming();
            CZQKLineFactory::Destroy(f);
            f = NewChart(held);
            i = held;
            state.ResumeTiming();
        }
        f->UpdateMarketData(&minutes[i++], 1, ZQPeriodMinute);
    }
    if (f->Candlestick()->Count() == 0) state.SkipWithError("no candles built");
    CZQKLineFactory::Destroy(f);
}
BENCHMARK(BM_FactoryLiveMinute)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
