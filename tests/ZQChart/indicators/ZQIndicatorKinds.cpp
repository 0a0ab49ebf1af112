/*
 * Builds the shared table through which tests drive indicators without knowing their individual
 * exports. A test walks the table, makes an indicator with create and later passes the handle to
 * values of the same entry, which flattens the record into a list of doubles. An empty list stands
 * for a null record, so callers need no record types. The table itself holds no indicators:
 * whoever calls create keeps the handle and decides when it is destroyed.
 */
#include "ZQIndicatorKinds.h"

namespace ZQChartTest {

namespace {

// Copies the value out, so the list stays usable after the record it came from has moved or gone.
template <typename Record>
std::vector<double> One(const Record* r) {
    return r ? std::vector<double>{r->value} : std::vector<double>{};
}

}  // namespace

const std::vector<IndicatorKind>& IndicatorKinds() {
    // Built on the first call and kept until the program ends, so references to entries stay
    // valid. Order and names matter to callers: one test takes entry 1 to be MovingAverage, and
    // another skips Volume and OnBalanceVolume by name because they ignore the period.
    static const std::vector<IndicatorKind> kinds = {
        {"Volume",
         [](CZQKLineFactory* f, CZQCoordinateAxis* x, CZQCoordinateAxis* y, std::int32_t) {
             return ZQIndicatorCreateVolume(f, x, y, ZQPriceVolume);
         },
         [](IZQChartIndicator* i, std::int32_t k) {
             const ZQVolumeData* r = ZQIndicatorGetVolume(i, k);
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
             // There is no period to pass on. The entry is marked recursive because each total
             // continues from the one of the candle before.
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
             return ZQIndicatorCreateDifferentOfMovingAverage(f, x, y, p, p == 1 ? 1 : 2 * p, p, ZQPriceClose);
         },
         [](IZQChartIndicator* i, std::int32_t k) {
             // One record gives two values, always dma before ama, so lists from different moments
             // can be compared position by position.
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
    };
    return kinds;
}

}  // namespace ZQChartTest
