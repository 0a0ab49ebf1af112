// Over a long series the indicators agree with a plain loop of their formula
// over the same closes: the moving average within 1e-12 relative, the
// exponential average (seeded with the first close) likewise, OBV exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "indicators/ZQIndicatorTestSupport.h"

using ZQChartTest::IndicatorChart;

namespace {

class IndicatorPlainLoopTest : public IndicatorChart {
protected:
    static constexpr int kCandles = 2500;

    void SetUp() override {
        IndicatorChart::SetUp();
        std::uint32_t seed = 12345;
        double price = 3000;
        for (int k = 0; k < kCandles; ++k) {
            seed = seed * 1664525u + 1013904223u;
            price += (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * 20;
            closes.push_back(price);
            volumes.push_back(static_cast<std::int32_t>(seed % 5000) + 1);
        }
        // Every candle on the time axis, one pixel each.
        ZQCoordinateAxisSetLength(time, kCandles + 100);
        ZQCoordinateAxisSetBarSize(time, 1);
        Build(closes, volumes);
        first = First();
        ASSERT_EQ(ZQIndicatorGetLastIndex(candles), first + kCandles - 1);
    }

    std::vector<double> closes;
    std::vector<std::int32_t> volumes;
    std::int32_t first = 0;
};

TEST_F(IndicatorPlainLoopTest, MovingAverage) {
    const int n = 20;
    IZQChartIndicator* ma = ZQIndicatorCreateMovingAverage(factory, time, pane, n, ZQPriceClose, nullptr);
    EXPECT_EQ(ZQIndicatorGetBeginIndex(ma), first + n - 1);
    for (int i = n - 1; i < kCandles; ++i) {
        double sum = 0;
        for (int j = i - n + 1; j <= i; ++j) sum += closes[j];
        const ZQMovingAverageData* r = ZQIndicatorGetMovingAverage(ma, first + i);
        ASSERT_NE(r, nullptr) << i;
        ASSERT_NEAR(r->value, sum / n, 1e-12 * std::fabs(sum / n)) << i;
    }
}

TEST_F(IndicatorPlainLoopTest, ExponentialMovingAverage) {
    const int n = 12;
    IZQChartIndicator* ema = ZQIndicatorCreateExponentialMovingAverage(factory, time, pane, n, ZQPriceClose);
    double e = closes[0];
    for (int i = 0; i < kCandles; ++i) {
        if (i > 0) e = (closes[i] - e) * 2.0 / (n + 1) + e;
        const ZQExponentialMovingAverageData* r = ZQIndicatorGetExponentialMovingAverage(ema, first + i);
        ASSERT_NE(r, nullptr) << i;
        ASSERT_NEAR(r->value, e, 1e-12 * std::fabs(e)) << i;
    }
}

TEST_F(IndicatorPlainLoopTest, OnBalanceVolume) {
    IZQChartIndicator* obv = ZQIndicatorCreateOnBalanceVolume(factory, time, pane);
    double v = volumes[0];
    for (int i = 0; i < kCandles; ++i) {
        if (i > 0) {
            const double d = closes[i] - closes[i - 1];
            if (d > 1e-10) v += volumes[i];
            if (d < -1e-10) v -= volumes[i];
        }
        const ZQOnBalanceVolumeData* r = ZQIndicatorGetOnBalanceVolume(obv, first + i);
        ASSERT_NE(r, nullptr) << i;
        ASSERT_EQ(r->value, v) << i;
    }
}

}  // namespace
