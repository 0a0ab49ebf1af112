/*
 * Steps an exponential average one candle at a time, from the previous record and the candle's
 * selected price.
 */
#include "ZQExponentialMovingAverageIndicator.h"

#include <cmath>

void CZQExponentialMovingAverageIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index,
                                                           bool first) {
    ZQFoldValues(max, min, first, {RecordAt(index)->value});
}

bool CZQExponentialMovingAverageIndicator::CalcData(std::int32_t index,
                                                    const ZQExponentialMovingAverageData* previous,
                                                    ZQExponentialMovingAverageData& out,
                                                    const CZQPassRecords<ZQExponentialMovingAverageData>&) {
    const ZQCandleStickData* c = Candle(index);
    if (!c) return false;
    const double p = SelectPrice(*c);
    // Widened first, since INT32_MAX + 1 does not fit int32.
    const double divisor = static_cast<double>(std::int64_t{period_} + 1);
    // Period 3, previous 10 and price 12 give 2 * 2 / 4 + 10 = 11.
    out.value = previous ? (p - previous->value) * 2.0 / divisor + previous->value : p;
    return true;
}
