// Candles through the exports: grouping of every kind of unit and count from
// hand-computed bars, their pixels on the axes, the value grid after auto zoom,
// lookup by time, series shared by factories, and period changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "ZQChartHost.h"
#include "ZQTestGbk.h"

using ZQChartTest::Bj;
using ZQChartTest::ChartHost;
using ZQChartTest::kDayOnly;
using ZQChartTest::kNight;
using ZQChartTest::NewInstrument;
using ZQChartTest::Rec;

namespace {

ZQKLineRecord R(std::int64_t time, std::int64_t tradingDay, double o, double h, double l, double c, std::int32_t v) {
    return Rec(time, tradingDay, o, h, l, c, v);
}

// ---- identification --------------------------------------------------------------

TEST(ChartIdentityTest, VersionAndBuildTime) {
    EXPECT_STREQ(version(), "1.0.2 build-51");
    EXPECT_EQ(std::string(buildTime()), ZQTest::Gbk("2018/10/26 周五 14:51:12.94"));
}

// ---- grouping ---------------------------------------------------------------------

struct Want {
    double open, high, low, close;
    std::int32_t volume;
    std::int64_t startTime, endTime, time, tradingDay;
    std::int32_t firstBarIndex;
};

struct UnitCase {
    const char* name;
    std::int32_t unit, count;
    const char* sessions;
    std::int32_t dataUnit;
    std::vector<ZQKLineRecord> records;
    std::vector<Want> candles;
};

std::ostream& operator<<(std::ostream& os, const UnitCase& c) { return os << c.name; }

std::vector<UnitCase> UnitCases() {
    std::vector<UnitCase> cases;
    {
        // Five-minute candles: seven bars of one trading day (its night session
        // on the evening before), then three of the next.
        const std::int64_t d1 = Bj(2026, 1, 7), d2 = Bj(2026, 1, 8);
        auto n1 = [](int m) { return Bj(2026, 1, 6, 21, m); };
        auto n2 = [](int m) { return Bj(2026, 1, 7, 21, m); };
        std::vector<ZQKLineRecord> r = {
            R(n1(0), d1, 100, 102, 99, 101, 10), R(n1(1), d1, 101, 103, 100, 102, 25),
            R(n1(2), d1, 102, 120, 101, 103, 45), R(n1(3), d1, 103, 105, 90, 104, 60),
            R(n1(4), d1, 104, 106, 103, 105, 80), R(n1(5), d1, 105, 107, 104, 106, 90),
            R(n1(6), d1, 106, 108, 105, 107, 120), R(n2(0), d2, 200, 202, 199, 201, 5),
            R(n2(1), d2, 201, 203, 200, 202, 12), R(n2(2), d2, 202, 204, 201, 203, 30)};
        r[0].secondCount = 7;
        cases.push_back({"MinuteFiveAcrossTradingDays", ZQPeriodMinute, 5, kNight, ZQPeriodMinute, r,
                         {{100, 120, 90, 105, 80, n1(0), n1(5), n1(0), d1, 0},
                          // volume: growth of the running volume since the candle before
                          {105, 108, 104, 107, 40, n1(5), n1(7), n1(5), d1, 5},
                          // a new trading day starts the running volume over; the newest
                          // candle ends at its newest bar
                          {200, 204, 199, 203, 30, n2(0), n2(2), n2(2), d2, 7}}});
    }
    {
        // Hours of session time: 09:00-10:00, 10:00-11:15 (across the break),
        // 11:15-14:15 (across lunch), then a new trading day.
        const std::int64_t d1 = Bj(2026, 1, 7), d2 = Bj(2026, 1, 8);
        std::vector<ZQKLineRecord> r = {R(Bj(2026, 1, 7, 9, 30), d1, 10, 12, 9, 11, 100),
                                        R(Bj(2026, 1, 7, 10, 45), d1, 11, 13, 10, 12, 250),
                                        R(Bj(2026, 1, 7, 13, 45), d1, 12, 14, 11, 13, 400),
                                        R(Bj(2026, 1, 8, 9, 30), d2, 13, 15, 12, 14, 30)};
        cases.push_back({"HourRunningVolumes", ZQPeriodHour, 1, kDayOnly, ZQPeriodHour, r,
                         {{10, 12, 9, 11, 100, Bj(2026, 1, 7, 9), Bj(2026, 1, 7, 10), r[0].time, d1, 0},
                          {11, 13, 10, 12, 150, Bj(2026, 1, 7, 10), Bj(2026, 1, 7, 11, 15), r[1].time, d1, 1},
                          {12, 14, 11, 13, 150, Bj(2026, 1, 7, 11, 15), Bj(2026, 1, 7, 14, 15), r[2].time, d1, 2},
                          {13, 15, 12, 14, 30, Bj(2026, 1, 8, 9), r[3].time, r[3].time, d2, 3}}});
    }
    {
        // Five-day candles split at the change of year.
        auto day = [](int y, int m, int d, double o, double h, double l, double c, std::int32_t v) {
            return R(Bj(y, m, d, 15), Bj(y, m, d), o, h, l, c, v);
        };
        std::vector<ZQKLineRecord> r = {day(2026, 12, 28, 50, 55, 48, 52, 1000), day(2026, 12, 29, 52, 58, 51, 57, 1100),
                                        day(2026, 12, 30, 57, 60, 54, 55, 1200), day(2026, 12, 31, 55, 56, 50, 53, 1300),
                                        day(2027, 1, 4, 53, 54, 49, 50, 1400), day(2027, 1, 5, 50, 52, 47, 51, 1500)};
        cases.push_back({"DayFiveSplitAtTheYear", ZQPeriodDay, 5, kDayOnly, ZQPeriodDay, r,
                         {{50, 60, 48, 53, 4600, Bj(2026, 12, 28, 9), Bj(2026, 12, 31, 15), r[0].time,
                           Bj(2026, 12, 31), 0},
                          {53, 54, 47, 51, 2900, Bj(2027, 1, 4, 9), Bj(2027, 1, 5, 15), r[5].time, Bj(2027, 1, 5), 4}}});
    }
    for (std::int32_t count : {1, 2}) {
        // Quarters from month bars given as months; any count stays within a quarter.
        auto month = [](int m, double o, double h, double l, double c, std::int32_t v) {
            return R(Bj(2026, m, 10, 15), Bj(2026, m, 10), o, h, l, c, v);
        };
        std::vector<ZQKLineRecord> r = {month(1, 10, 12, 9, 11, 100),  month(2, 11, 15, 10, 14, 200),
                                        month(3, 14, 16, 13, 15, 300), month(4, 15, 18, 14, 17, 400),
                                        month(5, 17, 19, 12, 13, 500), month(6, 13, 14, 11, 12, 600)};
        cases.push_back({count == 1 ? "QuarterFromMonths" : "QuarterCountTwoStaysAQuarter", ZQPeriodQuarter, count,
                         kDayOnly, ZQPeriodMonth, r,
                         {{10, 16, 9, 15, 600, Bj(2026, 1, 1, 9), Bj(2026, 3, 31, 15), r[0].time, r[2].tradingDay, 0},
                          {15, 19, 11, 12, 1500, Bj(2026, 4, 1, 9), r[5].time, r[5].time, r[5].tradingDay, 3}}});
    }
    return cases;
}

class UnitGroupingTest : public ChartHost, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(UnitGroupingTest, CandlesFromHandComputedBars) {
    const UnitCase& c = GetParam();
    CZQKLineFactory* f = Make(c.count, c.unit, c.sessions);
    Feed(f, c.records, c.dataUnit);
    const std::vector<ZQCandleStickData> got = Candles(f);
    ASSERT_EQ(got.size(), c.candles.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("candle " + std::to_string(i));
        const ZQCandleStickData& g = got[i];
        const Want& w = c.candles[i];
        EXPECT_EQ(g.open, w.open);
        EXPECT_EQ(g.high, w.high);
        EXPECT_EQ(g.low, w.low);
        EXPECT_EQ(g.close, w.close);
        EXPECT_EQ(g.volume, w.volume);
        EXPECT_EQ(g.startTime, w.startTime);
        EXPECT_EQ(g.endTime, w.endTime);
        EXPECT_EQ(g.time, w.time);
        EXPECT_EQ(g.tradingDay, w.tradingDay);
        EXPECT_EQ(g.firstBarIndex, w.firstBarIndex);
        EXPECT_EQ(g.secondCount, c.records[static_cast<std::size_t>(w.firstBarIndex)].secondCount);
    }
    EXPECT_EQ(ZQIndicatorGetCandlestickData(ZQIndicatorGetCandlestick(f), -1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Units, UnitGroupingTest, ::testing::ValuesIn(UnitCases()),
                         [](const ::testing::TestParamInfo<UnitCase>& i) { return std::string(i.param.name); });

// A trading day whose running volume soon passes the whole of the day before
// (a quiet half day): its first candle holds its own total, not the difference
// to the other day's, whether the days arrive in order or the older as history.
struct DayChangeCase {
    const char* name;
    std::int32_t unit;
    bool olderAsHistory;
};

std::ostream& operator<<(std::ostream& os, const DayChangeCase& c) { return os << c.name; }

class VolumeAcrossDaysTest : public ChartHost, public ::testing::WithParamInterface<DayChangeCase> {};

TEST_P(VolumeAcrossDaysTest, FirstCandleOfADayHoldsItsOwnTotal) {
    const DayChangeCase& k = GetParam();
    const std::int64_t d1 = Bj(2026, 1, 7), d2 = Bj(2026, 1, 8);
    const std::int64_t step = k.unit == ZQPeriodHour ? 3600 : 60;
    const std::vector<ZQKLineRecord> first = {R(Bj(2026, 1, 7, 9, 0), d1, 1, 1, 1, 1, 10),
                                              R(Bj(2026, 1, 7, 9, 0) + step, d1, 1, 1, 1, 1, 20)};
    const std::vector<ZQKLineRecord> second = {R(Bj(2026, 1, 8, 9, 0), d2, 1, 1, 1, 1, 50),
                                               R(Bj(2026, 1, 8, 9, 0) + step, d2, 1, 1, 1, 1, 60)};
    CZQKLineFactory* f = Make(1, k.unit, kDayOnly);
    if (k.olderAsHistory) {
        Feed(f, second, k.unit);
        Feed(f, first, k.unit);
    } else {
        Feed(f, first, k.unit);
        Feed(f, second, k.unit);
    }
    const std::vector<ZQCandleStickData> got = Candles(f, FirstIndex(f));
    ASSERT_EQ(got.size(), 4u);
    const std::int32_t want[] = {10, 10, 50, 10};
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].volume, want[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Orders, VolumeAcrossDaysTest,
                         ::testing::Values(DayChangeCase{"MinutesInOrder", ZQPeriodMinute, false},
                                           DayChangeCase{"MinutesOlderAsHistory", ZQPeriodMinute, true},
                                           DayChangeCase{"HoursInOrder", ZQPeriodHour, false},
                                           DayChangeCase{"HoursOlderAsHistory", ZQPeriodHour, true}),
                         [](const ::testing::TestParamInfo<DayChangeCase>& i) { return std::string(i.param.name); });

// ---- creation and period changes ----------------------------------------------------

TEST(ChartCreationTest, RefusesWhatCannotBeAChart) {
    EXPECT_EQ(ZQFactoryCreate(nullptr, 1, ZQPeriodMinute), nullptr);
    EXPECT_EQ(ZQFactoryCreate("", 1, ZQPeriodMinute), nullptr);
    EXPECT_EQ(ZQFactoryCreate("x", 0, ZQPeriodMinute), nullptr);
    EXPECT_EQ(ZQFactoryCreate("x", -3, ZQPeriodMinute), nullptr);
    // Null handles are never dereferenced.
    ZQFactorySetCallback(nullptr, nullptr);
    ZQFactorySetOpenCloseTime(nullptr, kNight, "SHFE");
    ZQFactoryUpdateMarketData(nullptr, nullptr, 1, 1);
    ZQSetFactoryPreiodUnit(nullptr, 1, 1);
    ZQFactoryClearMarketData(nullptr, 1);
    ZQFactoryDestory(nullptr);
    EXPECT_EQ(ZQIndicatorGetCandlestick(nullptr), nullptr);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(nullptr, 0), nullptr);
    EXPECT_EQ(ZQIndicatorGetCandlestickByUpdateTime(nullptr, 0), nullptr);
    std::int32_t index = 5;
    EXPECT_FALSE(ZQIndicatorGetCandlestickIndexByUpdateTime(nullptr, 0, &index));
    EXPECT_EQ(index, 5);
}

// Ten minute bars of one evening at 21:00..21:09 of trading day 2026-01-07.
std::vector<ZQKLineRecord> TenMinutes(double base = 100) {
    std::vector<ZQKLineRecord> r;
    for (int m = 0; m < 10; ++m)
        r.push_back(R(Bj(2026, 1, 6, 21, m), Bj(2026, 1, 7), base + m, base + m + 2, base + m - 1, base + m + 1,
                      10 * (m + 1)));
    return r;
}

using ChartFactoryTest = ChartHost;

TEST_F(ChartFactoryTest, MinuteChartsTakeNoBarsBeforeTheirSessions) {
    CZQKLineFactory* f = Make(1, ZQPeriodMinute, "");
    Feed(f, TenMinutes(), ZQPeriodMinute);
    EXPECT_TRUE(Candles(f).empty());
    ZQFactorySetOpenCloseTime(f, kNight, "SHFE");
    Feed(f, TenMinutes(), ZQPeriodMinute);
    EXPECT_EQ(Candles(f).size(), 10u);
}

// A chart that never got sessions passes its empty texts on when it moves to
// the minute unit: the instrument's minute series keeps the sessions that
// another chart gave it, and that chart keeps taking bars.
TEST_F(ChartFactoryTest, PeriodChangeWithoutSessionsKeepsTheSharedCalendar) {
    CZQKLineFactory* minute = Make(1, ZQPeriodMinute);
    CZQKLineFactory* day = MakeOn(ids.back(), 1, ZQPeriodDay, "");
    ZQSetFactoryPreiodUnit(day, 1, ZQPeriodMinute);
    Feed(minute, TenMinutes(), ZQPeriodMinute);
    EXPECT_EQ(Candles(minute).size(), 10u);
}

TEST_F(ChartFactoryTest, UnitsAFactoryDoesNotTakeAreIgnored) {
    CZQKLineFactory* day = Make(1, ZQPeriodDay);
    std::vector<ZQKLineRecord> two = {TenMinutes()[0], TenMinutes()[1]};
    Feed(day, two, ZQPeriodMinute);  // minute history is not a day chart's
    EXPECT_TRUE(Candles(day).empty());
    Feed(day, {TenMinutes()[0]}, ZQPeriodMinute);  // one live minute record is
    ASSERT_EQ(Candles(day).size(), 1u);
    EXPECT_EQ(Candles(day)[0].close, 101);
}

TEST_F(ChartFactoryTest, PeriodCountBelowOneIsIgnored) {
    CZQKLineFactory* f = Make(5, ZQPeriodMinute);
    Feed(f, TenMinutes(), ZQPeriodMinute);
    const std::vector<ZQCandleStickData> before = Candles(f);
    ASSERT_EQ(before.size(), 2u);
    ZQSetFactoryPreiodUnit(f, 0, ZQPeriodMinute);
    ZQSetFactoryPreiodUnit(f, -2, ZQPeriodDay);
    const std::vector<ZQCandleStickData> after = Candles(f);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(std::memcmp(before.data(), after.data(), sizeof(ZQCandleStickData) * 2), 0);
    // A later valid change still works.
    ZQSetFactoryPreiodUnit(f, 2, ZQPeriodMinute);
    EXPECT_EQ(Candles(f).size(), 5u);
}

TEST_F(ChartFactoryTest, PeriodChangeRealignsTheNewestCandleOnTheTimeAxis) {
    CZQKLineFactory* f = Make(1, ZQPeriodMinute);
    CZQCoordinateAxis* time = ZQCoordinateAxisCreate(f, 100);
    CZQCoordinateAxis* value = ZQCoordinateAxisCreate(f, 300);
    IZQChartIndicator* c = ZQIndicatorGetCandlestick(f);
    ZQSetIndicatorAxis(c, time, value);
    Feed(f, TenMinutes(), ZQPeriodMinute);
    const std::int32_t last = ZQCoordinateAxisGetCoordinate(time, -1)->index;
    ASSERT_NE(ZQIndicatorGetCandlestickData(c, last), nullptr);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, last)->close, 110);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, last + 1), nullptr);

    ZQSetFactoryPreiodUnit(f, 3, ZQPeriodMinute);  // 0-2, 3-5, 6-8, 9
    ASSERT_NE(ZQIndicatorGetCandlestickData(c, last), nullptr);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, last)->firstBarIndex, 9);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, last - 3)->firstBarIndex, 0);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, last - 4), nullptr);
}

TEST_F(ChartFactoryTest, FactoriesOfOneInstrumentAndUnitShareTheSeries) {
    CZQKLineFactory* a = Make(1, ZQPeriodMinute);
    CZQKLineFactory* early = MakeOn(ids.back(), 2, ZQPeriodMinute);
    Feed(a, TenMinutes(), ZQPeriodMinute);
    EXPECT_EQ(Candles(a).size(), 10u);
    EXPECT_TRUE(Candles(early).empty());  // built at its next rebuild
    // A new factory builds from the bars already there.
    CZQKLineFactory* late = MakeOn(ids.back(), 5, ZQPeriodMinute);
    ASSERT_EQ(Candles(late).size(), 2u);
    EXPECT_EQ(Candles(late)[1].close, 110);
    ZQSetFactoryPreiodUnit(early, 2, ZQPeriodMinute);
    EXPECT_EQ(Candles(early).size(), 5u);
    // A live bar through one factory lands in the series of all.
    ZQKLineRecord live = R(Bj(2026, 1, 6, 21, 10), Bj(2026, 1, 7), 111, 115, 110, 114, 120);
    Feed(late, {live}, ZQPeriodMinute);
    ASSERT_EQ(Candles(late).size(), 3u);
    EXPECT_EQ(Candles(late)[2].close, 114);
    ZQSetFactoryPreiodUnit(a, 1, ZQPeriodMinute);
    EXPECT_EQ(Candles(a).size(), 11u);
    // Destroying a factory leaves the series and its bars.
    ZQFactoryDestory(a);
    Forget(a);
    CZQKLineFactory* again = MakeOn(ids.back(), 1, ZQPeriodMinute);
    EXPECT_EQ(Candles(again).size(), 11u);
}

TEST_F(ChartFactoryTest, ClearMarketDataEmptiesTheSeriesAndMatchingCharts) {
    CZQKLineFactory* f = Make(1, ZQPeriodMinute);
    CZQKLineFactory* day = MakeOn(ids.back(), 1, ZQPeriodDay);
    Feed(f, TenMinutes(), ZQPeriodMinute);
    Feed(day, {R(Bj(2026, 1, 7, 15), Bj(2026, 1, 7), 1, 2, 0, 1, 5)}, ZQPeriodDay);
    ZQFactoryClearMarketData(ids.back().c_str(), ZQPeriodMinute);
    EXPECT_TRUE(Candles(f).empty());
    EXPECT_EQ(Candles(day).size(), 1u);
    CZQKLineFactory* fresh = MakeOn(ids.back(), 1, ZQPeriodMinute);
    EXPECT_TRUE(Candles(fresh).empty());
    // Also with no factory of that unit: the day chart moved to minutes, its day
    // bars are gone when it comes back.
    ZQSetFactoryPreiodUnit(day, 1, ZQPeriodMinute);
    ZQFactoryClearMarketData(ids.back().c_str(), ZQPeriodDay);
    ZQSetFactoryPreiodUnit(day, 1, ZQPeriodDay);
    EXPECT_TRUE(Candles(day).empty());
    ZQFactoryClearMarketData(NewInstrument("nobody").c_str(), ZQPeriodWeek);
}

// History that renumbers the day bars under candles of five days: every candle
// is rebuilt, so each bar lies in exactly one, and the newest keeps its index.
TEST_F(ChartFactoryTest, DayHistoryRebuildsEveryCandleOfSeveralDays) {
    std::vector<ZQKLineRecord> days;  // the weekdays of 2026-01-05 .. 2026-01-30
    for (int d = 5; d <= 30; ++d) {
        const std::int64_t t = Bj(2026, 1, d);
        const int weekday = static_cast<int>(((t + 28800) / 86400 + 4) % 7);  // 1970-01-01 was a Thursday
        if (weekday == 0 || weekday == 6) continue;
        days.push_back(R(Bj(2026, 1, d, 15), t, d, d + 0.5, d - 0.5, d + 0.25, d));
    }
    ASSERT_EQ(days.size(), 20u);
    CZQKLineFactory* f = Make(5, ZQPeriodDay, kDayOnly);
    Feed(f, std::vector<ZQKLineRecord>(days.begin() + 8, days.end()), ZQPeriodDay);  // from the 15th
    ASSERT_EQ(Candles(f).size(), 3u);
    IZQChartIndicator* c = ZQIndicatorGetCandlestick(f);
    const std::int32_t newest = 2;
    ASSERT_EQ(ZQIndicatorGetCandlestickData(c, newest)->close, 30.25);

    Feed(f, std::vector<ZQKLineRecord>(days.begin(), days.begin() + 8), ZQPeriodDay);
    const std::int32_t first = FirstIndex(f);
    const std::vector<ZQCandleStickData> got = Candles(f, first);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(first + 3, newest);
    const struct { int open; double close; std::int32_t volume, firstBar; } want[] = {
        {5, 9.25, 5 + 6 + 7 + 8 + 9, -8}, {12, 16.25, 12 + 13 + 14 + 15 + 16, -3},
        {19, 23.25, 19 + 20 + 21 + 22 + 23, 2}, {26, 30.25, 26 + 27 + 28 + 29 + 30, 7}};
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].open, want[i].open) << i;
        EXPECT_EQ(got[i].close, want[i].close) << i;
        EXPECT_EQ(got[i].volume, want[i].volume) << i;
        EXPECT_EQ(got[i].firstBarIndex, want[i].firstBar) << i;
    }
}

// History that splits the newest candle's bars over two candles: the one that
// holds the newest bar keeps the index, past which the alignment put nothing.
TEST_F(ChartFactoryTest, DayHistoryThatSplitsTheNewestCandleKeepsTheNewestIndex) {
    std::vector<ZQKLineRecord> days;  // the weekdays of 2026-01-02 .. 2026-01-30, one lot each
    for (int d = 2; d <= 30; ++d) {
        const std::int64_t t = Bj(2026, 1, d);
        const int weekday = static_cast<int>(((t + 28800) / 86400 + 4) % 7);
        if (weekday == 0 || weekday == 6) continue;
        days.push_back(R(Bj(2026, 1, d, 15), t, d, d + 0.5, d - 0.5, d + 0.25, 1));
    }
    ASSERT_EQ(days.size(), 21u);
    CZQKLineFactory* f = Make(5, ZQPeriodDay, kDayOnly);
    Feed(f, std::vector<ZQKLineRecord>(days.begin() + 6, days.end()), ZQPeriodDay);  // 01-12 .. 01-30
    IZQChartIndicator* c = ZQIndicatorGetCandlestick(f);
    ASSERT_EQ(FirstIndex(f), 0);
    ASSERT_EQ(ZQIndicatorGetLastIndex(c), 2);

    Feed(f, std::vector<ZQKLineRecord>(days.begin(), days.begin() + 6), ZQPeriodDay);  // 01-02 .. 01-09
    EXPECT_EQ(FirstIndex(f), -2);
    EXPECT_EQ(ZQIndicatorGetLastIndex(c), 2);
    const std::vector<ZQCandleStickData> got = Candles(f, -2);
    ASSERT_EQ(got.size(), 5u);
    const struct { double close; std::int32_t volume, firstBar; } want[] = {
        {8.25, 5, -6}, {15.25, 5, -1}, {22.25, 5, 4}, {29.25, 5, 9}, {30.25, 1, 14}};
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].close, want[i].close) << i;
        EXPECT_EQ(got[i].volume, want[i].volume) << i;
        EXPECT_EQ(got[i].firstBarIndex, want[i].firstBar) << i;
    }
}

// The same for a second chart of the series: history that another chart loaded
// renumbers the bars under its candles too, so its next update rebuilds them all.
TEST_F(ChartFactoryTest, DayHistoryThroughAnotherChartRebuildsOnTheNextUpdate) {
    std::vector<ZQKLineRecord> days;  // the weekdays of 2026-01-05 .. 2026-01-30, then Monday 02-02
    for (int d = 5; d <= 33; ++d) {
        const std::int64_t t = Bj(2026, 1, 5) + (d - 5) * 86400;
        const int weekday = static_cast<int>(((t + 28800) / 86400 + 4) % 7);
        if (weekday == 0 || weekday == 6) continue;
        days.push_back(R(t + 15 * 3600, t, d, d + 0.5, d - 0.5, d + 0.25, d));
    }
    ASSERT_EQ(days.size(), 21u);
    CZQKLineFactory* loader = Make(5, ZQPeriodDay, kDayOnly);
    Feed(loader, std::vector<ZQKLineRecord>(days.begin() + 8, days.end() - 1), ZQPeriodDay);  // from the 15th
    CZQKLineFactory* other = MakeOn(ids.back(), 5, ZQPeriodDay, kDayOnly);
    ASSERT_EQ(Candles(other).size(), 3u);
    Feed(loader, std::vector<ZQKLineRecord>(days.begin(), days.begin() + 8), ZQPeriodDay);
    Feed(other, {days.back()}, ZQPeriodDay);  // the next day arrives through the other chart

    const std::int32_t first = FirstIndex(other);
    const std::vector<ZQCandleStickData> got = Candles(other, first);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(first + 3, 2);  // the candle of the newest before the update kept its index
    const struct { double open, close; std::int32_t volume, firstBar; } want[] = {
        {5, 9.25, 5 + 6 + 7 + 8 + 9, -8}, {12, 16.25, 12 + 13 + 14 + 15 + 16, -3},
        {19, 23.25, 19 + 20 + 21 + 22 + 23, 2}, {26, 30.25, 26 + 27 + 28 + 29 + 30, 7}, {33, 33.25, 33, 12}};
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].open, want[i].open) << i;
        EXPECT_EQ(got[i].close, want[i].close) << i;
        EXPECT_EQ(got[i].volume, want[i].volume) << i;
        EXPECT_EQ(got[i].firstBarIndex, want[i].firstBar) << i;
    }
}

// The hour of a Friday night session that goes on on Monday morning: its bar
// ends with a Monday minute, and its candle still starts on Saturday at 02:00,
// so the night's minutes find it.
TEST_F(ChartFactoryTest, HourAcrossTheWeekendStartsOnFridayNight) {
    CZQKLineFactory* f = Make(1, ZQPeriodHour, "21:00-02:30,09:00-10:15,10:30-11:30,13:30-15:00");
    const std::int64_t monday = Bj(2026, 1, 12);
    std::vector<ZQKLineRecord> minutes;
    for (int m = 110; m < 150; ++m) minutes.push_back(R(Bj(2026, 1, 10) + m * 60, monday, m, m + 1, m - 1, m, m));
    for (int m = 540; m < 575; ++m) minutes.push_back(R(monday + m * 60, monday, m, m + 1, m - 1, m, m));
    for (const ZQKLineRecord& r : minutes) Feed(f, {r}, ZQPeriodMinute);
    const std::vector<ZQCandleStickData> got = Candles(f);
    ASSERT_EQ(got.size(), 3u);  // 01:00-02:00, 02:00-09:30 (across the weekend), 09:30-10:30
    EXPECT_EQ(got[1].startTime, Bj(2026, 1, 10, 2, 0));
    EXPECT_EQ(got[1].endTime, Bj(2026, 1, 12, 9, 30));
    EXPECT_EQ(got[1].open, 120);
    EXPECT_EQ(got[1].close, 569);
    IZQChartIndicator* c = ZQIndicatorGetCandlestick(f);
    for (std::int64_t t : {Bj(2026, 1, 10, 2, 15), Bj(2026, 1, 12, 9, 15)}) {
        std::int32_t index = -1;
        EXPECT_TRUE(ZQIndicatorGetCandlestickIndexByUpdateTime(c, t, &index)) << t;
        EXPECT_EQ(index, 1) << t;
    }
}

// A week bar whose trading day is a Sunday lies outside its own week (a Sunday
// belongs to the week after), so the group asked for around it can end at it
// or start past it. Building stops there instead of adding that group forever.
TEST_F(ChartFactoryTest, WeekBarsOutsideTheirOwnWeekEndTheBuild) {
    auto week = [](int day) { return R(Bj(2026, 1, day, 15), Bj(2026, 1, day), day, day + 1, day - 1, day, day); };
    {
        // Friday, then the Sunday after it: newer bars.
        CZQKLineFactory* f = Make(2, ZQPeriodWeek, kDayOnly);
        Feed(f, {week(9), week(11)}, ZQPeriodWeek);
        const std::vector<ZQCandleStickData> got = Candles(f);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].open, 9);
        EXPECT_EQ(got[0].firstBarIndex, 0);
    }
    {
        // A Saturday, then history that puts the Sunday after it in front: older bars.
        CZQKLineFactory* f = Make(2, ZQPeriodWeek, kDayOnly);
        Feed(f, {week(10)}, ZQPeriodWeek);
        Feed(f, {week(11), week(10)}, ZQPeriodWeek);
        EXPECT_EQ(FirstIndex(f), 0);
        const std::vector<ZQCandleStickData> got = Candles(f);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].open, 10);
    }
}

// A calendar that cannot tell a candle's period leaves its times at 0: the
// record's reserved bytes, which lie where those times go, never show.
TEST_F(ChartFactoryTest, CandleTimesWithoutACalendarAreZeroNotTheRecordsBytes) {
    CZQKLineFactory* f = Make(1, ZQPeriodDay, "");
    std::vector<ZQKLineRecord> r = {R(Bj(2026, 1, 7, 15), Bj(2026, 1, 7), 1, 2, 0, 1, 5),
                                    R(Bj(2026, 1, 8, 15), Bj(2026, 1, 8), 1, 2, 0, 1, 5)};
    for (ZQKLineRecord& x : r) std::memset(x.reserved, 0xAB, sizeof x.reserved);
    Feed(f, r, ZQPeriodDay);
    const std::vector<ZQCandleStickData> got = Candles(f);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].startTime, 0);
    EXPECT_EQ(got[0].endTime, 0);
    EXPECT_EQ(got[1].startTime, 0);
    EXPECT_EQ(got[1].endTime, r[1].time);  // the newest ends at its newest bar
}

// ---- pixels ------------------------------------------------------------------------------

class ChartPixelTest : public ChartHost {
protected:
    void SetUp() override {
        ChartHost::SetUp();
        f = Make(1, ZQPeriodMinute);
        time = ZQCoordinateAxisCreate(f, 100);   // four entries: pixels 0, 30, 60, 90
        value = ZQCoordinateAxisCreate(f, 300);
        c = ZQIndicatorGetCandlestick(f);
    }
    // Old bars far above, then four visible ones spanning 3480..3520.
    static std::vector<ZQKLineRecord> Bars() {
        std::vector<ZQKLineRecord> r;
        const std::int64_t d = Bj(2026, 1, 7);
        for (int m = 0; m < 6; ++m) r.push_back(R(Bj(2026, 1, 6, 21, m), d, 4500, 5000, 4000, 4600, 10 * (m + 1)));
        r.push_back(R(Bj(2026, 1, 6, 21, 6), d, 3500, 3520, 3490, 3510, 70));
        r.push_back(R(Bj(2026, 1, 6, 21, 7), d, 3495, 3505, 3480, 3485, 80));
        r.push_back(R(Bj(2026, 1, 6, 21, 8), d, 3490, 3500, 3485, 3500, 90));
        r.push_back(R(Bj(2026, 1, 6, 21, 9), d, 3500, 3515, 3495, 3505, 100));
        return r;
    }
    void ExpectPlaced(std::int32_t index) {
        SCOPED_TRACE("candle " + std::to_string(index));
        const ZQCandleStickData* d = ZQIndicatorGetCandlestickData(c, index);
        ASSERT_NE(d, nullptr);
        const ZQAxisCoordinate* x = ZQCoordinateAxisGetCoordinate(time, index - ZQCoordinateAxisGetCoordinate(time, 0)->index);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(d->highX, x->pixel);
        EXPECT_EQ(d->lowX, x->pixel);
        EXPECT_EQ(d->highY, ZQCoordinateAxisGetPxByValue(value, d->high));
        EXPECT_EQ(d->lowY, ZQCoordinateAxisGetPxByValue(value, d->low));
        const std::int32_t yOpen = ZQCoordinateAxisGetPxByValue(value, d->open);
        const std::int32_t yClose = ZQCoordinateAxisGetPxByValue(value, d->close);
        EXPECT_EQ(d->bodyY, std::min(yOpen, yClose));
        EXPECT_EQ(d->bodyHeight, std::abs(yClose - yOpen));
        EXPECT_EQ(d->bodyLeft, x->pixel - d->bodyWidth / 2);
    }

    CZQKLineFactory* f = nullptr;
    CZQCoordinateAxis* time = nullptr;
    CZQCoordinateAxis* value = nullptr;
    IZQChartIndicator* c = nullptr;
};

TEST_F(ChartPixelTest, VisibleCandlesFitTheValueGridAndSitOnTheTimeGrid) {
    ZQSetIndicatorAxis(c, time, value);
    ZQCoordinateAxisSetAutoZoom(value);
    Feed(f, Bars(), ZQPeriodMinute);
    // The newest candle sits on the last entry: the visible ones are 6..9.
    ASSERT_EQ(ZQCoordinateAxisGetCoordinate(time, -1)->index, 3);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, 3)->close, 3505);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, -6)->firstBarIndex, 0);

    // The value grid over 3480..3520 only: step 5, 37 pixels, the range centred.
    EXPECT_EQ(ZQCoordinateAxisGetBarSize(value), 37);
    EXPECT_EQ(ZQCoordinateAxisGetScale(value), 5.0 / 37);
    ASSERT_EQ(ZQCoordinateAxisSize(value), 10);
    EXPECT_EQ(ZQCoordinateAxisGetCoordinate(value, 0)->pixel, -35);
    EXPECT_EQ(ZQCoordinateAxisGetCoordinate(value, 0)->value, 3475.0);
    EXPECT_EQ(ZQCoordinateAxisGetCoordinate(value, -1)->pixel, 298);
    EXPECT_EQ(ZQCoordinateAxisGetCoordinate(value, -1)->value, 3520.0);
    EXPECT_EQ(ZQCoordinateAxisGetPxByValue(value, 3500), 150);
    EXPECT_EQ(ZQCoordinateAxisGetCoordinateByPx(value, 160)->value, 3500.0);

    const ZQCandleStickData* top = ZQIndicatorGetCandlestickData(c, 0);
    EXPECT_EQ(top->highX, 0);
    EXPECT_EQ(top->highY, 298);   // 3520
    EXPECT_EQ(top->bodyWidth, 20);  // two thirds of 30
    EXPECT_EQ(top->bodyLeft, -10);
    const ZQCandleStickData* bottom = ZQIndicatorGetCandlestickData(c, 1);
    EXPECT_EQ(bottom->highX, 30);
    EXPECT_EQ(bottom->lowY, 2);  // 3480
    for (std::int32_t i = 0; i <= 3; ++i) ExpectPlaced(i);
    // Candles off the grid were never placed.
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, -1)->highY, 0);
}

struct BodyCase {
    std::int32_t barSize, width;
};

class ChartBodyTest : public ChartPixelTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(ChartBodyTest, BodyIsTwoThirdsOfTheBarAtLeastOnePixel) {
    Feed(f, Bars(), ZQPeriodMinute);
    ZQSetIndicatorAxis(c, time, value);
    ZQCoordinateAxisSetAutoZoom(value);
    ZQCoordinateAxisSetBarSize(time, GetParam().barSize);
    const std::int32_t last = ZQCoordinateAxisGetCoordinate(time, -1)->index;
    const std::int32_t first = ZQCoordinateAxisGetCoordinate(time, 0)->index;
    for (std::int32_t i = std::max(first, -6); i <= last && i <= 3; ++i) {
        ExpectPlaced(i);
        EXPECT_EQ(ZQIndicatorGetCandlestickData(c, i)->bodyWidth, GetParam().width);
    }
}

INSTANTIATE_TEST_SUITE_P(BarSizes, ChartBodyTest,
                         ::testing::Values(BodyCase{1, 1}, BodyCase{2, 1}, BodyCase{10, 6}, BodyCase{30, 20}));

TEST_F(ChartPixelTest, AttachingRebasesSoTheNewestCandleIsOnTheLastEntry) {
    Feed(f, Bars(), ZQPeriodMinute);
    EXPECT_NE(ZQIndicatorGetCandlestickData(c, 0), nullptr);  // indexes from 0 before
    ZQCoordinateAxisScroll(time, -3000);                      // entries 100..103
    ASSERT_EQ(ZQCoordinateAxisGetCoordinate(time, 0)->index, 100);
    ZQSetIndicatorAxis(c, time, value);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, 103)->close, 3505);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, 94)->firstBarIndex, 0);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, 104), nullptr);
}

// ---- lookup by time ------------------------------------------------------------------------

using ChartLookupTest = ChartHost;

TEST_F(ChartLookupTest, CandleWhosePeriodHoldsTheTime) {
    CZQKLineFactory* f = Make(5, ZQPeriodMinute);
    Feed(f, TenMinutes(), ZQPeriodMinute);  // 21:00-21:05, 21:05-21:09 (the newest bar)
    IZQChartIndicator* c = ZQIndicatorGetCandlestick(f);
    const struct { std::int64_t time; std::int32_t index; } cases[] = {
        {Bj(2026, 1, 6, 20, 59, 59), -1}, {Bj(2026, 1, 6, 21, 0), 0}, {Bj(2026, 1, 6, 21, 3, 30), 0},
        {Bj(2026, 1, 6, 21, 5), 1},  // an end time finds the candle starting there
        {Bj(2026, 1, 6, 21, 8, 59), 1}, {Bj(2026, 1, 6, 21, 9), -1}};
    for (const auto& k : cases) {
        std::int32_t index = 77;
        const bool found = ZQIndicatorGetCandlestickIndexByUpdateTime(c, k.time, &index);
        const ZQCandleStickData* d = ZQIndicatorGetCandlestickByUpdateTime(c, k.time);
        if (k.index < 0) {
            EXPECT_FALSE(found) << k.time;
            EXPECT_EQ(index, 77);
            EXPECT_EQ(d, nullptr);
        } else {
            EXPECT_TRUE(found) << k.time;
            EXPECT_EQ(index, k.index);
            EXPECT_EQ(d, ZQIndicatorGetCandlestickData(c, k.index));
        }
    }
    CZQKLineFactory* empty = Make(1, ZQPeriodMinute);
    EXPECT_FALSE(ZQIndicatorGetCandlestickIndexByUpdateTime(ZQIndicatorGetCandlestick(empty), Bj(2026, 1, 6, 21, 0),
                                                            nullptr));
}

std::vector<ZQKLineRecord> WeekDays() {  // trading days Tuesday 2026-01-06 .. Friday 01-09
    std::vector<ZQKLineRecord> r;
    for (int d = 6; d <= 9; ++d) r.push_back(R(Bj(2026, 1, d, 15), Bj(2026, 1, d), d, d + 1, d - 1, d, 100));
    return r;
}

// At a midnight, a day whose trading opens the evening before can match its
// own candle and the next one: the first is the answer.
TEST_F(ChartLookupTest, MidnightOfADayWithANightSessionFindsThatDaysCandle) {
    CZQKLineFactory* f = Make(1, ZQPeriodDay, kNight);
    Feed(f, WeekDays(), ZQPeriodDay);
    IZQChartIndicator* c = ZQIndicatorGetCandlestick(f);
    ASSERT_EQ(ZQIndicatorGetCandlestickData(c, 1)->startTime, Bj(2026, 1, 6, 21));
    ASSERT_EQ(ZQIndicatorGetCandlestickData(c, 2)->startTime, Bj(2026, 1, 7, 21));
    for (int d = 6; d <= 9; ++d) {
        std::int32_t index = -1;
        ASSERT_TRUE(ZQIndicatorGetCandlestickIndexByUpdateTime(c, Bj(2026, 1, d), &index)) << d;
        EXPECT_EQ(index, d - 6) << d;
    }
    // Not at a midnight: the time itself.
    std::int32_t index = -1;
    ASSERT_TRUE(ZQIndicatorGetCandlestickIndexByUpdateTime(c, Bj(2026, 1, 7, 22), &index));
    EXPECT_EQ(index, 2);
}

TEST_F(ChartLookupTest, MidnightOfADayWithoutANightSessionLooksFromItsOpening) {
    CZQKLineFactory* f = Make(1, ZQPeriodDay, kDayOnly);
    Feed(f, WeekDays(), ZQPeriodDay);
    IZQChartIndicator* c = ZQIndicatorGetCandlestick(f);
    std::int32_t index = -1;
    ASSERT_TRUE(ZQIndicatorGetCandlestickIndexByUpdateTime(c, Bj(2026, 1, 7), &index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(ZQIndicatorGetCandlestickIndexByUpdateTime(c, Bj(2026, 1, 7, 8), &index));
}

// Any int64 the host passes is a time to look up: the ends of the range, and
// the last UTC+8 midnight before the top, hold no candle.
TEST_F(ChartLookupTest, TimesAtTheEndsOfTheRangeFindNothing) {
    CZQKLineFactory* f = Make(1, ZQPeriodDay, kNight);
    Feed(f, WeekDays(), ZQPeriodDay);
    IZQChartIndicator* c = ZQIndicatorGetCandlestick(f);
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t lastMidnight = (kMax / 86400) * 86400 - 28800;
    for (std::int64_t t : {kMax, std::numeric_limits<std::int64_t>::min(), lastMidnight}) {
        std::int32_t index = 77;
        EXPECT_FALSE(ZQIndicatorGetCandlestickIndexByUpdateTime(c, t, &index)) << t;
        EXPECT_EQ(index, 77);
        EXPECT_EQ(ZQIndicatorGetCandlestickByUpdateTime(c, t), nullptr) << t;
    }
}

}  // namespace
