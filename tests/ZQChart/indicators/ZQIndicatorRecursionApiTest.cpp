// The recursive indicators where a plain reading goes wrong or the steps are
// easy to miss: KDJ over a flat window, DMI's ADXR from the records M candles
// back and its history requests, MACD's bars on the zero line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "indicators/ZQIndicatorTestSupport.h"

using ZQChartTest::IndicatorChart;

namespace {

class IndicatorRecursionTest : public IndicatorChart {
protected:
    // Day bars of the given high, low and close from 2020-01-06 on.
    void Bars(const std::vector<std::vector<double>>& hlc, int skip = 0) {
        std::vector<double> closes;
        for (const auto& b : hlc) closes.push_back(b[2]);
        std::vector<ZQKLineRecord> days = Days(closes, {}, skip);
        for (std::size_t k = 0; k < days.size(); ++k) {
            days[k].high = hlc[k][0];
            days[k].low = hlc[k][1];
            days[k].open = hlc[k][2];
        }
        Feed(factory, days, ZQPeriodDay);
    }
};

// A window whose high equals its low gives no stochastic value: K stays where
// it was and D moves a third of the way towards it.
TEST_F(IndicatorRecursionTest, KdjOverAFlatWindowKeepsK) {
    Bars({{11, 9, 10}, {10, 5, 9}, {7, 7, 7}});  // RSV 50, then 80, then a flat candle
    IZQChartIndicator* kdj = ZQIndicatorCreateKDJ(factory, time, pane, 1, 3, 3);
    const std::int32_t first = First();
    const ZQKDJData* second = ZQIndicatorGetKDJ(kdj, first + 1);
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(second->k, 60);
    EXPECT_DOUBLE_EQ(second->d, 160.0 / 3);
    const ZQKDJData* flat = ZQIndicatorGetKDJ(kdj, first + 2);
    ASSERT_NE(flat, nullptr);
    EXPECT_DOUBLE_EQ(flat->k, 60);
    EXPECT_DOUBLE_EQ(flat->d, (160.0 / 3 - 60) * 2 / 3 + 60);
    EXPECT_DOUBLE_EQ(flat->j, 180 - 2 * flat->d);

    // A flat first window starts K and D at 50.
    CZQKLineFactory* f = MakeOn(ids.back() + "flat", 1, ZQPeriodDay, ZQChartTest::kDayOnly);
    ZQKLineRecord still = Days({5})[0];
    still.high = still.low = 5;
    Feed(f, {still}, ZQPeriodDay);
    CZQCoordinateAxis* t = ZQCoordinateAxisCreate(f, 300);
    CZQCoordinateAxis* v = ZQCoordinateAxisCreate(f, 200);
    ZQCoordinateAxisSetAutoZoom(v);
    ZQSetIndicatorAxis(ZQIndicatorGetCandlestick(f), t, v);
    IZQChartIndicator* k2 = ZQIndicatorCreateKDJ(f, t, v, 9, 3, 3);
    const ZQKDJData* r = ZQIndicatorGetKDJ(k2, ZQIndicatorGetLastIndex(ZQIndicatorGetCandlestick(f)));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->k, 50);
    EXPECT_EQ(r->d, 50);
    EXPECT_EQ(r->j, 50);
}

// DMI(2, 2) over highs 11 12 13 14 13, lows two below, then a candle 15 13 14:
// the recomputed last record and the new one take their ADXR from the stored
// ADX two candles back; a record still without ADXR asks for older bars and
// is returned all the same.
TEST_F(IndicatorRecursionTest, DmiAdxrComesFromTheRecordMCandlesBack) {
    Bars({{11, 9, 10}, {12, 10, 11}, {13, 11, 12}, {14, 12, 13}, {13, 11, 12}});
    IZQChartIndicator* dmi = ZQIndicatorCreateDirectionalMovementIndex(factory, time, pane, 2, 2);
    const std::int32_t first = First();
    Bars({{15, 13, 14}}, 5);
    const ZQDirectionalMovementIndexData* last = ZQIndicatorGetDirectionalMovementIndex(dmi, first + 5);
    ASSERT_NE(last, nullptr);
    EXPECT_DOUBLE_EQ(last->pdi, 40);
    EXPECT_DOUBLE_EQ(last->mdi, 20);
    EXPECT_DOUBLE_EQ(last->adx, (0 + 100.0 / 3) / 2);
    EXPECT_DOUBLE_EQ(last->adxr, (100 + 50.0 / 3) / 2);
    EXPECT_DOUBLE_EQ(ZQIndicatorGetDirectionalMovementIndex(dmi, first + 4)->adxr, 50);

    requests.clear();
    const ZQDirectionalMovementIndexData* early = ZQIndicatorGetDirectionalMovementIndex(dmi, first + 2);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->adxr, -1.0);
    EXPECT_EQ(Backward().size(), 1u);
    requests.clear();
    EXPECT_NE(ZQIndicatorGetDirectionalMovementIndex(dmi, first + 4), nullptr);
    EXPECT_TRUE(requests.empty());
}

// The MACD bar stands on the zero line, two thirds of the bar size wide, its
// top the smaller of the two y; a KDJ missing before the first candle asks
// for history once per call, the volume getter never.
TEST_F(IndicatorRecursionTest, MacdBarsStandOnTheZeroLine) {
    std::vector<double> closes;
    for (int k = 0; k < 40; ++k) closes.push_back(100 + 10 * std::sin(k * 0.4));
    Build(closes);
    IZQChartIndicator* macd = ZQIndicatorCreateMovingAverageConvergenceDivergence(factory, time, pane, 3, 6, 4, ZQPriceClose);
    ASSERT_EQ(ZQCoordinateAxisGetBarSize(time), 30);
    int above = 0, below = 0;
    for (std::int32_t i = ZQCoordinateAxisGetCoordinate(time, 0)->index; i <= ZQIndicatorGetLastIndex(candles); ++i) {
        const ZQMovingAverageConvergenceDivergenceData* r = ZQIndicatorGetMovingAverageConvergenceDivergence(macd, i);
        ASSERT_NE(r, nullptr) << i;
        const std::int32_t yBar = ZQCoordinateAxisGetPxByValue(pane, 2 * (r->dif - r->dea));
        const std::int32_t yZero = ZQCoordinateAxisGetPxByValue(pane, 0.0);
        EXPECT_EQ(r->barWidth, 20);
        EXPECT_EQ(r->barLeft, r->difX - 10);
        EXPECT_EQ(r->barTop, std::min(yBar, yZero));
        EXPECT_EQ(r->barHeight, std::abs(yBar - yZero));
        (r->dif > r->dea ? above : below) += 1;
    }
    EXPECT_GT(above, 0);
    EXPECT_GT(below, 0);
    // The range holds zero.
    EXPECT_GE(ZQCoordinateAxisGetPxByValue(pane, 0.0), 0);
    EXPECT_LE(ZQCoordinateAxisGetPxByValue(pane, 0.0), 200);

    IZQChartIndicator* kdj = ZQIndicatorCreateKDJ(factory, time, pane, 9, 3, 3);
    IZQChartIndicator* volume = ZQIndicatorCreateVolume(factory, time, pane, ZQPriceVolume);
    requests.clear();
    EXPECT_EQ(ZQIndicatorGetVolume(volume, First() - 1), nullptr);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(ZQIndicatorGetKDJ(kdj, First() - 1), nullptr);
    EXPECT_EQ(Backward().size(), 1u);
}

}  // namespace
