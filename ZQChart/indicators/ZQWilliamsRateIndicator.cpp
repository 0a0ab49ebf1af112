/*
 * Finds the highest high and the lowest low of a full window of candles and scales the newest
 * candle's price between them.
 */
#include "ZQWilliamsRateIndicator.h"

#include <cmath>

CZQWilliamsRateIndicator::CZQWilliamsRateIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis,
                                                   CZQCoordinateAxis* valueAxis, std::int32_t period,
                                                   std::int32_t priceType)
    : CZQCommonIncrementIndicator(factory, timeAxis, valueAxis, priceType, {period}), period_(period) {}

void CZQWilliamsRateIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) {
    ZQFoldValues(max, min, first, {RecordAt(index)->value});
}

bool CZQWilliamsRateIndicator::CalcData(std::int32_t index, ZQWilliamsRateData& out) {
    std::int32_t first = 0;
    if (!FullWindow(index, period_, first)) return false;
    const ZQCandleStickData* c = Candle(first);
    if (!c) return false;
    double high = c->high, low = c->low;
    for (std::int64_t j = std::int64_t{first} + 1; j <= index; ++j) {
        // Reusing c leaves it on the candle at index when the loop ends, and SelectPrice below
        // depends on that.
        if (!(c = Candle(j))) return false;
        if (c->high > high) high = c->high;
        if (c->low < low) low = c->low;
    }
    const double p = SelectPrice(*c);
    // High 12, low 8 and price 11 give 1 * -100 / 4 = -25. A flat window has no height to divide
    // by and gets -100.
    out.value = std::fabs(high - low) < 1e-10 ? -100 : (high - p) * (-100) / (high - low);
    return true;
}
