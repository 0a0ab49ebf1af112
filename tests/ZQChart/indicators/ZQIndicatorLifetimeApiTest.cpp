// Indicators as a careless host handles them: unknown factories and axes,
// periods of 0 and of INT32_MAX, handles of the wrong kind, and indicators,
// sources and factories destroyed in any order. Under the sanitizers nothing
// may be read after it is freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "indicators/ZQIndicatorTestSupport.h"

using ZQChartTest::IndicatorChart;
using ZQChartTest::IndicatorKind;
using ZQChartTest::IndicatorKinds;

namespace {

class IndicatorLifetimeTest : public IndicatorChart {
protected:
    std::vector<double> Closes(int n) const {
        std::vector<double> c;
        for (int k = 0; k < n; ++k) c.push_back(100 + 10 * std::sin(k * 0.3));
        return c;
    }
};

TEST_F(IndicatorLifetimeTest, CreateNeedsAFactoryAndAxesThatExist) {
    CZQCoordinateAxis* gone = ZQCoordinateAxisCreate(factory, 100);
    ZQCoordinateAxisDestroy(factory, gone);
    CZQKLineFactory* other = Make(1, ZQPeriodDay);
    ZQFactoryDestory(other);
    Forget(other);
    for (const IndicatorKind& kind : IndicatorKinds()) {
        SCOPED_TRACE(kind.name);
        EXPECT_EQ(kind.create(nullptr, time, pane, 3), nullptr);
        EXPECT_EQ(kind.create(other, nullptr, nullptr, 3), nullptr);
        EXPECT_EQ(kind.create(factory, gone, pane, 3), nullptr);
        EXPECT_EQ(kind.create(factory, time, gone, 3), nullptr);
        // Without axes it is made, but nothing draws it, so it computes nothing.
        IZQChartIndicator* bare = kind.create(factory, nullptr, nullptr, 3);
        ASSERT_NE(bare, nullptr);
        EXPECT_EQ(ZQIndicatorGetLastIndex(bare), -1);
    }
    EXPECT_EQ(ZQIndicatorGetBeginIndex(nullptr), 0);
    EXPECT_EQ(ZQIndicatorGetLastIndex(nullptr), 0);
}

TEST_F(IndicatorLifetimeTest, AMovingAverageTakesNoSourceOfAnotherFactory) {
    Build(Closes(20));
    CZQKLineFactory* other = MakeOn(ids.back(), 1, ZQPeriodDay, ZQChartTest::kDayOnly);
    IZQChartIndicator* foreign = ZQIndicatorCreateCR(other, nullptr, nullptr, 3, ZQPriceClose);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(ZQIndicatorCreateMovingAverage(factory, time, pane, 3, ZQPriceClose, foreign), nullptr);
    EXPECT_EQ(ZQIndicatorCreateCRMovingAverage(factory, time, pane, 3, ZQPriceClose, foreign), nullptr);
    IZQChartIndicator* own = ZQIndicatorCreateCR(factory, time, pane, 3, ZQPriceClose);
    EXPECT_NE(ZQIndicatorCreateCRMovingAverage(factory, time, pane, 3, ZQPriceClose, own), nullptr);
}

// A period below 1 keeps no records; one of INT32_MAX neither hangs nor
// overflows, also while the chart scrolls far away: a window indicator finds
// no full window, the others (partial windows, recursions) stay finite.
TEST_F(IndicatorLifetimeTest, PeriodsBelowOneAndHugePeriodsKeepNoRecords) {
    Build(Closes(40));
    for (std::int32_t period : {0, -1, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
        for (const IndicatorKind& kind : IndicatorKinds()) {
            if (kind.name == "Volume" || kind.name == "OnBalanceVolume") continue;  // no period
            SCOPED_TRACE(kind.name + " " + std::to_string(period));
            IZQChartIndicator* indicator = kind.create(factory, time, pane, period);
            ASSERT_NE(indicator, nullptr);
            ZQCoordinateAxisScroll(time, 1 << 30);
            ZQCoordinateAxisScroll(time, -(1 << 30));
            Feed(factory, Days({111}, {}, 40), ZQPeriodDay);
            const std::vector<double> newest = kind.values(indicator, ZQIndicatorGetLastIndex(candles));
            if (period < 1) {
                EXPECT_EQ(ZQIndicatorGetLastIndex(indicator), -1);
                EXPECT_TRUE(newest.empty());
            }
            for (double v : newest) EXPECT_TRUE(std::isfinite(v)) << v;
            ZQIndicatorDestory(factory, indicator);
        }
    }
    // The price pane still fits the candles alone.
    EXPECT_GT(ZQCoordinateAxisGetScale(prices), 0.0);
}

// Each getter reads only its own kind; the candlestick and every other kind
// give null.
TEST_F(IndicatorLifetimeTest, AGetterGivenAnotherKindGivesNull) {
    Build(Closes(30));
    std::vector<IZQChartIndicator*> made;
    for (const IndicatorKind& kind : IndicatorKinds()) made.push_back(kind.create(factory, time, pane, 3));
    const std::int32_t last = ZQIndicatorGetLastIndex(candles);
    for (std::size_t g = 0; g < IndicatorKinds().size(); ++g) {
        const IndicatorKind& getter = IndicatorKinds()[g];
        EXPECT_TRUE(getter.values(candles, last).empty()) << getter.name;
        for (std::size_t k = 0; k < made.size(); ++k) {
            const bool sameClass = k == g || (IndicatorKinds()[k].name == "MovingAverage" && getter.name == "MovingAverage");
            EXPECT_EQ(getter.values(made[k], last).empty(), !sameClass) << getter.name << " on " << IndicatorKinds()[k].name;
        }
    }
    EXPECT_EQ(ZQIndicatorGetCRMovingAverage(made[1], last), ZQIndicatorGetMovingAverage(made[1], last));
    EXPECT_EQ(ZQIndicatorGetMovingAverage(candles, last), nullptr);
}

TEST_F(IndicatorLifetimeTest, TheCandlestickAndStrangersAreNotDestroyed) {
    Build(Closes(30));
    ZQIndicatorDestory(factory, candles);
    ZQIndicatorDestory(factory, nullptr);
    ZQIndicatorDestory(nullptr, candles);
    EXPECT_EQ(ZQIndicatorGetCandlestick(factory), candles);
    const std::int32_t last = ZQIndicatorGetLastIndex(candles);
    EXPECT_NE(ZQIndicatorGetCandlestickData(candles, last), nullptr);

    CZQKLineFactory* other = MakeOn(ids.back(), 1, ZQPeriodDay, ZQChartTest::kDayOnly);
    IZQChartIndicator* ma = ZQIndicatorCreateMovingAverage(factory, time, pane, 3, ZQPriceClose, nullptr);
    ZQIndicatorDestory(other, ma);  // not the other's to destroy
    EXPECT_NE(ZQIndicatorGetMovingAverage(ma, last), nullptr);
    ZQIndicatorDestory(factory, ma);
    ZQIndicatorDestory(factory, ma);  // the second time it is not listed any more
    Feed(factory, Days({50}, {}, 30), ZQPeriodDay);
    EXPECT_NE(ZQIndicatorGetCandlestickData(candles, last + 1), nullptr);
}

// CR and PSY with moving averages over them, destroyed in every order, with
// new candles and scrolls in between: an average whose source went on goes on
// over the closes, and nothing left reads what is gone.
TEST_F(IndicatorLifetimeTest, SourcesAndAveragesDestroyedInEveryOrder) {
    std::vector<int> order = {0, 1, 2, 3};
    int day = 0;
    Build(Closes(30));
    day = 30;
    do {
        IZQChartIndicator* cr = ZQIndicatorCreateCR(factory, time, pane, 3, ZQPriceClose);
        IZQChartIndicator* psy = ZQIndicatorCreatePsychologicalLine(factory, time, pane, 3, ZQPriceClose);
        IZQChartIndicator* overCr = ZQIndicatorCreateCRMovingAverage(factory, time, pane, 2, ZQPriceClose, cr);
        IZQChartIndicator* overPsy = ZQIndicatorCreateMovingAverage(factory, time, pane, 2, ZQPriceClose, psy);
        std::vector<IZQChartIndicator*> all = {cr, psy, overCr, overPsy};
        std::vector<bool> alive(4, true);
        for (int k : order) {
            ZQIndicatorDestory(factory, all[static_cast<std::size_t>(k)]);
            alive[static_cast<std::size_t>(k)] = false;
            Feed(factory, Days({100.0 + day % 7}, {}, day), ZQPeriodDay);
            ++day;
            ZQCoordinateAxisScroll(time, 30);
            ZQCoordinateAxisScroll(time, -30);
            const std::int32_t last = ZQIndicatorGetLastIndex(candles);
            for (int avg : {2, 3}) {
                if (!alive[static_cast<std::size_t>(avg)]) continue;
                const bool sourceGone = !alive[static_cast<std::size_t>(avg - 2)];
                const ZQMovingAverageData* r = ZQIndicatorGetMovingAverage(all[static_cast<std::size_t>(avg)], last);
                ASSERT_NE(r, nullptr);
                if (sourceGone) {
                    const double want = (ZQIndicatorGetCandlestickData(candles, last)->close +
                                         ZQIndicatorGetCandlestickData(candles, last - 1)->close) / 2;
                    EXPECT_DOUBLE_EQ(r->value, want);
                }
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

// A factory goes while its indicators are drawn on another factory's axes, and
// while another factory's indicators are drawn on its axes.
TEST_F(IndicatorLifetimeTest, AFactoryGoesWhileAxesAreShared) {
    Build(Closes(30));
    CZQKLineFactory* other = MakeOn(ids.back(), 1, ZQPeriodDay, ZQChartTest::kDayOnly);
    CZQCoordinateAxis* otherTime = ZQCoordinateAxisCreate(other, 300);
    CZQCoordinateAxis* otherPane = ZQCoordinateAxisCreate(other, 200);
    ZQCoordinateAxisSetAutoZoom(otherPane);
    ZQSetIndicatorAxis(ZQIndicatorGetCandlestick(other), otherTime, otherPane);
    IZQChartIndicator* mine = ZQIndicatorCreateExponentialMovingAverage(factory, time, pane, 5, ZQPriceClose);
    IZQChartIndicator* theirs = ZQIndicatorCreateBias(other, otherTime, otherPane, 5, ZQPriceClose);
    ZQSetIndicatorAxis(mine, otherTime, otherPane);
    ZQSetIndicatorAxis(theirs, time, pane);
    ZQFactoryDestory(other);
    Forget(other);
    ZQCoordinateAxisScroll(time, 60);
    Feed(factory, Days({120}, {}, 30), ZQPeriodDay);
    EXPECT_GT(ZQCoordinateAxisGetScale(pane), 0.0);
    ZQFactoryDestory(other);  // a second time: nothing
}

}  // namespace
