// Every indicator over a series small enough to compute by hand: closes 10,
// 11, 12, 13, 12, high = close + 1, low = close - 1, open = close, volumes 100,
// 200, 150, 300, 250. A table row names the indicator, how it is made and the
// values of its record at each of the five candles (none where there is no
// record). Each record also lies at its candle's x and at its value axis's y.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ZQChartHost.h"
#include "indicators/ZQIndicatorTestSupport.h"

using ZQChartTest::Bj;
using ZQChartTest::ChartHost;
using ZQChartTest::kDayOnly;
using ZQChartTest::Rec;

namespace {

// NaN is unequal even to itself, so the test finds it with std::isnan, and looks just at the first
// value of a candle's list.
constexpr double kNone = NAN;  // no record at that candle

// The three vectors run in parallel: values[v] is checked against xs[v] and ys[v] up to the size
// of values, so a reader must fill them to the same length.
struct Point {
    std::vector<double> values;
    std::vector<std::int32_t> xs, ys;  // one point per value
};

// create and read hide the differing signatures and record types, so one test body serves every
// row. read returns false when there is no record. want needs five lists, none of them empty,
// because the test reads want[c][0] before anything else.
struct Row {
    std::string name;
    std::function<IZQChartIndicator*(CZQKLineFactory*, CZQCoordinateAxis*, CZQCoordinateAxis*)> create;
    std::function<bool(IZQChartIndicator*, std::int32_t, Point&)> read;
    std::vector<std::vector<double>> want;  // per candle; {kNone} for none
};

// GoogleTest prints a parameter through this operator when a case fails. It has to stand in Row's
// own namespace to be found by argument lookup.
std::ostream& operator<<(std::ostream& os, const Row& r) { return os << r.name; }

// Turns a record with the fields value, x and y into a one-element Point. The record type is
// deduced from the getter, and a null record leaves p as it was.
template <typename Record>
bool Single(const Record* r, Point& p) {
    if (!r) return false;
    p = Point{{r->value}, {r->x}, {r->y}};
    return true;
}

// A macro rather than a function, since the getters return pointers to different record types. The
// lambda captures nothing and names the getter directly.
#define SINGLE(getter) [](IZQChartIndicator* i, std::int32_t k, Point& p) { return Single(getter(i, k), p); }

// Expected values are written as fractions where decimals would be rounded, because the comparison
// is as tight as 1e-12. For example BullAndBearIndex1_2_3_3 at candle 2 is the mean of 12, 11.5,
// 11 and 11, which is 11.375.
std::vector<Row> Rows() {
    const double n = kNone;
    // The CR rows agree with 100 times the summed rise of the high over the previous close,
    // divided by the summed fall of the low below it. At candle 4 with period 3 the rises are 2, 2
    // and 0 and the falls 0, 0 and 2, giving 200; while there is no fall at all the value is 0.
    return {
        {"MovingAverage3", [](auto f, auto x, auto y) { return ZQIndicatorCreateMovingAverage(f, x, y, 3, ZQPriceClose, nullptr); },
         SINGLE(ZQIndicatorGetMovingAverage), {{n}, {n}, {11}, {12}, {37.0 / 3}}},
        {"MovingAverage1OfHighs", [](auto f, auto x, auto y) { return ZQIndicatorCreateMovingAverage(f, x, y, 1, ZQPriceHigh, nullptr); },
         SINGLE(ZQIndicatorGetMovingAverage), {{11}, {12}, {13}, {14}, {13}}},
        {"CRMovingAverageIsTheSameEntry", [](auto f, auto x, auto y) { return ZQIndicatorCreateCRMovingAverage(f, x, y, 2, ZQPriceClose, nullptr); },
         SINGLE(ZQIndicatorGetCRMovingAverage), {{n}, {10.5}, {11.5}, {12.5}, {12.5}}},
        {"ExponentialMovingAverage3", [](auto f, auto x, auto y) { return ZQIndicatorCreateExponentialMovingAverage(f, x, y, 3, ZQPriceClose); },
         SINGLE(ZQIndicatorGetExponentialMovingAverage), {{10}, {10.5}, {11.25}, {12.125}, {12.0625}}},
        {"Bias3", [](auto f, auto x, auto y) { return ZQIndicatorCreateBias(f, x, y, 3, ZQPriceClose); },
         SINGLE(ZQIndicatorGetBias), {{n}, {n}, {100.0 / 11}, {100.0 / 12}, {(12 - 37.0 / 3) / (37.0 / 3) * 100}}},
        {"CommodityChannelIndex3", [](auto f, auto x, auto y) { return ZQIndicatorCreateCommodityChannelIndex(f, x, y, 3, ZQPriceClose); },
         SINGLE(ZQIndicatorGetCommodityChannelIndex), {{n}, {n}, {100}, {100}, {-50}}},
        {"CR2", [](auto f, auto x, auto y) { return ZQIndicatorCreateCR(f, x, y, 2, ZQPriceClose); },
         SINGLE(ZQIndicatorGetCR), {{n}, {0}, {0}, {0}, {100}}},
        {"CR3", [](auto f, auto x, auto y) { return ZQIndicatorCreateCR(f, x, y, 3, ZQPriceClose); },
         SINGLE(ZQIndicatorGetCR), {{n}, {0}, {0}, {0}, {200}}},
        {"PsychologicalLine2", [](auto f, auto x, auto y) { return ZQIndicatorCreatePsychologicalLine(f, x, y, 2, ZQPriceClose); },
         SINGLE(ZQIndicatorGetPsychologicalLine), {{n}, {50}, {100}, {100}, {50}}},
        {"WilliamsRate3", [](auto f, auto x, auto y) { return ZQIndicatorCreateWilliamsRate(f, x, y, 3, ZQPriceClose); },
         SINGLE(ZQIndicatorGetWilliamsRate), {{n}, {n}, {-25}, {-25}, {-200.0 / 3}}},
        {"WilliamsRate1AtTheHigh", [](auto f, auto x, auto y) { return ZQIndicatorCreateWilliamsRate(f, x, y, 1, ZQPriceHigh); },
         SINGLE(ZQIndicatorGetWilliamsRate), {{0}, {0}, {0}, {0}, {0}}},
        {"OnBalanceVolume", [](auto f, auto x, auto y) { return ZQIndicatorCreateOnBalanceVolume(f, x, y); },
         SINGLE(ZQIndicatorGetOnBalanceVolume), {{100}, {300}, {450}, {750}, {500}}},
        {"DifferentOfMovingAverage2_3_2",
         [](auto f, auto x, auto y) { return ZQIndicatorCreateDifferentOfMovingAverage(f, x, y, 2, 3, 2, ZQPriceClose); },
         [](IZQChartIndicator* i, std::int32_t k, Point& p) {
             // The averages over 2 and 3 closes already differ by 11.5 - 11 = 0.5 at candle 2, but
             // ama needs two such differences, so the first record is at candle 3. At candle 4 dma
             // is 12.5 - 37/3 = 1/6 and ama is (1/2 + 1/6) / 2 = 1/3.
             const ZQDifferentOfMovingAverageData* r = ZQIndicatorGetDifferentOfMovingAverage(i, k);
             if (!r) return false;
             p = Point{{r->dma, r->ama}, {r->x1, r->x2}, {r->y1, r->y2}};
             return true;
         },
         {{n}, {n}, {n}, {0.5, 0.5}, {12.5 - 37.0 / 3, (0.5 + 12.5 - 37.0 / 3) / 2}}},
        {"MovingAverageConvergenceDivergence2_3_2",
         [](auto f, auto x, auto y) { return ZQIndicatorCreateMovingAverageConvergenceDivergence(f, x, y, 2, 3, 2, ZQPriceClose); },
         [](IZQChartIndicator* i, std::int32_t k, Point& p) {
             // Both exponential averages start at the close of 10, and the first record is at
             // candle 1: they are then 10 2/3 and 10 1/2, so dif is 1/6. dea starts as if it had
             // been 0 before, which gives 1/6 * 2/3 = 1/9.
             const ZQMovingAverageConvergenceDivergenceData* r = ZQIndicatorGetMovingAverageConvergenceDivergence(i, k);
             if (!r) return false;
             p = Point{{r->dif, r->dea}, {r->difX, r->deaX}, {r->difY, r->deaY}};
             return true;
         },
         {{n}, {1.0 / 6, 1.0 / 9}, {11.0 / 36, 13.0 / 54}, {85.0 / 216, 37.0 / 108}, {143.0 / 1296, 365.0 / 1944}}},
        {"KDJ3", [](auto f, auto x, auto y) { return ZQIndicatorCreateKDJ(f, x, y, 3, 3, 3); },
         [](IZQChartIndicator* i, std::int32_t k, Point& p) {
             // K and D start from 50. At candle 1 the close of 11 lies two thirds up the range 9
             // to 12, so K = 50 * 2/3 + 66.67 / 3 = 500/9, D = 50 * 2/3 + K / 3 = 1400/27, and J =
             // 3K - 2D = 1700/27.
             const ZQKDJData* r = ZQIndicatorGetKDJ(i, k);
             if (!r) return false;
             p = Point{{r->k, r->d, r->j}, {r->kX, r->dX, r->jX}, {r->kY, r->dY, r->jY}};
             return true;
         },
         {{50, 50, 50},
          {500.0 / 9, 1400.0 / 27, 1700.0 / 27},
          {1675.0 / 27, 4475.0 / 81, 6125.0 / 81},
          {5375.0 / 81, 4775.0 / 81, 6575.0 / 81},
          {13450.0 / 243, 42100.0 / 729, 36850.0 / 729}}},
        {"DirectionalMovementIndex2_2", [](auto f, auto x, auto y) { return ZQIndicatorCreateDirectionalMovementIndex(f, x, y, 2, 2); },
         [](IZQChartIndicator* i, std::int32_t k, Point& p) {
             // An adxr of -1 marks a record whose adx of two candles earlier does not exist yet.
             // At candle 2 adx is 50 although the single term is 100, because the sum is divided
             // by the full period of 2. At candle 4 adxr is (50 + 50) / 2.
             const ZQDirectionalMovementIndexData* r = ZQIndicatorGetDirectionalMovementIndex(i, k);
             if (!r) return false;
             p = Point{{r->pdi, r->mdi, r->adx, r->adxr}, {r->pdiX, r->mdiX, r->adxX, r->adxrX}, {r->pdiY, r->mdiY, r->adxY, r->adxrY}};
             return true;
         },
         {{n}, {n}, {50, 0, 50, -1}, {50, 0, 100, -1}, {25, 25, 50, 50}}},
        {"RelativeStrengthIndex3", [](auto f, auto x, auto y) { return ZQIndicatorCreateRelativeStrengthIndex(f, x, y, 3, ZQPriceClose); },
         SINGLE(ZQIndicatorGetRelativeStrengthIndex), {{n}, {100}, {100}, {100}, {200.0 / 3}}},
        {"BollingerBands3_3_2", [](auto f, auto x, auto y) { return ZQIndicatorCreateBollingerBands(f, x, y, 3, 3, 2, ZQPriceClose); },
         [](IZQChartIndicator* i, std::int32_t k, Point& p) {
             // The deviation divides by n - 1: closes 10, 11, 12 have squares adding up to 2, so
             // it is sqrt(2 / 2) = 1 and the bands lie 2 away from 11.
             const ZQBollingerBandsData* r = ZQIndicatorGetBollingerBands(i, k);
             if (!r) return false;
             p = Point{{r->upper, r->middle, r->lower}, {r->upperX, r->middleX, r->lowerX}, {r->upperY, r->middleY, r->lowerY}};
             return true;
         },
         {{n}, {n}, {13, 11, 9}, {14, 12, 10}, {37.0 / 3 + 2 / std::sqrt(3.0), 37.0 / 3, 37.0 / 3 - 2 / std::sqrt(3.0)}}},
        {"BullAndBearIndex1_2_3_3",
         [](auto f, auto x, auto y) { return ZQIndicatorCreateBullAndBearIndex(f, x, y, 1, 2, 3, 3, ZQPriceClose); },
         SINGLE(ZQIndicatorGetBullAndBearIndex), {{n}, {n}, {11.375}, {12.375}, {147.5 / 12}}},
        {"Volume", [](auto f, auto x, auto y) { return ZQIndicatorCreateVolume(f, x, y, ZQPriceVolume); },
         [](IZQChartIndicator* i, std::int32_t k, Point& p) {
             // This record is a rectangle, so its x is taken as the middle of the bar in whole
             // pixels. The value is cast because braces refuse an implicit integer to double
             // conversion.
             const ZQVolumeData* r = ZQIndicatorGetVolume(i, k);
             if (!r) return false;
             // The bar stands on 0: its top edge is the y of the value.
             p = Point{{static_cast<double>(r->value)}, {r->left + r->width / 2}, {r->top + r->height}};
             return true;
         },
         {{100}, {200}, {150}, {300}, {250}}},
    };
}

// The candles are drawn on prices and the indicator under test on pane. Both share time, which is
// why their x positions can be compared.
class IndicatorTableTest : public ChartHost, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override {
        ChartHost::SetUp();
        factory = Make(1, ZQPeriodDay, kDayOnly);
        time = ZQCoordinateAxisCreate(factory, 300);
        prices = ZQCoordinateAxisCreate(factory, 200);
        pane = ZQCoordinateAxisCreate(factory, 200);
        ZQCoordinateAxisSetAutoZoom(prices);
        ZQCoordinateAxisSetAutoZoom(pane);
        candles = ZQIndicatorGetCandlestick(factory);
        // The candlestick gets its axes before the bars are fed, and first can be worked out only
        // once the five candles exist.
        ZQSetIndicatorAxis(candles, time, prices);
        const double closes[] = {10, 11, 12, 13, 12};
        const std::int32_t volumes[] = {100, 200, 150, 300, 250};
        std::vector<ZQKLineRecord> days;
        for (int d = 0; d < 5; ++d) {
            const std::int64_t day = Bj(2026, 1, 5 + d);  // Monday to Friday
            days.push_back(Rec(day + 15 * 3600, day, closes[d], closes[d] + 1, closes[d] - 1, closes[d], volumes[d]));
        }
        Feed(factory, days, ZQPeriodDay);
        // Indices are not assumed to start at 0; the five candles are counted back from the newest
        // one.
        first = ZQIndicatorGetLastIndex(candles) - 4;
    }

    CZQKLineFactory* factory = nullptr;
    CZQCoordinateAxis *time = nullptr, *prices = nullptr, *pane = nullptr;
    IZQChartIndicator* candles = nullptr;
    std::int32_t first = 0;
};

TEST_P(IndicatorTableTest, RecordsAsComputedByHand) {
    const Row& row = GetParam();
    // The indicator is made after the feed, so its records come from candles already stored, not
    // from bars arriving later.
    IZQChartIndicator* indicator = row.create(factory, time, pane);
    ASSERT_NE(indicator, nullptr);
    for (int c = 0; c < 5; ++c) {
        SCOPED_TRACE("candle " + std::to_string(c));
        Point got;
        const bool found = row.read(indicator, first + c, got);
        if (std::isnan(row.want[c][0])) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        // Fatal, because the loop below indexes want by the number of values read.
        ASSERT_EQ(got.values.size(), row.want[c].size());
        for (std::size_t v = 0; v < got.values.size(); ++v) {
            // The tolerance is absolute up to 1 and relative above it: 1e-12 for an expected 0,
            // 7.5e-10 for 750.
            EXPECT_NEAR(got.values[v], row.want[c][v], 1e-12 * std::fmax(1.0, std::fabs(row.want[c][v])));
            EXPECT_EQ(got.xs[v], ZQIndicatorGetCandlestickData(candles, first + c)->highX);
            // The pixel is asked for the value read, not the one computed by hand, so a last-digit
            // difference cannot move it.
            EXPECT_EQ(got.ys[v], ZQCoordinateAxisGetPxByValue(pane, got.values[v]));
        }
    }
    // Nothing outside the candles, and the stored run is where the records are.
    Point none;
    EXPECT_FALSE(row.read(indicator, first - 1, none));
    EXPECT_FALSE(row.read(indicator, first + 5, none));
    EXPECT_EQ(ZQIndicatorGetLastIndex(indicator), first + 4);
}

// The row name becomes part of the test name, so it must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Small, IndicatorTableTest, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& i) { return i.param.name; });

}  // namespace
