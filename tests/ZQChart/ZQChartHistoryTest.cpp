// Requests for bars through the exports: their arguments and count, candles
// appearing once the host answers, and a host that answers from inside the
// request.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ZQChartHost.h"

using ZQChartTest::Bj;
using ZQChartTest::ChartHost;
using ZQChartTest::kDayOnly;
using ZQChartTest::kNight;
using ZQChartTest::Request;
using ZQChartTest::Tick;

namespace {

// Session minutes of trading day d (2026-01-d, its night on the evening
// before): minute k of the day's 345.
std::int64_t SessionMinute(int d, int k) {
    struct { int h, m, minutes; } s[] = {{21, 0, 120}, {9, 0, 75}, {10, 30, 60}, {13, 30, 90}};
    for (const auto& x : s) {
        if (k < x.minutes) return (x.h == 21 ? Bj(2026, 1, d - 1, 21, 0) : Bj(2026, 1, d, x.h, x.m)) + k * 60;
        k -= x.minutes;
    }
    return 0;
}

// Bars of minutes [from, to) of trading day d, with the running volume.
std::vector<ZQKLineRecord> Minutes(int d, int from, int to) {
    std::vector<ZQKLineRecord> r;
    for (int k = from; k < to; ++k) r.push_back(Tick(SessionMinute(d, k), Bj(2026, 1, d), 1000 + d * 10 + k * 0.5, 10 * (k + 1)));
    return r;
}

class ChartHistoryTest : public ChartHost {
protected:
    // A minute chart without bars whose time axis shows 100 candles.
    CZQKLineFactory* EmptyChart(std::int32_t count = 1) {
        CZQKLineFactory* f = Make(count, ZQPeriodMinute);
        time = ZQCoordinateAxisCreate(f, 2970);
        value = ZQCoordinateAxisCreate(f, 400);
        EXPECT_EQ(ZQCoordinateAxisSize(time), 100);
        c = ZQIndicatorGetCandlestick(f);
        ZQSetIndicatorAxis(c, time, value);
        ZQCoordinateAxisSetAutoZoom(value);
        return f;
    }
    // The same holding the first 100 minutes of 2026-01-08 at indexes 0..99.
    CZQKLineFactory* MinuteChart(std::int32_t count = 1) {
        CZQKLineFactory* f = EmptyChart(count);
        Feed(f, Minutes(8, 0, 100 * count), ZQPeriodMinute);
        return f;
    }

    CZQCoordinateAxis* time = nullptr;
    CZQCoordinateAxis* value = nullptr;
    IZQChartIndicator* c = nullptr;
};

TEST_F(ChartHistoryTest, ACandleBeforeTheFirstAsksOnceForOlderBars) {
    CZQKLineFactory* f = MinuteChart();
    ASSERT_NE(ZQIndicatorGetCandlestickData(c, 0), nullptr);
    ASSERT_EQ(ZQIndicatorGetCandlestickData(c, 99)->firstBarIndex, 99);
    // Building the newest candle looked one bar past the end: newer bars asked for once.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].backward, 0);
    EXPECT_EQ(requests[0].count, 200);
    EXPECT_EQ(requests[0].time, SessionMinute(8, 99));
    requests.clear();

    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, -5), nullptr);
    ASSERT_EQ(requests.size(), 1u);
    const Request& r = requests[0];
    EXPECT_EQ(r.factory, f);
    EXPECT_EQ(r.instrumentId, ids.back());
    EXPECT_EQ(r.unit, ZQPeriodMinute);
    EXPECT_EQ(r.time, SessionMinute(8, 0) - 30);
    EXPECT_EQ(r.count, 101);  // one more than the axis shows
    EXPECT_EQ(r.backward, 1);
    // Outstanding: no second request until candles arrive.
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, -6), nullptr);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, -5), nullptr);
    EXPECT_EQ(requests.size(), 1u);
    // An index at the first candle or after it never asks.
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, 100), nullptr);
    EXPECT_EQ(requests.size(), 1u);

    // The host answers with the 101 last minutes of the day before.
    Feed(f, Minutes(7, 345 - 101, 345), ZQPeriodMinute);
    const ZQCandleStickData* d = ZQIndicatorGetCandlestickData(c, -5);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->time, SessionMinute(7, 340));
    EXPECT_EQ(d->firstBarIndex, -5);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, -101)->time, SessionMinute(7, 244));
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, -102), nullptr);  // asks anew: the candles came
    ASSERT_EQ(Backward().size(), 2u);
    EXPECT_EQ(Backward()[1].time, SessionMinute(7, 244) - 30);
}

TEST_F(ChartHistoryTest, RequestsCountWholeCandlesOfTheFactorysCount) {
    MinuteChart(3);
    requests.clear();
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, ZQCoordinateAxisGetCoordinate(time, 0)->index - 1), nullptr);
    ASSERT_EQ(Backward().size(), 1u);
    EXPECT_EQ(Backward()[0].count, 101 * 3);
}

TEST_F(ChartHistoryTest, NoRequestWithoutTableEntryBarsOrCandles) {
    // No table.
    CZQKLineFactory* f = ZQFactoryCreate(ZQChartTest::NewInstrument("quiet").c_str(), 1, ZQPeriodMinute);
    factories.push_back(f);
    ZQFactorySetOpenCloseTime(f, kNight, "SHFE");
    CZQCoordinateAxis* t = ZQCoordinateAxisCreate(f, 300);
    ZQSetIndicatorAxis(ZQIndicatorGetCandlestick(f), t, t);
    Feed(f, Minutes(8, 0, 20), ZQPeriodMinute);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(ZQIndicatorGetCandlestick(f), -1000), nullptr);
    // A table whose entry is empty.
    ZQFactoryCallback none{};
    ZQFactorySetCallback(f, &none);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(ZQIndicatorGetCandlestick(f), -1000), nullptr);
    // No bars.
    CZQKLineFactory* empty = Make(1, ZQPeriodMinute);
    CZQCoordinateAxis* e = ZQCoordinateAxisCreate(empty, 300);
    ZQSetIndicatorAxis(ZQIndicatorGetCandlestick(empty), e, e);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(ZQIndicatorGetCandlestick(empty), -1000), nullptr);
    // Bars but no candle: a unit the candlestick cannot group shares the minute series.
    CZQKLineFactory* odd = Make(1, 9);
    CZQCoordinateAxis* o = ZQCoordinateAxisCreate(odd, 300);
    ZQSetIndicatorAxis(ZQIndicatorGetCandlestick(odd), o, o);
    Feed(odd, Minutes(8, 0, 20), 9);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(ZQIndicatorGetCandlestick(odd), -1000), nullptr);
    // No time axis.
    CZQKLineFactory* bare = Make(1, ZQPeriodMinute);
    Feed(bare, Minutes(8, 0, 20), ZQPeriodMinute);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(ZQIndicatorGetCandlestick(bare), -1000), nullptr);
    EXPECT_TRUE(Backward().empty());
}

struct YearBackCase {
    int year, month, day;
    int wantYear, wantMonth, wantDay;
};

class ChartYearBackTest : public ChartHost, public ::testing::WithParamInterface<YearBackCase> {};

// Day-based charts ask from a whole calendar year before their oldest bar.
TEST_P(ChartYearBackTest, DayChartsAskFromAYearBeforeTheOldestBar) {
    const YearBackCase& k = GetParam();
    CZQKLineFactory* f = Make(1, ZQPeriodDay, kDayOnly);
    CZQCoordinateAxis* t = ZQCoordinateAxisCreate(f, 100);
    ZQSetIndicatorAxis(ZQIndicatorGetCandlestick(f), t, t);
    Feed(f, {ZQChartTest::Rec(Bj(k.year, k.month, k.day, 15), Bj(k.year, k.month, k.day), 1, 2, 0, 1, 5)},
         ZQPeriodDay);
    const std::int32_t first = ZQCoordinateAxisGetCoordinate(t, -1)->index;
    EXPECT_EQ(ZQIndicatorGetCandlestickData(ZQIndicatorGetCandlestick(f), first - 1), nullptr);
    ASSERT_EQ(Backward().size(), 1u);
    EXPECT_EQ(Backward()[0].time, Bj(k.wantYear, k.wantMonth, k.wantDay, 15));
    EXPECT_EQ(Backward()[0].unit, ZQPeriodDay);
    EXPECT_EQ(Backward()[0].count, 5);  // the 4 entries of the axis and one more
}

INSTANTIATE_TEST_SUITE_P(Dates, ChartYearBackTest,
                         ::testing::Values(YearBackCase{2018, 3, 5, 2017, 3, 5}, YearBackCase{2016, 2, 29, 2015, 3, 1}));

TEST_F(ChartHistoryTest, QuarterChartsAskForMonthsInWholeQuarters) {
    CZQKLineFactory* f = Make(1, ZQPeriodQuarter, kDayOnly);
    CZQCoordinateAxis* t = ZQCoordinateAxisCreate(f, 100);
    ZQSetIndicatorAxis(ZQIndicatorGetCandlestick(f), t, t);
    std::vector<ZQKLineRecord> months;
    for (int m = 1; m <= 6; ++m) months.push_back(ZQChartTest::Rec(Bj(2026, m, 10, 15), Bj(2026, m, 10), 1, 2, 0, 1, 5));
    Feed(f, months, ZQPeriodMonth);
    ASSERT_GE(requests.size(), 1u);
    for (const Request& r : requests) EXPECT_EQ(r.unit, ZQPeriodMonth);
    const std::int32_t first = ZQCoordinateAxisGetCoordinate(t, -1)->index - 1;  // two candles
    EXPECT_EQ(ZQIndicatorGetCandlestickData(ZQIndicatorGetCandlestick(f), first - 1), nullptr);
    ASSERT_EQ(Backward().size(), 1u);
    EXPECT_EQ(Backward()[0].unit, ZQPeriodMonth);
    EXPECT_EQ(Backward()[0].count, 15);
    EXPECT_EQ(Backward()[0].time, Bj(2025, 1, 10, 15));
}

// ---- a host that answers from inside the request ----------------------------------------

// Answering through ZQFactoryUpdateMarketData while the library is building
// candles must not change the series under that loop: the answer is applied
// when the export that asked returns.
TEST_F(ChartHistoryTest, AnswersFromInsideTheRequestArriveWhenTheExportReturns) {
    CZQKLineFactory* f = EmptyChart(1);
    std::int32_t seenInside = -1;
    answer = [&](const Request& r) {
        if (r.backward == 1) {
            Feed(f, Minutes(7, 345 - 101, 345), ZQPeriodMinute);
        } else {
            Feed(f, Minutes(8, 100, 150), ZQPeriodMinute);  // newer bars, as the host has them
        }
        // Not applied yet: no candle holds the bars just given.
        std::int32_t index = 0;
        const std::int64_t given = r.backward == 1 ? SessionMinute(7, 344) : SessionMinute(8, 149);
        seenInside = ZQIndicatorGetCandlestickIndexByUpdateTime(c, given, &index) ? 1 : 0;
    };
    Feed(f, Minutes(8, 0, 100), ZQPeriodMinute);
    // The first load asked for newer bars; they came inside and were added after it.
    ASSERT_GE(requests.size(), 1u);
    EXPECT_EQ(requests[0].backward, 0);
    const std::int32_t newest = ZQCoordinateAxisGetCoordinate(time, -1)->index;
    ASSERT_NE(ZQIndicatorGetCandlestickData(c, newest + 50), nullptr);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, newest + 50)->time, SessionMinute(8, 149));

    EXPECT_EQ(seenInside, 0);
    seenInside = -1;
    std::int32_t begin = 0;
    ASSERT_TRUE(ZQIndicatorGetCandlestickIndexByUpdateTime(c, SessionMinute(8, 0), &begin));
    const std::size_t before = Backward().size();
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, begin - 1), nullptr);  // asks; answered inside
    EXPECT_EQ(Backward().size(), before + 1);
    const ZQCandleStickData* older = ZQIndicatorGetCandlestickData(c, begin - 1);
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->time, SessionMinute(7, 344));
    EXPECT_EQ(seenInside, 0);
    // Every candle in order, one bar each.
    const std::vector<ZQCandleStickData> all = Candles(f, begin - 101);
    ASSERT_EQ(all.size(), 101u + 150u);
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_EQ(all[i].firstBarIndex, all[i - 1].firstBarIndex + 1);
}

// A host that, asked for newer bars while candles are being built, changes the
// chart from inside the request: the build it interrupted must not go on over
// candles or bars that the host replaced.
enum class Inside { ChangePeriod, ClearData, DestroyTimeAxis, DestroyFactory };

struct InsideCase {
    const char* name;
    Inside action;
};

std::ostream& operator<<(std::ostream& os, const InsideCase& c) { return os << c.name; }

class ChartReentryTest : public ChartHistoryTest, public ::testing::WithParamInterface<InsideCase> {};

TEST_P(ChartReentryTest, ExportsCalledFromInsideARequestSeeNoBuildHalfDone) {
    CZQKLineFactory* f = EmptyChart(5);
    bool acted = false;
    answer = [&](const Request& r) {
        if (r.backward != 0 || acted) return;
        acted = true;
        switch (GetParam().action) {
        case Inside::ChangePeriod: ZQSetFactoryPreiodUnit(f, 2, ZQPeriodMinute); break;
        case Inside::ClearData: ZQFactoryClearMarketData(ids.back().c_str(), ZQPeriodMinute); break;
        case Inside::DestroyTimeAxis: ZQCoordinateAxisDestroy(f, time); break;
        case Inside::DestroyFactory:
            ZQFactoryDestory(f);
            Forget(f);
            break;
        }
    };
    Feed(f, Minutes(8, 0, 7), ZQPeriodMinute);
    ASSERT_TRUE(acted);
    if (GetParam().action == Inside::DestroyFactory) return;

    // Every candle from the one that holds the oldest bar left on.
    auto candles = [&] {
        std::int32_t first = 0;
        for (int k = 0; k < 8; ++k)
            if (ZQIndicatorGetCandlestickIndexByUpdateTime(c, SessionMinute(8, k), &first)) return Candles(f, first);
        return std::vector<ZQCandleStickData>{};
    };
    auto firstBars = [&] {
        std::vector<std::int32_t> out;
        for (const ZQCandleStickData& d : candles()) out.push_back(d.firstBarIndex);
        return out;
    };
    switch (GetParam().action) {
    case Inside::ChangePeriod: EXPECT_EQ(firstBars(), (std::vector<std::int32_t>{0, 2, 4, 6})); break;
    case Inside::ClearData: EXPECT_TRUE(firstBars().empty()); break;
    default: EXPECT_EQ(firstBars(), (std::vector<std::int32_t>{0, 5})); break;
    }
    // The chart goes on with the next minute.
    Feed(f, Minutes(8, 7, 8), ZQPeriodMinute);
    const std::vector<ZQCandleStickData> after = candles();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back().close, Minutes(8, 7, 8)[0].close);
}

INSTANTIATE_TEST_SUITE_P(Actions, ChartReentryTest,
                         ::testing::Values(InsideCase{"ChangePeriod", Inside::ChangePeriod},
                                           InsideCase{"ClearData", Inside::ClearData},
                                           InsideCase{"DestroyTimeAxis", Inside::DestroyTimeAxis},
                                           InsideCase{"DestroyFactory", Inside::DestroyFactory}),
                         [](const ::testing::TestParamInfo<InsideCase>& i) { return std::string(i.param.name); });

}  // namespace
