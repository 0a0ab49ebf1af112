// The indicator exports: create, read and destroy. A create export checks the
// factory and the axes against those that exist, makes the indicator and lets
// the factory own and draw it; a getter checks the handle is of its kind, only
// reads (records are made by the indicator's Calc, which its axes drive) and
// may ask the host for older bars when a record is missing. Nothing is thrown
// across the boundary.
#include <memory>

#include "ZQBiasIndicator.h"
#include "ZQCRIndicator.h"
#include "ZQChart.h"
#include "ZQCommodityChannelIndexIndicator.h"
#include "ZQDifferentOfMovingAverageIndicator.h"
#include "ZQExponentialMovingAverageIndicator.h"
#include "ZQGuarded.h"
#include "ZQHostCallScope.h"
#include "ZQKLineFactory.h"
#include "ZQMovingAverageIndicator.h"
#include "ZQOnBalanceVolumeIndicator.h"
#include "ZQPsychologicalLineIndicator.h"
#include "ZQVolumeIndicator.h"
#include "ZQWilliamsRateIndicator.h"

namespace {

bool KnownAxes(CZQCoordinateAxis* x, CZQCoordinateAxis* y) {
    return (!x || CZQCoordinateAxis::Exists(x)) && (!y || CZQCoordinateAxis::Exists(y));
}

// make builds the indicator on the factory with the axes; the factory then
// owns it and draws it against them (which may compute its first records).
template <typename Make>
IZQChartIndicator* Create(CZQKLineFactory* factory, CZQCoordinateAxis* x, CZQCoordinateAxis* y, Make make) {
    if (!CZQKLineFactory::Exists(factory) || !KnownAxes(x, y)) return nullptr;
    return Guarded<IZQChartIndicator*>(nullptr, [&]() -> IZQChartIndicator* {
        CZQHostCallScope scope;
        std::unique_ptr<IZQChartIndicator> made(make());
        factory->AddIndicator(made.get(), x, y);
        return made.release();
    });
}

// The record of index in an indicator of kind Indicator, else null; a missing
// one may ask the host for older bars.
template <typename Indicator>
auto Get(IZQChartIndicator* handle, std::int32_t index, bool mayRequest = true)
    -> decltype(static_cast<Indicator*>(nullptr)->RecordAt(0)) {
    auto* indicator = handle ? dynamic_cast<Indicator*>(handle) : nullptr;
    if (!indicator) return nullptr;
    if (auto* record = indicator->RecordAt(index)) return record;
    if (mayRequest) {
        Guarded([&] {
            CZQHostCallScope scope;
            indicator->Factory()->Candlestick()->RequestHistory(index);
        });
    }
    return nullptr;
}

}  // namespace

extern "C" {

// ---- creation ------------------------------------------------------------------

ZQCHART_API IZQChartIndicator* ZQIndicatorCreateVolume(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                       CZQCoordinateAxis* yAxis, int32_t priceType) {
    return Create(factory, xAxis, yAxis, [&] { return new CZQVolumeIndicator(factory, xAxis, yAxis, priceType); });
}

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

ZQCHART_API IZQChartIndicator* ZQIndicatorCreateCRMovingAverage(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                                CZQCoordinateAxis* yAxis, int32_t period,
                                                                int32_t priceType, IZQChartIndicator* source) {
    return ZQIndicatorCreateMovingAverage(factory, xAxis, yAxis, period, priceType, source);
}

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

// ---- the stored run --------------------------------------------------------------

ZQCHART_API int32_t ZQIndicatorGetBeginIndex(IZQChartIndicator* indicator) {
    return indicator ? indicator->GetBeginIndex() : 0;
}

ZQCHART_API int32_t ZQIndicatorGetLastIndex(IZQChartIndicator* indicator) {
    return indicator ? static_cast<int32_t>(std::int64_t{indicator->GetEndIndex()} - 1) : 0;
}

// ---- records -----------------------------------------------------------------------

ZQCHART_API const ZQVolumeData* ZQIndicatorGetVolume(IZQChartIndicator* indicator, int32_t index) {
    return Get<CZQVolumeIndicator>(indicator, index, false);
}

ZQCHART_API const ZQMovingAverageData* ZQIndicatorGetMovingAverage(IZQChartIndicator* indicator, int32_t index) {
    return Get<CZQMovingAverageIndicator>(indicator, index);
}

ZQCHART_API const ZQMovingAverageData* ZQIndicatorGetCRMovingAverage(IZQChartIndicator* indicator, int32_t index) {
    return Get<CZQMovingAverageIndicator>(indicator, index);
}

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

ZQCHART_API const ZQCRData* ZQIndicatorGetCR(IZQChartIndicator* indicator, int32_t index) {
    return Get<CZQCRIndicator>(indicator, index);
}

ZQCHART_API const ZQPsychologicalLineData* ZQIndicatorGetPsychologicalLine(IZQChartIndicator* indicator,
                                                                         int32_t index) {
    return Get<CZQPsychologicalLineIndicator>(indicator, index);
}

// ---- destruction -----------------------------------------------------------------

ZQCHART_API void ZQIndicatorDestory(CZQKLineFactory* factory, IZQChartIndicator* indicator) {
    if (!CZQKLineFactory::Exists(factory) || !indicator) return;
    Guarded([&] {
        CZQHostCallScope scope;
        factory->DestroyIndicator(indicator);
    });
}

}  // extern "C"
