/*
 * Turns each candle's selected price into its percentage distance from a moving average the
 * indicator owns. Prepare has CalcParts bring that average over the requested range, and CalcData
 * then reads the average's record at the same index, so Prepare must come first. Clear empties the
 * average together with the indicator's own records.
 */
#include "ZQBiasIndicator.h"

#include <cmath>

CZQBiasIndicator::CZQBiasIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis,
                                   CZQCoordinateAxis* valueAxis, std::int32_t period, std::int32_t priceType)
    : CZQCommonIncrementIndicator(factory, timeAxis, valueAxis, priceType, {period}),
      movingAverage_(factory, nullptr, nullptr, period, priceType, nullptr, {}) {}

void CZQBiasIndicator::Clear() {
    movingAverage_.Clear();
    CZQCommonIncrementIndicator::Clear();
}

void CZQBiasIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) {
    ZQFoldValues(max, min, first, {RecordAt(index)->value});
}

bool CZQBiasIndicator::Prepare(std::int32_t begin, std::int32_t end) {
    return CalcParts(begin, end, {&movingAverage_});
}

bool CZQBiasIndicator::CalcData(std::int32_t index, ZQBiasData& out) {
    const ZQCandleStickData* candle = Candle(index);
    const ZQMovingAverageData* ma = movingAverage_.RecordAt(index);
    if (!candle || !ma) return false;
    // An average of 0 has no distance in percent: 0, as for a flat CCI.
    if (std::fabs(ma->value) < 1e-10) {
        out.value = 0.0;
        return true;
    }
    // Price 110 against average 100 gives (110 - 100) / 100 * 100 = 10; price 95 gives -5.
    out.value = (SelectPrice(*candle) - ma->value) / ma->value * 100;
    return true;
}
