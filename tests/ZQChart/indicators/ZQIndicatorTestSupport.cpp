/*
 * Drives the indicators through two tools: a table that creates and reads each kind by the same
 * two calls, and a day chart to run them on. A test walks the table, calls create with a factory,
 * a time axis, a value axis and a period p, then asks values for the numbers at a candle index.
 * The fixture must run SetUp before anything else, since the feeds and lookups use the factory and
 * candlestick it stores. Bars come from Days, which lays closes on weekdays, and Build feeds them.
 */
#include "ZQIndicatorTestSupport.h"

#include <algorithm>
#include <cstdint>

namespace ZQChartTest {

namespace {

// Serves the getters whose record has one number in value. A null record becomes an empty vector,
// so a test can tell "no record" from a record holding 0.
template <typename Record>
std::vector<double> One(const Record* r) {
    return r ? std::vector<double>{r->value} : std::vector<double>{};
}

// A second, longer period, saturating.
std::int32_t Twice(std::int32_t p) {
    // The doubling is done in 64 bits, so it cannot overflow before the clamp: 5 gives 10, while
    // INT32_MAX stays INT32_MAX and INT32_MIN stays INT32_MIN. Extreme periods thus reach the
    // create calls without undefined behaviour here.
    return static_cast<std::int32_t>(std::max<std::int64_t>(INT32_MIN, std::min<std::int64_t>(INT32_MAX, 2 * std::int64_t{p})));
}

}  // namespace

const std::vector<IndicatorKind>& IndicatorKinds() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // and tests may hold pointers into it.
    static const std::vector<IndicatorKind> kinds = {
        {"Volume",
         [](CZQKLineFactory* f, CZQCoordinateAxis* x, CZQCoordinateAxis* y, std::int32_t) {
             // Volume has no period; p is accepted only to fit the common signature and is
             // dropped.
             return ZQIndicatorCreateVolume(f, x, y, ZQPriceVolume);
         },
         [](IZQChartIndicator* i, std::int32_t k) {
             const ZQVolumeData* r = ZQIndicatorGetVolume(i, k);
             // One is not used here: a braced list of doubles refuses an integer variable without
             // a cast.
             return r ? std::vector<double>{static_cast<double>(r->value)} : std::vector<double>{};
         },
         false},
        {"MovingAverage",
         [](CZQKLineFactory* f, CZQCoordinateAxis* x, CZQCoordinateAxis* y, std::int32_t p) {
             return ZQIndicatorCreateMovingAverage(f, x, y, p, ZQPriceClose, nullptr);
         },
         [](IZQChartIndicator* i, std::int32_t k) { return One(ZQIndicatorGetMovingAverage(i, k)); }, false},
        {"ExponentialMovingAverage",
         [](CZQKLineFactory* f, CZQCoordinateAxis* x, CZQCoordinateAxis* y, std::int32_t p) {
             return ZQIndicatorCreateExponentialMovingAverage(f, x, y, p, ZQPriceClose);
         },
         [](IZQChartIndicator* i, std::int32_t k) { return One(ZQIndicatorGetExponentialMovingAverage(i, k)); },
         true},
        {"Bias",
         [](CZQKLineFactory* f, CZQCoordinateAxis* x, CZQCoordinateAxis* y, std::int32_t p) {
             return ZQIndicatorCreateBias(f, x, y, p, ZQPriceClose);
         },
         [](IZQChartIndicator* i, std::int32_t k) { return One(ZQIndicatorGetBias(i, k)); }, false},
        {"OnBalanceVolume",
         [](CZQKLineFactory* f, CZQCoordinateAxis* x, CZQCoordinateAxis* y, std::int32_t) {
             return ZQIndicatorCreateOnBalanceVolume(f, x, y);
         },
         [](IZQChartIndicator* i, std::int32_t k) { return One(ZQIndicatorGetOnBalanceVolume(i, k)); }, true},
        {"WilliamsRate",
         [](CZQKLineFactory* f, CZQCoordinateAxis* x, CZQCoordinateAxis* y, std::int32_t p) {
             return ZQIndicatorCreateWilliamsRate(f, x, y, p, ZQPriceClose);
         },
         [](IZQChartIndicator* i, std::int32_t k) { return One(ZQIndicatorGetWilliamsRate(i, k)); }, false},
        {"DifferentOfMovingAverage",
         [](CZQKLineFactory* f, CZQCoordinateAxis* x, CZQCoordinateAxis* y, std::int32_t p) {
             // Three periods come from one p: for p = 5 they are 5, 10 and 5. For p = INT32_MAX
             // Twice saturates and all three are equal.
             return ZQIndicatorCreateDifferentOfMovingAverage(f, x, y, p, Twice(p), p, ZQPriceClose);
         },
         [](IZQChartIndicator* i, std::int32_t k) {
             const ZQDifferentOfMovingAverageData* r = ZQIndicatorGetDifferentOfMovingAverage(i, k);
             return r ? std::vector<double>{r->dma, r->ama} : std::vector<double>{};
         },
         false},
        {"CommodityChannelIndex",
         [](CZQKLineFactory* f, CZQCoordinateAxis* x, CZQCoordinateAxis* y, std::int32_t p) {
             return ZQIndicatorCreateCommodityChannelIndex(f, x, y, p, ZQPriceClose);
         },
         [](IZQChartIndicator* i, std::int32_t k) { return One(ZQIndicatorGetCommodityChannelIndex(i, k)); }, false},
        {"CR",
         [](CZQKLineFactory* f, CZQCoordinateAxis* x, CZQCoordinateAxis* y, std::int32_t p) {
             return ZQIndicatorCreateCR(f, x, y, p, ZQPriceClose);
         },
         [](IZQChartIndicator* i, std::int32_t k) { return One(ZQIndicatorGetCR(i, k)); }, false},
        {"PsychologicalLine",
         [](CZQKLineFactory* f, CZQCoordinateAxis* x, CZQCoordinateAxis* y, std::int32_t p) {
             return ZQIndicatorCreatePsychologicalLine(f, x, y, p, ZQPriceClose);
         },
         [](IZQChartIndicator* i, std::int32_t k) { return One(ZQIndicatorGetPsychologicalLine(i, k)); }, false},
        {"MovingAverageConvergenceDivergence",
         [](CZQKLineFactory* f, CZQCoordinateAxis* x, CZQCoordinateAxis* y, std::int32_t p) {
             return ZQIndicatorCreateMovingAverageConvergenceDivergence(f, x, y, p, Twice(p), p, ZQPriceClose);
         },
         [](IZQChartIndicator* i, std::int32_t k) {
             const ZQMovingAverageConvergenceDivergenceData* r = ZQIndicatorGetMovingAverageConvergenceDivergence(i, k);
             // Only the two computed lines are compared; the bar's pixel fields in the record
             // depend on the axes and are left out.
             return r ? std::vector<double>{r->dif, r->dea} : std::vector<double>{};
         },
         true},
        {"KDJ",
         [](CZQKLineFactory* f, CZQCoordinateAxis* x, CZQCoordinateAxis* y, std::int32_t p) {
             // Only the first period follows p; the other two stay 3 for each p, even an invalid
             // one.
             return ZQIndicatorCreateKDJ(f, x, y, p, 3, 3);
         },
         [](IZQChartIndicator* i, std::int32_t k) {
             const ZQKDJData* r = ZQIndicatorGetKDJ(i, k);
             return r ? std::vector<double>{r->k, r->d, r->j} : std::vector<double>{};
         },
         true},
        {"DirectionalMovementIndex",
         [](CZQKLineFactory* f, CZQCoordinateAxis* x, CZQCoordinateAxis* y, std::int32_t p) {
             return ZQIndicatorCreateDirectionalMovementIndex(f, x, y, p, p);
         },
         [](IZQChartIndicator* i, std::int32_t k) {
             const ZQDirectionalMovementIndexData* r = ZQIndicatorGetDirectionalMovementIndex(i, k);
             // A record may exist before its ADXR does. It then still yields four values, with -1
             // in the last place, so a non-empty result does not mean that all four are computed.
             return r ? std::vector<double>{r->pdi, r->mdi, r->adx, r->adxr} : std::vector<double>{};
         },
         true},
        {"RelativeStrengthIndex",
         [](CZQKLineFactory* f, CZQCoordinateAxis* x, CZQCoordinateAxis* y, std::int32_t p) {
             return ZQIndicatorCreateRelativeStrengthIndex(f, x, y, p, ZQPriceClose);
         },
         [](IZQChartIndicator* i, std::int32_t k) { return One(ZQIndicatorGetRelativeStrengthIndex(i, k)); }, true},
        {"BollingerBands",
         [](CZQKLineFactory* f, CZQCoordinateAxis* x, CZQCoordinateAxis* y, std::int32_t p) {
             return ZQIndicatorCreateBollingerBands(f, x, y, p, p, 2, ZQPriceClose);
         },
         [](IZQChartIndicator* i, std::int32_t k) {
             const ZQBollingerBandsData* r = ZQIndicatorGetBollingerBands(i, k);
             return r ? std::vector<double>{r->upper, r->middle, r->lower} : std::vector<double>{};
         },
         false},
        {"BullAndBearIndex",
         [](CZQKLineFactory* f, CZQCoordinateAxis* x, CZQCoordinateAxis* y, std::int32_t p) {
             // With p = 3 the four periods are 3, 6, 3 and 6.
             return ZQIndicatorCreateBullAndBearIndex(f, x, y, p, Twice(p), p, Twice(p), ZQPriceClose);
         },
         [](IZQChartIndicator* i, std::int32_t k) { return One(ZQIndicatorGetBullAndBearIndex(i, k)); }, false},
    };
    return kinds;
}

// The order matters: the base sets up first, Make then gives the factory the axes are created on,
// and the candlestick can be placed only once both of its axes exist.
void IndicatorChart::SetUp() {
    ChartHost::SetUp();
    factory = Make(1, ZQPeriodDay, kDayOnly);
    time = ZQCoordinateAxisCreate(factory, 300);
    prices = ZQCoordinateAxisCreate(factory, 200);
    pane = ZQCoordinateAxisCreate(factory, 200);
    ZQCoordinateAxisSetAutoZoom(prices);
    ZQCoordinateAxisSetAutoZoom(pane);
    candles = ZQIndicatorGetCandlestick(factory);
    // The candles go on prices and not on pane, which leaves pane for the indicators a test
    // creates.
    ZQSetIndicatorAxis(candles, time, prices);
}

// Walks the calendar from a fixed Monday and counts weekdays in k. The first skip weekdays produce
// no bar, so a later call can continue a series: skip 5 with one close gives just Monday
// 2020-01-13.
std::vector<ZQKLineRecord> IndicatorChart::Days(const std::vector<double>& closes,
                                                const std::vector<std::int32_t>& volumes, int skip) const {
    std::vector<ZQKLineRecord> days;
    std::int64_t day = Bj(2020, 1, 6);  // a Monday
    // The day advances in the loop header, so the weekend's continue moves the date on without
    // using up a k.
    for (int k = 0; k < skip + static_cast<int>(closes.size()); day += 86400) {
        // 28800 seconds shift the UTC time to UTC+8 before the division into days. For 2020-01-06
        // this gives day 18267, and (18267 + 4) % 7 = 1, a Monday; without the shift it would
        // count as a Sunday.
        const int weekday = static_cast<int>(((day + 28800) / 86400 + 4) % 7);  // 1970-01-01 was a Thursday
        if (weekday == 0 || weekday == 6) continue;
        if (k >= skip) {
            const double c = closes[static_cast<std::size_t>(k - skip)];
            // Given volumes are indexed from the first bar produced and must be at least as many
            // as the closes. The default runs on with k, so after skip 5 the first bar has volume
            // 105.
            const std::int32_t v = volumes.empty() ? 100 + k : volumes[static_cast<std::size_t>(k - skip)];
            days.push_back(Rec(day + 15 * 3600, day, c, c + 1, c - 1, c, v));
        }
        ++k;
    }
    return days;
}

// Starts at the same Monday on each call; to append bars, feed the result of Days with a skip
// instead.
void IndicatorChart::Build(const std::vector<double>& closes, const std::vector<std::int32_t>& volumes) {
    Feed(factory, Days(closes, volumes), ZQPeriodDay);
}

std::int32_t IndicatorChart::First() const { return ZQIndicatorGetBeginIndex(candles); }

}  // namespace ZQChartTest
