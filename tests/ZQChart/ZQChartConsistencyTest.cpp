// A chart fed the way a terminal feeds it - recent bars, then older history
// that overlaps them, then live minutes one at a time - holds exactly the
// candles that a chart built at once from the same series holds, for every
// unit and several counts; every candle is found again by the first and the
// last second of its period. Period changes and a clear on the way leave no
// trace either. Every kind of indicator drawn on the chart holds the records
// that the same indicator holds on the chart built at once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ZQChartHost.h"
#include "indicators/ZQIndicatorTestSupport.h"

using ZQChartTest::Bj;
using ZQChartTest::ChartHost;
using ZQChartTest::IndicatorKinds;
using ZQChartTest::kDayOnly;
using ZQChartTest::kNight;
using ZQChartTest::Rec;

namespace {

// Prices and volumes that differ from bar to bar.
ZQKLineRecord Bar(std::int64_t time, std::int64_t tradingDay, double price, std::int32_t volume) {
    return Rec(time, tradingDay, price, price + 1 + volume % 7, price - 1 - volume % 5, price + volume % 3 - 1, volume);
}

bool IsWeekday(std::int64_t t) {
    const int w = static_cast<int>(((t + 28800) / 86400 + 4) % 7);  // 1970-01-01 was a Thursday
    return w != 0 && w != 6;
}

// Minute k of the 345 session minutes of trading day 2026-01-d (night first).
std::int64_t NightMinute(int d, int k) {
    const struct { int h, m, minutes; } s[] = {{21, 0, 120}, {9, 0, 75}, {10, 30, 60}, {13, 30, 90}};
    for (const auto& x : s) {
        if (k < x.minutes) return (x.h == 21 ? Bj(2026, 1, d - 1, 21) : Bj(2026, 1, d, x.h, x.m)) + k * 60;
        k -= x.minutes;
    }
    return 0;
}

struct FeedCase {
    std::string name;
    std::int32_t unit, count;
    const char* sessions;
    std::int32_t dataUnit;
    std::vector<ZQKLineRecord> recent, older;  // older ends inside recent
};

std::ostream& operator<<(std::ostream& os, const FeedCase& c) { return os << c.name; }

std::vector<FeedCase> Cases() {
    std::vector<FeedCase> cases;
    for (std::int32_t count : {1, 5, 7}) {  // history ends inside a candle of the recent bars
        FeedCase c{"Minute" + std::to_string(count), ZQPeriodMinute, count, kNight, ZQPeriodMinute, {}, {}};
        for (int k = 103; k < 345; ++k) c.recent.push_back(Bar(NightMinute(8, k), Bj(2026, 1, 8), 1000 + k, 10 * k + 10));
        for (int d = 6; d <= 8; ++d)
            for (int k = 0; k < (d == 8 ? 104 : 345); ++k)
                c.older.push_back(Bar(NightMinute(d, k), Bj(2026, 1, d), 900 + k + d, 10 * k + 10));
        cases.push_back(c);
    }
    for (std::int32_t count : {1, 2, 3}) {  // at the starts of the day's session hours
        FeedCase c{"Hour" + std::to_string(count), ZQPeriodHour, count, kDayOnly, ZQPeriodHour, {}, {}};
        const int starts[][2] = {{9, 0}, {10, 0}, {11, 15}, {14, 15}};
        for (int d = 5; d <= 16; ++d) {
            if (!IsWeekday(Bj(2026, 1, d))) continue;
            for (int h = 0; h < 4; ++h)
                (d >= 12 ? c.recent : c.older)
                    .push_back(Bar(Bj(2026, 1, d, starts[h][0], starts[h][1]), Bj(2026, 1, d), 100 + d * 4 + h, 100 * (h + 1)));
        }
        cases.push_back(c);
    }
    for (std::int32_t count : {1, 2, 3, 5}) {  // across a change of year
        FeedCase c{"Day" + std::to_string(count), ZQPeriodDay, count, kDayOnly, ZQPeriodDay, {}, {}};
        for (int d = 0; d < 60; ++d) {
            const std::int64_t day = Bj(2025, 12, 1) + d * 86400;
            if (!IsWeekday(day)) continue;
            const ZQKLineRecord r = Bar(day + 15 * 3600, day, 50 + d, 1000 + d);
            if (day >= Bj(2026, 1, 14)) c.recent.push_back(r);
            if (day <= Bj(2026, 1, 14)) c.older.push_back(r);
        }
        cases.push_back(c);
    }
    for (std::int32_t count : {1, 2}) {
        FeedCase c{"Week" + std::to_string(count), ZQPeriodWeek, count, kDayOnly, ZQPeriodWeek, {}, {}};
        for (int w = 0; w < 20; ++w) {
            const std::int64_t friday = Bj(2025, 10, 3) + w * 7 * 86400;
            const ZQKLineRecord r = Bar(friday + 15 * 3600, friday, 70 + w, 500 + w);
            if (w >= 11) c.recent.push_back(r);
            if (w <= 11) c.older.push_back(r);
        }
        cases.push_back(c);
    }
    // An odd number of older months moves every month's position by one.
    for (std::int32_t unit : {ZQPeriodMonth, ZQPeriodQuarter}) {
        for (std::int32_t count : {1, 2, 3}) {
            for (int cut : {5, 6}) {
                FeedCase c{std::string(unit == ZQPeriodMonth ? "Month" : "Quarter") + std::to_string(count) + "From" +
                               std::to_string(cut),
                           unit, count, kDayOnly, ZQPeriodMonth, {}, {}};
                for (int m = 0; m < 18; ++m) {
                    const std::int64_t day = Bj(2025 + (m + 2) / 12, (m + 2) % 12 + 1, 10);
                    const ZQKLineRecord r = Bar(day + 15 * 3600, day, 30 + m, 300 + m);
                    if (m >= cut) c.recent.push_back(r);
                    if (m <= cut) c.older.push_back(r);
                }
                cases.push_back(c);
            }
        }
    }
    for (std::int32_t count : {1, 2}) {
        FeedCase c{"Year" + std::to_string(count), ZQPeriodYear, count, kDayOnly, ZQPeriodYear, {}, {}};
        for (int y = 2010; y < 2026; ++y) {
            const std::int64_t day = Bj(y, 12, 20);
            const ZQKLineRecord r = Bar(day + 15 * 3600, day, 10 + y - 2010, 100 + y);
            if (y >= 2018) c.recent.push_back(r);
            if (y <= 2018) c.older.push_back(r);
        }
        cases.push_back(c);
    }
    return cases;
}

// The minutes after the recent bars, with the running volume of each day.
std::vector<ZQKLineRecord> LiveMinutes(const FeedCase& c) {
    std::vector<ZQKLineRecord> live;
    if (c.unit == ZQPeriodMinute) {
        for (int k = 0; k < 345; ++k) live.push_back(Bar(NightMinute(9, k), Bj(2026, 1, 9), 1200 + k, 7 * k + 3));
        return live;
    }
    std::int64_t day = c.recent.back().tradingDay;
    day -= (day + 28800) % 86400;
    for (int days = 0; days < 4;) {
        day += 86400;
        if (!IsWeekday(day)) continue;
        ++days;
        int k = 0;
        for (const std::pair<int, int>& s : {std::pair<int, int>{540, 615}, {630, 690}, {810, 900}})
            for (int m = s.first; m < s.second; ++m, ++k) live.push_back(Bar(day + m * 60, day, 2000 + k + days, 5 * k + 5));
    }
    return live;
}

class ChartConsistencyTest : public ChartHost, public ::testing::WithParamInterface<FeedCase> {
protected:
    // A chart on a new instrument, or on that of the one before, with a time
    // axis of 30 candles and an auto-zoomed value axis.
    CZQKLineFactory* Chart(bool sameInstrument, CZQCoordinateAxis*& time) {
        const FeedCase& c = GetParam();
        CZQKLineFactory* f =
            sameInstrument ? MakeOn(ids.back(), c.count, c.unit, c.sessions) : Make(c.count, c.unit, c.sessions);
        time = ZQCoordinateAxisCreate(f, 900);
        CZQCoordinateAxis* value = ZQCoordinateAxisCreate(f, 300);
        ZQSetIndicatorAxis(ZQIndicatorGetCandlestick(f), time, value);
        ZQCoordinateAxisSetAutoZoom(value);
        CZQCoordinateAxis* pane = ZQCoordinateAxisCreate(f, 200);
        ZQCoordinateAxisSetAutoZoom(pane);
        for (const ZQChartTest::IndicatorKind& kind : IndicatorKinds()) {
            indicators[f].push_back(kind.create(f, time, pane, 3));
            EXPECT_NE(indicators[f].back(), nullptr) << kind.name;
        }
        return f;
    }
    void Live(CZQKLineFactory* f) {
        for (const ZQKLineRecord& r : LiveMinutes(GetParam())) Feed(f, {r}, ZQPeriodMinute);
    }
    // Every candle of a against those of a chart built afterwards from the
    // series at once; each of the latter is found by the ends of its period.
    void ExpectBuiltAtOnce(CZQKLineFactory* a, CZQCoordinateAxis* timeA) {
        CZQCoordinateAxis* timeB = nullptr;
        CZQKLineFactory* b = Chart(true, timeB);
        const std::int32_t firstA = FirstOf(a, timeA), firstB = FirstOf(b, timeB);
        const std::vector<ZQCandleStickData> got = Candles(a, firstA), want = Candles(b, firstB);
        ASSERT_GT(want.size(), 3u);
        ASSERT_EQ(got.size(), want.size());
        IZQChartIndicator* candles = ZQIndicatorGetCandlestick(b);
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE("candle " + std::to_string(i));
            EXPECT_EQ(std::memcmp(&got[i], &want[i], sizeof(ZQKLineRecord)), 0);  // prices, volume, times
            EXPECT_EQ(got[i].startTime, want[i].startTime);
            EXPECT_EQ(got[i].endTime, want[i].endTime);
            EXPECT_EQ(got[i].lastVolume, want[i].lastVolume);
            EXPECT_EQ(got[i].firstBarIndex, want[i].firstBarIndex);
            ASSERT_LT(want[i].startTime, want[i].endTime);
            if (i + 1 < want.size()) {
                EXPECT_LE(want[i].endTime, want[i + 1].startTime);
            }
            for (std::int64_t t : {want[i].startTime, want[i].endTime - 1}) {
                std::int32_t index = 0;
                EXPECT_TRUE(ZQIndicatorGetCandlestickIndexByUpdateTime(candles, t, &index)) << t;
                EXPECT_EQ(index, firstB + static_cast<std::int32_t>(i)) << t;
            }
        }
        ExpectSameRecords(a, timeA, firstA, b, timeB, firstB, static_cast<std::int32_t>(want.size()));
    }

    // The records of each indicator of a against those of b, candle by candle,
    // once both time axes have shown every candle (which draws the older ones).
    void ExpectSameRecords(CZQKLineFactory* a, CZQCoordinateAxis* timeA, std::int32_t firstA, CZQKLineFactory* b,
                           CZQCoordinateAxis* timeB, std::int32_t firstB, std::int32_t n) {
        ShowAll(timeA, firstA);
        ShowAll(timeB, firstB);
        for (std::size_t k = 0; k < IndicatorKinds().size(); ++k) {
            const ZQChartTest::IndicatorKind& kind = IndicatorKinds()[k];
            SCOPED_TRACE(kind.name);
            int records = 0;
            for (std::int32_t i = 0; i < n; ++i) {
                const std::vector<double> got = kind.values(indicators[a][k], firstA + i);
                const std::vector<double> want = kind.values(indicators[b][k], firstB + i);
                ASSERT_EQ(got.size(), want.size()) << "candle " << i;
                records += want.empty() ? 0 : 1;
                for (std::size_t v = 0; v < want.size(); ++v) {
                    if (kind.recursive) {
                        EXPECT_NEAR(got[v], want[v], 1e-9 * std::fmax(1.0, std::fabs(want[v]))) << "candle " << i;
                    } else {
                        EXPECT_EQ(got[v], want[v]) << "candle " << i;
                    }
                }
            }
            EXPECT_GE(records, n - 7);  // the longest window, DMA's, needs 7 candles
        }
    }

    std::map<CZQKLineFactory*, std::vector<IZQChartIndicator*>> indicators;

private:
    // Scrolls back one axis length at a time until the first candle is shown.
    static void ShowAll(CZQCoordinateAxis* time, std::int32_t first) {
        for (int step = 0; step < 1000 && ZQCoordinateAxisGetCoordinate(time, 0)->index > first; ++step)
            ZQCoordinateAxisScroll(time, 900);
    }

    // The oldest candle, walking down from the one on the time axis's last entry.
    static std::int32_t FirstOf(CZQKLineFactory* f, CZQCoordinateAxis* time) {
        IZQChartIndicator* c = ZQIndicatorGetCandlestick(f);
        std::int32_t i = ZQCoordinateAxisGetCoordinate(time, -1)->index;
        EXPECT_NE(ZQIndicatorGetCandlestickData(c, i), nullptr);
        while (ZQIndicatorGetCandlestickData(c, i - 1)) --i;
        return i;
    }
};

TEST_P(ChartConsistencyTest, FedInPiecesLikeBuiltAtOnce) {
    const FeedCase& c = GetParam();
    CZQCoordinateAxis* time = nullptr;
    CZQKLineFactory* a = Chart(false, time);
    Feed(a, c.recent, c.dataUnit);
    Feed(a, c.older, c.dataUnit);
    Live(a);
    ExpectBuiltAtOnce(a, time);
}

TEST_P(ChartConsistencyTest, PeriodChangesAndAClearLeaveNoTrace) {
    const FeedCase& c = GetParam();
    CZQCoordinateAxis* time = nullptr;
    CZQKLineFactory* a = Chart(false, time);
    Feed(a, c.recent, c.dataUnit);
    ZQSetFactoryPreiodUnit(a, 3, c.unit == ZQPeriodMinute ? ZQPeriodDay : ZQPeriodMinute);
    ZQSetFactoryPreiodUnit(a, c.count, c.unit);
    Feed(a, c.older, c.dataUnit);
    ZQFactoryClearMarketData(ids.back().c_str(), c.unit);
    Feed(a, c.recent, c.dataUnit);
    Feed(a, c.older, c.dataUnit);
    Live(a);
    ExpectBuiltAtOnce(a, time);
}

INSTANTIATE_TEST_SUITE_P(Units, ChartConsistencyTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FeedCase>& i) { return i.param.name; });

}  // namespace
