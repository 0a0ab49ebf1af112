/*
 * Computes one value per candle from a trailing window of period_ inputs: a deviation from the
 * mean, a total or a tally of flags. The two deviations leave the window walk to SumDistances and
 * only scale its result, so they give nothing without a full window. The sum and the count walk a
 * clipped window themselves and skip inputs that do not exist.
 */
#include "ZQStatisticalIndicators.h"

#include <cmath>
#include <utility>

void CZQCountIndicatorData::CalcCoordinates(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis,
                                            std::int32_t index) {
    ZQPlacePoints(timeAxis, valueAxis, index, {{static_cast<double>(record.count), record.x, record.y}});
}

// ---- deviations ----------------------------------------------------------------

bool CZQStandardDeviationIndicator::CalcData(std::int32_t index, ZQStandardDeviationData& out) {
    double sum = 0.0;
    // For the inputs 2, 4 and 6 the mean is 4 and the squares add up to 8; divided by 3 - 1 that
    // is 4, and the value is 2.
    if (!SumDistances(index, true, sum)) return false;
    // One input deviates from nothing: 0, not the 0/0 of a sample of one.
    out.value = period_ > 1 ? std::sqrt(sum / (period_ - 1)) : 0.0;
    return true;
}

bool CZQAverageDeviationIndicator::CalcData(std::int32_t index, ZQAverageDeviationData& out) {
    double sum = 0.0;
    if (!SumDistances(index, false, sum)) return false;
    // Divides by the whole period: 2, 4 and 6 lie 4 from their mean in all, which gives 4 / 3.
    out.value = sum / period_;
    return true;
}

// ---- sum -----------------------------------------------------------------------

CZQSumIndicator::CZQSumIndicator(CZQKLineFactory* factory, std::int32_t period, std::int32_t priceType,
                                 ZQSourceFunction sourceFunction)
    : CZQCommonIncrementIndicator(factory, nullptr, nullptr, priceType, {period}),
      sourceFunction_(std::move(sourceFunction)),
      period_(period) {}

bool CZQSumIndicator::GetValue(std::int32_t index, double& value) {
    if (sourceFunction_) return sourceFunction_(index, value);
    const ZQCandleStickData* candle = Candle(index);
    if (!candle) return false;
    value = SelectPrice(*candle);
    return true;
}

void CZQSumIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) {
    ZQFoldValues(max, min, first, {RecordAt(index)->value});
}

bool CZQSumIndicator::CalcData(std::int32_t index, ZQSumData& out) {
    if (!HasCandle(index)) return false;
    bool any = false;
    // The 64-bit counter keeps ++j from overflowing at the largest int32 index. Inputs are added
    // onto out.value, which must arrive as 0.
    for (std::int64_t j = ClippedWindow(index, period_); j <= index; ++j) {
        double v = 0.0;
        if (!GetValue(static_cast<std::int32_t>(j), v)) continue;
        out.value += v;
        any = true;
    }
    return any;
}

// ---- count ---------------------------------------------------------------------

CZQCountIndicator::CZQCountIndicator(CZQKLineFactory* factory, std::int32_t period, ZQFlagFunction sourceFunction)
    : CZQCommonIncrementIndicator(factory, nullptr, nullptr, ZQPriceClose, {period}),
      sourceFunction_(std::move(sourceFunction)),
      period_(period) {}

void CZQCountIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) {
    ZQFoldValues(max, min, first, {static_cast<double>(RecordAt(index)->count)});
}

bool CZQCountIndicator::CalcData(std::int32_t index, ZQCountData& out) {
    if (!HasCandle(index) || !sourceFunction_) return false;
    bool any = false;
    for (std::int64_t j = ClippedWindow(index, period_); j <= index; ++j) {
        bool flag = false;
        if (!sourceFunction_(static_cast<std::int32_t>(j), flag)) continue;
        // A false flag is still an input: a window of false flags yields a count of 0, one without
        // flags yields no record.
        any = true;
        if (flag) ++out.count;
    }
    return any;
}
