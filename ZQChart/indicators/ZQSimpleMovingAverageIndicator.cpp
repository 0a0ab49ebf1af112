/*
 * Smooths an input recursively, taking it from the source function if there is one and from the
 * candle's price otherwise.
 */
#include "ZQSimpleMovingAverageIndicator.h"

#include <cmath>

void CZQSimpleMovingAverageIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) {
    ZQFoldValues(max, min, first, {RecordAt(index)->value});
}

bool CZQSimpleMovingAverageIndicator::CalcData(std::int32_t index, const ZQSimpleMovingAverageData* previous,
                                               ZQSimpleMovingAverageData& out,
                                               const CZQPassRecords<ZQSimpleMovingAverageData>&) {
    const ZQCandleStickData* c = Candle(index);
    // A candle must exist at index even when the function supplies the input.
    if (!c) return false;
    double x = 0.0;
    if (sourceFunction_) {
        if (!sourceFunction_(index, x)) return false;
    } else {
        x = SelectPrice(*c);
    }
    const double n = period_;
    // With N = 6 and weight 1, an input of 16 after 10 gives 16 / 6 + 50 / 6 = 11.
    out.value = previous ? x * weight_ / n + (static_cast<double>(std::int64_t{period_} - weight_) * previous->value) / n
                         : x;
    return true;
}

std::int32_t CZQSimpleMovingAverageIndicator::ExtraBars(std::int32_t candleBegin) {
    return HasCandle(std::int64_t{candleBegin} - 1) ? 0 : 1;
}
