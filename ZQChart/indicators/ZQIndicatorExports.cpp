// The indicator exports: create, read and destroy. A create export checks the
// factory and the axes against those that exist, makes the indicator and lets
// the factory own and draw it; a getter checks the handle is of its kind, only
// reads (records are made by the indicator's Calc, which its axes drive) and
// may ask the host for older bars when a record is missing. Nothing is thrown
// across the boundary.
#include <cmath>
#include <memory>

#include "ZQBiasIndicator.h"
#include "ZQBollingerBandsIndicator.h"
#include "ZQBullAndBearIndexIndicator.h"
#include "ZQCRIndicator.h"
#include "ZQChart.h"
#include "ZQCommodityChannelIndexIndicator.h"
#include "ZQDifferentOfMovingAverageIndicator.h"
#include "ZQDirectionalMovementIndexIndicator.h"
#include "ZQExponentialMovingAverageIndicator.h"
#include "ZQGuarded.h"
#include "ZQHostCallScope.h"
#include "ZQKDJIndicator.h"
#include "ZQKLineFactory.h"
#include "ZQMovingAverageConvergenceDivergenceIndicator.h"
#include "ZQMovingAverageIndicator.h"
#include "ZQOnBalanceVolumeIndicator.h"
#include "ZQPsychologicalLineIndicator.h"
#include "ZQRelativeStrengthIndexIndicator.h"
#include "ZQVolumeIndicator.h"
#include "ZQWilliamsRateIndicator.h"

namespace {

// A null axis passes, so an indicator can be asked for without one; only a non-null pointer has to
// be among the existing axes.
bool KnownAxes(CZQCoordinateAxis* x, CZQCoordinateAxis* y) {
    return (!x || CZQCoordinateAxis::Exists(x)) && (!y || CZQCoordinateAxis::Exists(y));
}

// make builds the indicator on the factory with the axes; the factory then
// owns it and draws it against them (which may compute its first records).
template <typename Make>
IZQChartIndicator* Create(CZQKLineFactory* factory, CZQCoordinateAxis* x, CZQCoordinateAxis* y, Make make) {
    // Both checks come before make runs, so the constructors, which read the factory's candlestick
    // at once, do not meet an unknown factory. A failed check gives the host a null handle.
    if (!CZQKLineFactory::Exists(factory) || !KnownAxes(x, y)) return nullptr;
    return Guarded<IZQChartIndicator*>(nullptr, [&]() -> IZQChartIndicator* {
        // Declared inside the guarded lambda, so its destructor runs while an exception is still
        // leaving the lambda.
        CZQHostCallScope scope;
        // The unique_ptr holds the indicator until AddIndicator has returned, so an exception
        // before that frees it. After that, release gives up ownership without deleting, because
        // the factory now owns the object and the host only gets a handle to it.
        std::unique_ptr<IZQChartIndicator> made(make());
        factory->AddIndicator(made.get(), x, y);
        return made.release();
    });
}

// Every indicator reads its candles from its factory's candlestick, so a request for older bars
// goes there and not to the indicator itself. It has its own guard because the getters call it
// outside of Create's.
void RequestHistory(IZQChartIndicator* indicator, std::int32_t index) {
    Guarded([&] {
        CZQHostCallScope scope;
        indicator->Factory()->Candlestick()->RequestHistory(index);
    });
}

// The record of index in an indicator of kind Indicator, else null; a missing
// one may ask the host for older bars.
template <typename Indicator>
auto Get(IZQChartIndicator* handle, std::int32_t index, bool mayRequest = true)
    -> decltype(static_cast<Indicator*>(nullptr)->RecordAt(0)) {
    // The cast gives null for an indicator of another kind, so a KDJ handle passed to the volume
    // getter yields no record instead of one with the wrong layout. It reads the object's type, so
    // a non-null handle must still point to a living indicator.
    auto* indicator = handle ? dynamic_cast<Indicator*>(handle) : nullptr;
    if (!indicator) return nullptr;
    // The pointer leads to the indicator's own stored record, not to a copy, so a later
    // recalculation or coordinate update can change what the host sees through it.
    if (auto* record = indicator->RecordAt(index)) return record;
    // A request does not change the answer of this call: it still returns null, and a record that
    // the older bars bring is read by a later call.
    if (mayRequest) RequestHistory(indicator, index);
    return nullptr;
}

}  // namespace

extern "C" {

// ---- creation ------------------------------------------------------------------

ZQCHART_API IZQChartIndicator* ZQIndicatorCreateVolume(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                       CZQCoordinateAxis* yAxis, int32_t priceType) {
    // The lambda captures by reference, which holds here and in the other create exports because
    // Create runs it before it returns.
    return Create(factory, xAxis, yAxis, [&] { return new CZQVolumeIndicator(factory, xAxis, yAxis, priceType); });
}

// A null source is allowed and passed on as it is. For a non-null one the factory must exist
// before Lists is called on it, so that test stands here as well as in Create.
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateMovingAverage(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                              CZQCoordinateAxis* yAxis, int32_t period,
                                                              int32_t priceType, IZQChartIndicator* source) {
    // A source of another factory could go with that factory and leave the
    // average reading freed memory.
    if (source && (!CZQKLineFactory::Exists(factory) || !factory->Lists(source))) return nullptr;
    return Create(factory, xAxis, yAxis, [&] {
        return new CZQMovingAverageIndicator(factory, xAxis, yAxis, period, priceType, source, {});
    });
}

// Makes the same class as ZQIndicatorCreateMovingAverage, with the same rule for source, so a
// change there applies to both exports.
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateCRMovingAverage(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                                CZQCoordinateAxis* yAxis, int32_t period,
                                                                int32_t priceType, IZQChartIndicator* source) {
    return ZQIndicatorCreateMovingAverage(factory, xAxis, yAxis, period, priceType, source);
}

// A period below 1 is not refused here. The base constructor marks such an indicator unusable, so
// the host can get a non-null handle that has no records.
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateExponentialMovingAverage(CZQKLineFactory* factory,
                                                                         CZQCoordinateAxis* xAxis,
                                                                         CZQCoordinateAxis* yAxis, int32_t period,
                                                                         int32_t priceType) {
    return Create(factory, xAxis, yAxis, [&] {
        return new CZQExponentialMovingAverageIndicator(factory, xAxis, yAxis, period, priceType);
    });
}

ZQCHART_API IZQChartIndicator* ZQIndicatorCreateBias(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                     CZQCoordinateAxis* yAxis, int32_t period, int32_t priceType) {
    return Create(factory, xAxis, yAxis,
                  [&] { return new CZQBiasIndicator(factory, xAxis, yAxis, period, priceType); });
}

// Takes neither a period nor a price type, so the host has nothing to tune on this indicator.
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateOnBalanceVolume(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                                CZQCoordinateAxis* yAxis) {
    return Create(factory, xAxis, yAxis, [&] { return new CZQOnBalanceVolumeIndicator(factory, xAxis, yAxis); });
}

ZQCHART_API IZQChartIndicator* ZQIndicatorCreateWilliamsRate(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                             CZQCoordinateAxis* yAxis, int32_t period,
                                                             int32_t priceType) {
    return Create(factory, xAxis, yAxis,
                  [&] { return new CZQWilliamsRateIndicator(factory, xAxis, yAxis, period, priceType); });
}

// The three periods and the price type are all int32, so the compiler does not notice a swapped
// pair. Keep the order short, long, average, price type the same here and in the constructor.
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateDifferentOfMovingAverage(CZQKLineFactory* factory,
                                                                         CZQCoordinateAxis* xAxis,
                                                                         CZQCoordinateAxis* yAxis,
                                                                         int32_t shortPeriod, int32_t longPeriod,
                                                                         int32_t averagePeriod, int32_t priceType) {
    return Create(factory, xAxis, yAxis, [&] {
        return new CZQDifferentOfMovingAverageIndicator(factory, xAxis, yAxis, shortPeriod, longPeriod,
                                                        averagePeriod, priceType);
    });
}

ZQCHART_API IZQChartIndicator* ZQIndicatorCreateCommodityChannelIndex(CZQKLineFactory* factory,
                                                                      CZQCoordinateAxis* xAxis,
                                                                      CZQCoordinateAxis* yAxis, int32_t period,
                                                                      int32_t priceType) {
    return Create(factory, xAxis, yAxis,
                  [&] { return new CZQCommodityChannelIndexIndicator(factory, xAxis, yAxis, period, priceType); });
}

ZQCHART_API IZQChartIndicator* ZQIndicatorCreateCR(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                   CZQCoordinateAxis* yAxis, int32_t period, int32_t priceType) {
    return Create(factory, xAxis, yAxis, [&] { return new CZQCRIndicator(factory, xAxis, yAxis, period, priceType); });
}

ZQCHART_API IZQChartIndicator* ZQIndicatorCreatePsychologicalLine(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                                  CZQCoordinateAxis* yAxis, int32_t period,
                                                                  int32_t priceType) {
    return Create(factory, xAxis, yAxis,
                  [&] { return new CZQPsychologicalLineIndicator(factory, xAxis, yAxis, period, priceType); });
}
// Four int32 arguments in a row again: the signal period has to stay third and the price type last
// to match the constructor call below.
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateMovingAverageConvergenceDivergence(
    CZQKLineFactory* factory, CZQCoordinateAxis* xAxis, CZQCoordinateAxis* yAxis, int32_t shortPeriod,
    int32_t longPeriod, int32_t signalPeriod, int32_t priceType) {
    return Create(factory, xAxis, yAxis, [&] {
        return new CZQMovingAverageConvergenceDivergenceIndicator(factory, xAxis, yAxis, shortPeriod, longPeriod,
                                                                  signalPeriod, priceType);
    });
}

// The width is an int32 like the periods beside it, so a host can give whole numbers only, such as
// 2 but not 2.5.
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateBollingerBands(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                               CZQCoordinateAxis* yAxis, int32_t maPeriod,
                                                               int32_t deviationPeriod, int32_t width,
                                                               int32_t priceType) {
    return Create(factory, xAxis, yAxis, [&] {
        return new CZQBollingerBandsIndicator(factory, xAxis, yAxis, maPeriod, deviationPeriod, width, priceType);
    });
}

// There is no price type here, so the host cannot choose a candle field for this indicator.
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateKDJ(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                    CZQCoordinateAxis* yAxis, int32_t period, int32_t m1, int32_t m2) {
    return Create(factory, xAxis, yAxis, [&] { return new CZQKDJIndicator(factory, xAxis, yAxis, period, m1, m2); });
}

ZQCHART_API IZQChartIndicator* ZQIndicatorCreateRelativeStrengthIndex(CZQKLineFactory* factory,
                                                                      CZQCoordinateAxis* xAxis,
                                                                      CZQCoordinateAxis* yAxis, int32_t period,
                                                                      int32_t priceType) {
    return Create(factory, xAxis, yAxis,
                  [&] { return new CZQRelativeStrengthIndexIndicator(factory, xAxis, yAxis, period, priceType); });
}

// No price type either: the calculation reads high, low and close straight from the candles. With
// period 14 and adxPeriod 6 the first record lies 14 candles after the first candle and the first
// ADXR 20 after it, which is the look-back of 14 + 6 that the constructor asks for.
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateDirectionalMovementIndex(CZQKLineFactory* factory,
                                                                         CZQCoordinateAxis* xAxis,
                                                                         CZQCoordinateAxis* yAxis, int32_t period,
                                                                         int32_t adxPeriod) {
    return Create(factory, xAxis, yAxis, [&] {
        return new CZQDirectionalMovementIndexIndicator(factory, xAxis, yAxis, period, adxPeriod);
    });
}

// Five int32 arguments follow the axes, so their order must match the constructor's; a mix-up
// would still compile.
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateBullAndBearIndex(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                                 CZQCoordinateAxis* yAxis, int32_t period1,
                                                                 int32_t period2, int32_t period3, int32_t period4,
                                                                 int32_t priceType) {
    return Create(factory, xAxis, yAxis, [&] {
        return new CZQBullAndBearIndexIndicator(factory, xAxis, yAxis, period1, period2, period3, period4,
                                                priceType);
    });
}

// ---- the stored run --------------------------------------------------------------

ZQCHART_API int32_t ZQIndicatorGetBeginIndex(IZQChartIndicator* indicator) {
    // A null handle gives 0, which can also be a real index, so a host cannot tell the two apart
    // by this result alone.
    return indicator ? indicator->GetBeginIndex() : 0;
}

ZQCHART_API int32_t ZQIndicatorGetLastIndex(IZQChartIndicator* indicator) {
    // The end index is exclusive, so an end of 5 gives 4 and an end of 0 gives -1. The subtraction
    // is done in int64 because the lowest int32 minus 1 would overflow.
    return indicator ? static_cast<int32_t>(std::int64_t{indicator->GetEndIndex()} - 1) : 0;
}

// ---- records -----------------------------------------------------------------------

ZQCHART_API const ZQVolumeData* ZQIndicatorGetVolume(IZQChartIndicator* indicator, int32_t index) {
    // The false turns off the history request: a missing volume record just gives null, where the
    // other getters also ask for older bars.
    return Get<CZQVolumeIndicator>(indicator, index, false);
}

ZQCHART_API const ZQMovingAverageData* ZQIndicatorGetMovingAverage(IZQChartIndicator* indicator, int32_t index) {
    return Get<CZQMovingAverageIndicator>(indicator, index);
}

// Reads the same class as ZQIndicatorGetMovingAverage, so either getter accepts a handle from
// either of the two moving average create exports.
ZQCHART_API const ZQMovingAverageData* ZQIndicatorGetCRMovingAverage(IZQChartIndicator* indicator, int32_t index) {
    return Get<CZQMovingAverageIndicator>(indicator, index);
}

// The calculation turns an index down only when it has no candle; the first value of a chain is
// the price itself, so there is no warm-up gap of period candles.
ZQCHART_API const ZQExponentialMovingAverageData* ZQIndicatorGetExponentialMovingAverage(
    IZQChartIndicator* indicator, int32_t index) {
    return Get<CZQExponentialMovingAverageIndicator>(indicator, index);
}

ZQCHART_API const ZQBiasData* ZQIndicatorGetBias(IZQChartIndicator* indicator, int32_t index) {
    return Get<CZQBiasIndicator>(indicator, index);
}

ZQCHART_API const ZQOnBalanceVolumeData* ZQIndicatorGetOnBalanceVolume(IZQChartIndicator* indicator, int32_t index) {
    return Get<CZQOnBalanceVolumeIndicator>(indicator, index);
}

ZQCHART_API const ZQWilliamsRateData* ZQIndicatorGetWilliamsRate(IZQChartIndicator* indicator, int32_t index) {
    return Get<CZQWilliamsRateIndicator>(indicator, index);
}

ZQCHART_API const ZQDifferentOfMovingAverageData* ZQIndicatorGetDifferentOfMovingAverage(
    IZQChartIndicator* indicator, int32_t index) {
    return Get<CZQDifferentOfMovingAverageIndicator>(indicator, index);
}

ZQCHART_API const ZQCommodityChannelIndexData* ZQIndicatorGetCommodityChannelIndex(IZQChartIndicator* indicator,
                                                                                 int32_t index) {
    return Get<CZQCommodityChannelIndexIndicator>(indicator, index);
}

// A handle from ZQIndicatorCreateCRMovingAverage is a moving average and is read through
// ZQIndicatorGetCRMovingAverage instead.
ZQCHART_API const ZQCRData* ZQIndicatorGetCR(IZQChartIndicator* indicator, int32_t index) {
    return Get<CZQCRIndicator>(indicator, index);
}

ZQCHART_API const ZQPsychologicalLineData* ZQIndicatorGetPsychologicalLine(IZQChartIndicator* indicator,
                                                                         int32_t index) {
    return Get<CZQPsychologicalLineIndicator>(indicator, index);
}
ZQCHART_API const ZQMovingAverageConvergenceDivergenceData* ZQIndicatorGetMovingAverageConvergenceDivergence(
    IZQChartIndicator* indicator, int32_t index) {
    return Get<CZQMovingAverageConvergenceDivergenceIndicator>(indicator, index);
}

ZQCHART_API const ZQBollingerBandsData* ZQIndicatorGetBollingerBands(IZQChartIndicator* indicator, int32_t index) {
    return Get<CZQBollingerBandsIndicator>(indicator, index);
}

ZQCHART_API const ZQKDJData* ZQIndicatorGetKDJ(IZQChartIndicator* indicator, int32_t index) {
    return Get<CZQKDJIndicator>(indicator, index);
}

ZQCHART_API const ZQRelativeStrengthIndexData* ZQIndicatorGetRelativeStrengthIndex(IZQChartIndicator* indicator,
                                                                                 int32_t index) {
    return Get<CZQRelativeStrengthIndexIndicator>(indicator, index);
}

ZQCHART_API const ZQDirectionalMovementIndexData* ZQIndicatorGetDirectionalMovementIndex(
    IZQChartIndicator* indicator, int32_t index) {
    // Get has already asked for older bars when there is no record, so the test below covers the
    // other case, a record without its ADXR. With candles from 0, period 14 and adxPeriod 6, index
    // 16 has a record, but its ADXR needs index 10, which has none.
    const ZQDirectionalMovementIndexData* r = Get<CZQDirectionalMovementIndexIndicator>(indicator, index);
    // Its ADXR waits for the record adxPeriod candles back: older bars bring it.
    if (r && std::fabs(r->adxr - CZQDirectionalMovementIndexIndicator::kNoAdxr) < 1e-12)
        RequestHistory(indicator, index);
    // Returned even while ADXR is -1, since PDI, MDI and ADX are already filled in.
    return r;
}

ZQCHART_API const ZQBullAndBearIndexData* ZQIndicatorGetBullAndBearIndex(IZQChartIndicator* indicator,
                                                                       int32_t index) {
    return Get<CZQBullAndBearIndexIndicator>(indicator, index);
}

// ---- destruction -----------------------------------------------------------------

ZQCHART_API void ZQIndicatorDestory(CZQKLineFactory* factory, IZQChartIndicator* indicator) {
    // The factory is tested before it is used, and a null indicator is ignored, so a call with
    // either one missing does nothing.
    if (!CZQKLineFactory::Exists(factory) || !indicator) return;
    Guarded([&] {
        CZQHostCallScope scope;
        // The factory owns the indicator, so it is destroyed through the factory and not with
        // delete. The handle must not go to a getter afterwards, because even the check of its
        // kind reads the object.
        factory->DestroyIndicator(indicator);
    });
}

}  // extern "C"
