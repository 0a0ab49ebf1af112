// Over a long series the indicators agree with a plain loop of their formula
// over the same closes: the moving average within 1e-12 relative, the
// exponential average (seeded with the first close) likewise, OBV exactly,
// and MACD, RSI, the Bollinger bands and KDJ within 1e-9.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "indicators/ZQIndicatorTestSupport.h"

using ZQChartTest::IndicatorChart;

namespace {

// Each test recomputes its indicator from closes and volumes in the simplest way and compares
// candle by candle. Position i in these vectors is chart index first + i.
class IndicatorPlainLoopTest : public IndicatorChart {
protected:
    static constexpr int kCandles = 2500;

    void SetUp() override {
        IndicatorChart::SetUp();
        // A fixed seed gives the same series on every run, so a failing index can be reproduced.
        std::uint32_t seed = 12345;
        double price = 3000;
        for (int k = 0; k < kCandles; ++k) {
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits of the seed become a fraction from 0 up to but not including 1, so
            // each step lies from -10 to just under +10. The unsigned multiplication above wraps
            // by definition.
            price += (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * 20;
            closes.push_back(price);
            // Volumes run from 1 to 5000, so no candle has a volume of 0.
            volumes.push_back(static_cast<std::int32_t>(seed % 5000) + 1);
        }
        // Every candle on the time axis, one pixel each.
        ZQCoordinateAxisSetLength(time, kCandles + 100);
        ZQCoordinateAxisSetBarSize(time, 1);
        Build(closes, volumes);
        first = First();
        // Confirms that the candles have consecutive indices, on which first + i relies in every
        // test.
        ASSERT_EQ(ZQIndicatorGetLastIndex(candles), first + kCandles - 1);
    }

    std::vector<double> closes;
    std::vector<std::int32_t> volumes;
    std::int32_t first = 0;
};

TEST_F(IndicatorPlainLoopTest, MovingAverage) {
    const int n = 20;
    IZQChartIndicator* ma = ZQIndicatorCreateMovingAverage(factory, time, pane, n, ZQPriceClose, nullptr);
    // The first full window of 20 closes ends at position 19, so no record may begin earlier.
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
        // With n = 12 the newest close weighs 2/13. The first close is the seed itself and is not
        // smoothed.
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
            // A change within 1e-10 either way counts as unchanged and leaves the total alone.
            // Volumes are whole numbers, so the sums are exact in a double and can be compared
            // with ASSERT_EQ.
            if (d > 1e-10) v += volumes[i];
            if (d < -1e-10) v -= volumes[i];
        }
        const ZQOnBalanceVolumeData* r = ZQIndicatorGetOnBalanceVolume(obv, first + i);
        ASSERT_NE(r, nullptr) << i;
        ASSERT_EQ(r->value, v) << i;
    }
}

// The allowed error is 1e-9 up to 1 and relative above, so 3e-6 for a price of 3000. A failed
// ASSERT leaves just this helper; the calling loop goes on.
void ExpectNear(double got, double want, int i) {
    ASSERT_NEAR(got, want, 1e-9 * std::fmax(1.0, std::fabs(want))) << i;
}

TEST_F(IndicatorPlainLoopTest, MovingAverageConvergenceDivergence) {
    const int s = 12, l = 26, m = 9;
    IZQChartIndicator* macd = ZQIndicatorCreateMovingAverageConvergenceDivergence(factory, time, pane, s, l, m, ZQPriceClose);
    double es = closes[0], el = closes[0], dea = 0;
    for (int i = 1; i < kCandles; ++i) {
        es = (closes[i] - es) * 2.0 / (s + 1) + es;
        el = (closes[i] - el) * 2.0 / (l + 1) + el;
        const double dif = es - el;
        // The first step equals smoothing from 0: with m = 9, dea is a fifth of dif. Records start
        // at candle 1, not at the seed.
        dea = i == 1 ? dif * 2.0 / (m + 1) : (dif - dea) * 2.0 / (m + 1) + dea;
        const ZQMovingAverageConvergenceDivergenceData* r = ZQIndicatorGetMovingAverageConvergenceDivergence(macd, first + i);
        ASSERT_NE(r, nullptr) << i;
        ExpectNear(r->dif, dif, i);
        ExpectNear(r->dea, dea, i);
    }
}

TEST_F(IndicatorPlainLoopTest, RelativeStrengthIndex) {
    const int n = 14;
    IZQChartIndicator* rsi = ZQIndicatorCreateRelativeStrengthIndex(factory, time, pane, n, ZQPriceClose);
    double up = 0, all = 0;
    for (int i = 1; i < kCandles; ++i) {
        const double d = closes[i] - closes[i - 1];
        const double u = d > 0 ? d : 0, a = std::fabs(d);
        // The first change is taken whole; after that the old average weighs 13/14 and the new
        // change 1/14.
        up = i == 1 ? u : (u + (n - 1) * up) / n;
        all = i == 1 ? a : (a + (n - 1) * all) / n;
        const ZQRelativeStrengthIndexData* r = ZQIndicatorGetRelativeStrengthIndex(rsi, first + i);
        ASSERT_NE(r, nullptr) << i;
        // Without movement the quotient would be 0 / 0, so the expected value is set to 100.
        ExpectNear(r->value, all < 1e-10 ? 100 : up / all * 100, i);
    }
}

TEST_F(IndicatorPlainLoopTest, BollingerBands) {
    const int n = 20, w = 2;
    IZQChartIndicator* boll = ZQIndicatorCreateBollingerBands(factory, time, pane, n, n, w, ZQPriceClose);
    for (int i = n - 1; i < kCandles; ++i) {
        double mean = 0, squares = 0;
        for (int j = i - n + 1; j <= i; ++j) mean += closes[j];
        mean /= n;
        for (int j = i - n + 1; j <= i; ++j) squares += (closes[j] - mean) * (closes[j] - mean);
        // Divides by 19 for 20 closes. The mean must be complete before the squares are summed,
        // hence two passes.
        const double sd = std::sqrt(squares / (n - 1));
        const ZQBollingerBandsData* r = ZQIndicatorGetBollingerBands(boll, first + i);
        ASSERT_NE(r, nullptr) << i;
        ExpectNear(r->middle, mean, i);
        ExpectNear(r->upper, mean + w * sd, i);
        ExpectNear(r->lower, mean - w * sd, i);
    }
}

TEST_F(IndicatorPlainLoopTest, Kdj) {
    const int n = 9;
    IZQChartIndicator* kdj = ZQIndicatorCreateKDJ(factory, time, pane, n, 3, 3);
    double k = 50, d = 50;
    for (int i = 0; i < kCandles; ++i) {
        double high = closes[i] + 1, low = closes[i] - 1;
        // Near the start the window is cut to the candles there are; at i = 0 it is that candle
        // alone.
        for (int j = std::max(0, i - n + 1); j < i; ++j) {
            high = std::fmax(high, closes[j] + 1);
            low = std::fmin(low, closes[j] - 1);
        }
        // High and low are at least 2 apart, since each candle reaches 1 above and below its
        // close, so this cannot divide by zero.
        const double rsv = (closes[i] - low) / (high - low) * 100;
        const double newK = k * 2 / 3 + rsv / 3;
        // d takes newK before it is capped at 100, so this line must come before k is assigned. j
        // is not capped.
        d = std::fmin(100, d * 2 / 3 + newK / 3);
        k = std::fmin(100, newK);
        const ZQKDJData* r = ZQIndicatorGetKDJ(kdj, first + i);
        ASSERT_NE(r, nullptr) << i;
        ExpectNear(r->k, k, i);
        ExpectNear(r->d, d, i);
        ExpectNear(r->j, 3 * k - 2 * d, i);
    }
}

// M = 6 adds up its DX terms for every record; M = 1500 keeps a running sum.
TEST_F(IndicatorPlainLoopTest, DirectionalMovementIndex) {
    for (int m : {6, 1500}) {
        SCOPED_TRACE(m);
        const int n = 14;
        IZQChartIndicator* dmi = ZQIndicatorCreateDirectionalMovementIndex(factory, time, pane, n, m);
        std::vector<double> dx(kCandles, 0.0), adx(kCandles, 0.0);
        // Starts at n because the window reads the close before its first candle: at i = 14 it
        // covers 1 to 14 and needs closes[0].
        for (int i = n; i < kCandles; ++i) {
            double tr = 0, plus = 0, minus = 0;
            for (int j = i - n + 1; j <= i; ++j) {
                const double h = closes[j] + 1, l = closes[j] - 1, cp = closes[j - 1];
                tr += std::fmax(std::fmax(h - l, std::fabs(h - cp)), std::fabs(l - cp));
                // High and low move with the close, so dn is -up apart from rounding, and a candle
                // adds to one side at most.
                const double up = h - (closes[j - 1] + 1), dn = (closes[j - 1] - 1) - l;
                if (up > dn && up > -1e-10) plus += up;
                if (dn > up && dn > -1e-10) minus += dn;
            }
            const double pdi = plus * 100 / tr, mdi = minus * 100 / tr;
            dx[i] = pdi + mdi > 1e-10 ? std::fabs(mdi - pdi) / (pdi + mdi) * 100 : 0;
            double sum = 0;
            for (int k = std::max(n, i - m + 1); k < i; ++k) sum += dx[k];
            // Divided by m even while fewer terms exist: at i = 14 with m = 6 adx is a sixth of
            // the single dx.
            adx[i] = (sum + dx[i]) / m;
            const ZQDirectionalMovementIndexData* r = ZQIndicatorGetDirectionalMovementIndex(dmi, first + i);
            ASSERT_NE(r, nullptr) << i;
            ExpectNear(r->pdi, pdi, i);
            ExpectNear(r->mdi, mdi, i);
            ExpectNear(r->adx, adx[i], i);
            // adxr needs the adx of m candles earlier, so it is -1 until i = 20 for m = 6 and
            // until i = 1514 for m = 1500.
            ExpectNear(r->adxr, i - m >= n ? (adx[i - m] + adx[i]) * 0.5 : -1.0, i);
        }
        ZQIndicatorDestory(factory, dmi);
    }
}

}  // namespace
