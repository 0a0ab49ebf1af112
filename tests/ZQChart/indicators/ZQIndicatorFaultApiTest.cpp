// Values and moves that a plain reading of the formulas gets wrong: an average
// of 0 under BIAS, values that are not finite, fields beyond int32, records
// left of the grid, a re-based candlestick, scrolls far past the candles and
// a range that starts inside the history.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "indicators/ZQIndicatorTestSupport.h"

using ZQChartTest::IndicatorChart;

namespace {

using IndicatorFaultTest = IndicatorChart;

TEST_F(IndicatorFaultTest, BiasOfAZeroAverageIsZero) {
    Build({0, 0, 0, 0});
    IZQChartIndicator* bias = ZQIndicatorCreateBias(factory, time, pane, 2, ZQPriceClose);
    for (std::int32_t i = First() + 1; i <= ZQIndicatorGetLastIndex(candles); ++i) {
        const ZQBiasData* r = ZQIndicatorGetBias(bias, i);
        ASSERT_NE(r, nullptr) << i;
        EXPECT_EQ(r->value, 0.0) << i;
    }
}

// An infinite close makes an infinite average and a NaN one a NaN average:
// their points saturate or sit at 0, and the pane still fits the others.
TEST_F(IndicatorFaultTest, ValuesThatAreNotFiniteStayOffTheGrid) {
    const double inf = std::numeric_limits<double>::infinity();
    Build({10, 20, inf, std::nan(""), 30});
    IZQChartIndicator* ma = ZQIndicatorCreateMovingAverage(factory, time, pane, 1, ZQPriceClose, nullptr);
    const std::int32_t first = First();
    ASSERT_NE(ZQIndicatorGetMovingAverage(ma, first + 2), nullptr);
    EXPECT_EQ(ZQIndicatorGetMovingAverage(ma, first + 2)->value, inf);
    EXPECT_EQ(ZQIndicatorGetMovingAverage(ma, first + 2)->y, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(ZQIndicatorGetMovingAverage(ma, first + 3)->y, 0);
    for (int k : {0, 1, 4}) {
        const std::int32_t y = ZQIndicatorGetMovingAverage(ma, first + k)->y;
        EXPECT_GE(y, 0) << k;
        EXPECT_LE(y, 200) << k;
    }
    // 10 to 30 spread over the pane, not the fallback grid of a refused range.
    EXPECT_GT(ZQIndicatorGetMovingAverage(ma, first + 4)->y - ZQIndicatorGetMovingAverage(ma, first)->y, 100);
}

// A field shown as a bar truncates toward zero and saturates at the ends of int32.
TEST_F(IndicatorFaultTest, VolumeBarsOfPricesTruncateAndSaturate) {
    const double big = 1e12;
    Build({3.99, -3.99, big, -big, std::nan("")});
    IZQChartIndicator* bars = ZQIndicatorCreateVolume(factory, time, pane, ZQPriceClose);
    const std::int32_t want[] = {3, -3, std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min(), 0};
    for (int k = 0; k < 5; ++k) {
        const ZQVolumeData* r = ZQIndicatorGetVolume(bars, First() + k);
        ASSERT_NE(r, nullptr) << k;
        EXPECT_EQ(r->value, want[k]) << k;
        EXPECT_GE(r->height, 0) << k;
    }
}

// A moving average brings its source up to date from N candles before what it
// shows: those source records lie left of the grid, one bar size per candle,
// as the candles do.
TEST_F(IndicatorFaultTest, RecordsLeftOfTheGridLieFurtherLeft) {
    std::vector<double> closes;
    for (int k = 0; k < 40; ++k) closes.push_back(50 + k % 6);
    Build(closes);
    IZQChartIndicator* cr = ZQIndicatorCreateCR(factory, time, pane, 3, ZQPriceClose);
    ZQIndicatorCreateCRMovingAverage(factory, time, pane, 4, ZQPriceClose, cr);
    const ZQAxisCoordinate* front = ZQCoordinateAxisGetCoordinate(time, 0);
    const std::int32_t bar = ZQCoordinateAxisGetBarSize(time);
    for (std::int32_t back = 1; back <= 3; ++back) {
        const ZQCRData* r = ZQIndicatorGetCR(cr, front->index - back);
        ASSERT_NE(r, nullptr) << back;
        EXPECT_EQ(r->x, front->pixel - back * bar) << back;
    }
}

// Ten candles, then a time axis of four entries starting at 100: the candles
// are re-based so that the newest lies on index 103, and an indicator's records
// follow them instead of staying at the old indexes.
TEST_F(IndicatorFaultTest, ReBasingTheCandlesRenumbersTheRecords) {
    Build({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    IZQChartIndicator* ma = ZQIndicatorCreateMovingAverage(factory, time, pane, 3, ZQPriceClose, nullptr);
    const std::int32_t oldLast = ZQIndicatorGetLastIndex(candles);
    ASSERT_EQ(ZQIndicatorGetMovingAverage(ma, oldLast)->value, 9.0);

    CZQCoordinateAxis* narrow = ZQCoordinateAxisCreate(factory, 90);
    ZQCoordinateAxisScroll(narrow, -3000);
    ASSERT_EQ(ZQCoordinateAxisGetCoordinate(narrow, 0)->index, 100);
    ASSERT_EQ(ZQCoordinateAxisSize(narrow), 4);
    ZQSetIndicatorAxis(candles, narrow, prices);
    ASSERT_EQ(ZQIndicatorGetLastIndex(candles), 103);
    ZQSetIndicatorAxis(ma, narrow, pane);

    EXPECT_EQ(ZQIndicatorGetMovingAverage(ma, oldLast), nullptr);
    for (std::int32_t i = 100; i <= 103; ++i) {
        const ZQMovingAverageData* r = ZQIndicatorGetMovingAverage(ma, i);
        ASSERT_NE(r, nullptr) << i;
        EXPECT_EQ(r->value, (i - 103 + 10) - 1.0) << i;  // candle i closes at i - 93
        EXPECT_EQ(r->x, ZQIndicatorGetCandlestickData(candles, i)->highX) << i;
    }
}

// A scroll of a billion pixels either way looks for records only where the
// candles are, and coming back finds them as they were.
TEST_F(IndicatorFaultTest, FarScrollsSearchOnlyTheCandles) {
    std::vector<double> closes;
    for (int k = 0; k < 50; ++k) closes.push_back(20 + k % 9);
    Build(closes);
    IZQChartIndicator* wr = ZQIndicatorCreateWilliamsRate(factory, time, pane, 5, ZQPriceClose);
    const std::int32_t last = ZQIndicatorGetLastIndex(candles);
    const double before = ZQIndicatorGetWilliamsRate(wr, last)->value;
    for (std::int32_t delta : {1 << 30, -(1 << 30), -(1 << 30), 1 << 30}) ZQCoordinateAxisScroll(time, delta);
    ASSERT_NE(ZQIndicatorGetWilliamsRate(wr, last), nullptr);
    EXPECT_EQ(ZQIndicatorGetWilliamsRate(wr, last)->value, before);
    EXPECT_EQ(ZQIndicatorGetLastIndex(wr), last);
}

// A chart first shown at its newest candles, deep inside the history: DMA has
// a record at every candle it shows, the leftmost included.
TEST_F(IndicatorFaultTest, DmaShowsTheLeftEdgeOfARangeInsideTheHistory) {
    std::vector<double> closes;
    for (int k = 0; k < 60; ++k) closes.push_back(30 + (k * 7) % 11);
    Build(closes);
    IZQChartIndicator* dma = ZQIndicatorCreateDifferentOfMovingAverage(factory, time, pane, 2, 4, 3, ZQPriceClose);
    const std::int32_t shown = ZQCoordinateAxisGetCoordinate(time, 0)->index;
    ASSERT_GT(shown, First() + 10);
    for (std::int32_t i = shown; i <= ZQIndicatorGetLastIndex(candles); ++i)
        EXPECT_NE(ZQIndicatorGetDifferentOfMovingAverage(dma, i), nullptr) << i;
    EXPECT_EQ(ZQIndicatorGetBeginIndex(dma), shown);
}

}  // namespace
