// Indicators through the chart library's exports, each figure against its
// baseline in the same run:
// - a full first calculation of MA(20), EMA(12), MACD(12, 26, 9), RSI(14),
//   BOLL(20, 20, 2) and KDJ(9, 3, 3) over 1M candles (made by the create
//   export, with their pixels and the pane's auto zoom, then destroyed)
//   against a plain loop of the same formula over the same candles into
//   freshly allocated results, as a first calculation has them;
// - one live bar (a tick that changes the newest minute, and a new minute)
//   on a chart with MA and EMA attached, and with all six, after 1k and
//   after 1M candles of history (the cost must not grow with the history);
// - 1M bars of history put in front in 1000-bar batches against the same
//   bars appended in 1000-bar batches.
// The chart library keeps bars only from 1980 to 2050, so the million candles
// are one-minute candles (17 years of 225 session minutes a day), not days.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "ZQChart.h"

namespace {

const char* const kSessions = "09:00-10:15,10:30-11:30,13:30-15:00";
constexpr std::size_t kMillion = 1000000;

void PinZone() {
    static const bool pinned = [] {
        setenv("TZ", "CST-8", 1);
        tzset();
        return true;
    }();
    (void)pinned;
}

// The session minutes of weekdays from 2026-01-05 on, prices wandering.
const std::vector<ZQKLineRecord>& Minutes() {
    static const std::vector<ZQKLineRecord> minutes = [] {
        std::vector<ZQKLineRecord> out;
        out.reserve(kMillion + 300000);
        const std::int64_t monday = 20458;  // days from 1970-01-01 to 2026-01-05
        const int spans[][2] = {{540, 615}, {630, 690}, {810, 900}};
        std::uint32_t seed = 7;
        double price = 3000;
        for (int d = 0; out.size() < kMillion + 250000; ++d) {
            if (d % 7 >= 5) continue;
            const std::int64_t day = (monday + d) * 86400 - 28800;
            std::int32_t volume = 0;
            for (const auto& s : spans) {
                for (int m = s[0]; m < s[1]; ++m) {
                    seed = seed * 1664525u + 1013904223u;
                    price += (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * 4;
                    volume += static_cast<std::int32_t>(seed % 50);
                    ZQKLineRecord r{};
                    r.time = day + m * 60 + 30;
                    r.tradingDay = day;
                    r.open = price;
                    r.high = price + 1;
                    r.low = price - 1;
                    r.close = price;
                    r.volume = volume;
                    out.push_back(r);
                }
            }
        }
        return out;
    }();
    return minutes;
}

std::string NewId() {
    static int next = 0;
    return "bench#" + std::to_string(++next);
}

struct Chart {
    CZQKLineFactory* factory;
    CZQCoordinateAxis* time;
    CZQCoordinateAxis* pane;
};

// A one-minute chart of the first `held` minutes whose time axis shows
// `shown` candles, `barSize` pixels each; the pane zooms itself.
Chart NewChart(std::size_t held, std::int32_t shown, std::int32_t barSize) {
    PinZone();
    Chart c{ZQFactoryCreate(NewId().c_str(), 1, ZQPeriodMinute), nullptr, nullptr};
    ZQFactorySetOpenCloseTime(c.factory, kSessions, "SHFE");
    c.time = ZQCoordinateAxisCreate(c.factory, shown * barSize);
    ZQCoordinateAxisSetBarSize(c.time, barSize);
    CZQCoordinateAxis* prices = ZQCoordinateAxisCreate(c.factory, 400);
    c.pane = ZQCoordinateAxisCreate(c.factory, 200);
    ZQCoordinateAxisSetAutoZoom(c.pane);
    ZQSetIndicatorAxis(ZQIndicatorGetCandlestick(c.factory), c.time, prices);
    ZQFactoryUpdateMarketData(c.factory, Minutes().data(), static_cast<std::int32_t>(held), ZQPeriodMinute);
    return c;
}

// ---- full first calculation over a million candles ---------------------------------

void BM_PlainMovingAverage(benchmark::State& state) {
    const auto& m = Minutes();
    const int n = 20;
    for (auto _ : state) {
        std::vector<double> out(kMillion);
        for (std::size_t i = n - 1; i < kMillion; ++i) {
            double sum = 0;
            for (std::size_t j = i + 1 - n; j <= i; ++j) sum += m[j].close;
            out[i] = sum / n;
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainMovingAverage)->Unit(benchmark::kMillisecond);

void BM_PlainExponentialMovingAverage(benchmark::State& state) {
    const auto& m = Minutes();
    const int n = 12;
    for (auto _ : state) {
        std::vector<double> out(kMillion);
        double e = m[0].close;
        for (std::size_t i = 0; i < kMillion; ++i) {
            if (i > 0) e = (m[i].close - e) * 2.0 / (n + 1) + e;
            out[i] = e;
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainExponentialMovingAverage)->Unit(benchmark::kMillisecond);

void BM_PlainMacd(benchmark::State& state) {
    const auto& m = Minutes();
    for (auto _ : state) {
        std::vector<double> dif(kMillion), dea(kMillion);
        double es = m[0].close, el = m[0].close;
        for (std::size_t i = 1; i < kMillion; ++i) {
            es = (m[i].close - es) * 2.0 / 13 + es;
            el = (m[i].close - el) * 2.0 / 27 + el;
            dif[i] = es - el;
            dea[i] = i == 1 ? dif[i] * 2.0 / 10 : (dif[i] - dea[i - 1]) * 2.0 / 10 + dea[i - 1];
        }
        benchmark::DoNotOptimize(dea.data());
    }
}
BENCHMARK(BM_PlainMacd)->Unit(benchmark::kMillisecond);

void BM_PlainRsi(benchmark::State& state) {
    const auto& m = Minutes();
    const double n = 14;
    for (auto _ : state) {
        std::vector<double> out(kMillion);
        double up = 0, all = 0;
        for (std::size_t i = 1; i < kMillion; ++i) {
            const double d = m[i].close - m[i - 1].close;
            const double u = d >= 0 ? d : 0, a = std::fabs(d);
            up = i == 1 ? u : u * 1 / n + ((n - 1) * up) / n;
            all = i == 1 ? a : a * 1 / n + ((n - 1) * all) / n;
            out[i] = std::fabs(all) >= 1e-10 ? up / all * 100 : 100.0;
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainRsi)->Unit(benchmark::kMillisecond);

void BM_PlainBollingerBands(benchmark::State& state) {
    const auto& m = Minutes();
    const int n = 20;
    for (auto _ : state) {
        std::vector<double> upper(kMillion), middle(kMillion), lower(kMillion);
        for (std::size_t i = n - 1; i < kMillion; ++i) {
            double mean = 0, squares = 0;
            for (std::size_t j = i + 1 - n; j <= i; ++j) mean += m[j].close;
            mean /= n;
            for (std::size_t j = i + 1 - n; j <= i; ++j) squares += (m[j].close - mean) * (m[j].close - mean);
            const double sd = std::sqrt(squares / (n - 1));
            upper[i] = 2 * sd + mean;
            middle[i] = mean;
            lower[i] = mean - 2 * sd;
        }
        benchmark::DoNotOptimize(lower.data());
    }
}
BENCHMARK(BM_PlainBollingerBands)->Unit(benchmark::kMillisecond);

void BM_PlainKdj(benchmark::State& state) {
    const auto& m = Minutes();
    const std::size_t n = 9;
    for (auto _ : state) {
        std::vector<double> k(kMillion), d(kMillion), j(kMillion);
        double pk = 50, pd = 50;
        for (std::size_t i = 0; i < kMillion; ++i) {
            double high = m[i].high, low = m[i].low;
            for (std::size_t w = i + 1 >= n ? i + 1 - n : 0; w < i; ++w) {
                high = std::fmax(high, m[w].high);
                low = std::fmin(low, m[w].low);
            }
            const double r = high - low;
            const double rsv = std::fabs(r) >= 1e-10 ? (m[i].close - low) / r * 100 : pk;
            const double nk = (pk - rsv) * 2.0 / 3.0 + rsv;
            const double nd = (pd - nk) * 2.0 / 3.0 + nk;
            pk = k[i] = nk > 100 ? 100 : nk;
            pd = d[i] = nd > 100 ? 100 : nd;
            j[i] = pk * 3 - pd * 2;
        }
        benchmark::DoNotOptimize(j.data());
    }
}
BENCHMARK(BM_PlainKdj)->Unit(benchmark::kMillisecond);

template <typename Make>
void FullPass(benchmark::State& state, Make make) {
    static const Chart c = NewChart(kMillion, static_cast<std::int32_t>(kMillion), 1);
    for (auto _ : state) {
        IZQChartIndicator* indicator = make(c);
        benchmark::DoNotOptimize(indicator);
        if (ZQIndicatorGetLastIndex(indicator) - ZQIndicatorGetBeginIndex(indicator) < 999000)
            state.SkipWithError("not every candle computed");
        ZQIndicatorDestory(c.factory, indicator);
    }
}

void BM_ChartMovingAverage(benchmark::State& state) {
    FullPass(state, [](const Chart& c) {
        return ZQIndicatorCreateMovingAverage(c.factory, c.time, c.pane, 20, ZQPriceClose, nullptr);
    });
}
BENCHMARK(BM_ChartMovingAverage)->Unit(benchmark::kMillisecond);

void BM_ChartExponentialMovingAverage(benchmark::State& state) {
    FullPass(state, [](const Chart& c) {
        return ZQIndicatorCreateExponentialMovingAverage(c.factory, c.time, c.pane, 12, ZQPriceClose);
    });
}
BENCHMARK(BM_ChartExponentialMovingAverage)->Unit(benchmark::kMillisecond);

void BM_ChartMacd(benchmark::State& state) {
    FullPass(state, [](const Chart& c) {
        return ZQIndicatorCreateMovingAverageConvergenceDivergence(c.factory, c.time, c.pane, 12, 26, 9, ZQPriceClose);
    });
}
BENCHMARK(BM_ChartMacd)->Unit(benchmark::kMillisecond);

void BM_ChartRsi(benchmark::State& state) {
    FullPass(state, [](const Chart& c) {
        return ZQIndicatorCreateRelativeStrengthIndex(c.factory, c.time, c.pane, 14, ZQPriceClose);
    });
}
BENCHMARK(BM_ChartRsi)->Unit(benchmark::kMillisecond);

void BM_ChartBollingerBands(benchmark::State& state) {
    FullPass(state, [](const Chart& c) {
        return ZQIndicatorCreateBollingerBands(c.factory, c.time, c.pane, 20, 20, 2, ZQPriceClose);
    });
}
BENCHMARK(BM_ChartBollingerBands)->Unit(benchmark::kMillisecond);

void BM_ChartKdj(benchmark::State& state) {
    FullPass(state, [](const Chart& c) { return ZQIndicatorCreateKDJ(c.factory, c.time, c.pane, 9, 3, 3); });
}
BENCHMARK(BM_ChartKdj)->Unit(benchmark::kMillisecond);

// ---- one live bar ---------------------------------------------------------------------

// A chart of `held` minutes with MA and EMA, or with all six, attached.
Chart LiveChart(std::size_t held, bool six) {
    Chart c = NewChart(held, 200, 5);
    ZQIndicatorCreateMovingAverage(c.factory, c.time, c.pane, 20, ZQPriceClose, nullptr);
    ZQIndicatorCreateExponentialMovingAverage(c.factory, c.time, c.pane, 12, ZQPriceClose);
    if (six) {
        ZQIndicatorCreateMovingAverageConvergenceDivergence(c.factory, c.time, c.pane, 12, 26, 9, ZQPriceClose);
        ZQIndicatorCreateRelativeStrengthIndex(c.factory, c.time, c.pane, 14, ZQPriceClose);
        ZQIndicatorCreateBollingerBands(c.factory, c.time, c.pane, 20, 20, 2, ZQPriceClose);
        ZQIndicatorCreateKDJ(c.factory, c.time, c.pane, 9, 3, 3);
    }
    return c;
}

// A tick: the newest minute again at another price, as a terminal sends many
// a minute. Nothing grows, so this is the whole cost of keeping up.
void LiveTick(benchmark::State& state, bool six) {
    const std::size_t held = static_cast<std::size_t>(state.range(0));
    Chart c = LiveChart(held, six);
    ZQKLineRecord tick = Minutes()[held - 1];
    int k = 0;
    for (auto _ : state) {
        tick.close = tick.high = tick.low = Minutes()[held - 1].close + (k++ % 7) - 3;
        ZQFactoryUpdateMarketData(c.factory, &tick, 1, ZQPeriodMinute);
    }
    ZQFactoryDestory(c.factory);
}

// A new minute each time: a candle added to the chart and every indicator.
void LiveMinute(benchmark::State& state, bool six) {
    const std::size_t held = static_cast<std::size_t>(state.range(0));
    Chart c = LiveChart(held, six);
    const auto& m = Minutes();
    std::size_t i = held;
    for (auto _ : state) {
        if (i == m.size()) state.SkipWithError("out of minutes");
        ZQFactoryUpdateMarketData(c.factory, &m[i++], 1, ZQPeriodMinute);
    }
    ZQFactoryDestory(c.factory);
}

void BM_LiveTickWithMaAndEma(benchmark::State& state) { LiveTick(state, false); }
BENCHMARK(BM_LiveTickWithMaAndEma)->Arg(1000)->Arg(kMillion);
void BM_LiveTickWithSix(benchmark::State& state) { LiveTick(state, true); }
BENCHMARK(BM_LiveTickWithSix)->Arg(1000)->Arg(kMillion);
// Enough minutes that the vectors' doublings, a few for a million, weigh as
// little as they do over a trading day.
void BM_LiveMinuteWithMaAndEma(benchmark::State& state) { LiveMinute(state, false); }
BENCHMARK(BM_LiveMinuteWithMaAndEma)->Arg(1000)->Arg(kMillion)->Iterations(100000);
void BM_LiveMinuteWithSix(benchmark::State& state) { LiveMinute(state, true); }
BENCHMARK(BM_LiveMinuteWithSix)->Arg(1000)->Arg(kMillion)->Iterations(100000);

// ---- a million bars of history, in front or behind -----------------------------------

constexpr std::size_t kBatch = 1000;

void History(benchmark::State& state, bool inFront) {
    const auto& m = Minutes();
    for (auto _ : state) {
        state.PauseTiming();
        Chart c = NewChart(0, 200, 5);
        state.ResumeTiming();
        for (std::size_t b = 0; b < kMillion / kBatch; ++b) {
            const std::size_t from = inFront ? kMillion - (b + 1) * kBatch : b * kBatch;
            ZQFactoryUpdateMarketData(c.factory, &m[from], static_cast<std::int32_t>(kBatch), ZQPeriodMinute);
        }
        state.PauseTiming();
        if (ZQIndicatorGetLastIndex(ZQIndicatorGetCandlestick(c.factory)) -
                ZQIndicatorGetBeginIndex(ZQIndicatorGetCandlestick(c.factory)) + 1 != static_cast<std::int32_t>(kMillion))
            state.SkipWithError("bars lost");
        ZQFactoryDestory(c.factory);
        state.ResumeTiming();
    }
}

void BM_HistoryAppended(benchmark::State& state) { History(state, false); }
BENCHMARK(BM_HistoryAppended)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HistoryInFront(benchmark::State& state) { History(state, true); }
BENCHMARK(BM_HistoryInFront)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
