/*
 * Takes one candle field as a bar's value, folds it together with 0 into the axis range and has
 * ZQPlaceBar work out the bar's rectangle.
 */
#include "ZQVolumeIndicator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ZQPixel.h"

void CZQVolumeIndicatorData::CalcCoordinates(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis,
                                             std::int32_t index) {
    ZQPlaceBar(timeAxis, valueAxis, index, static_cast<double>(record.value), record.left, record.top, record.width,
               record.height);
}

void CZQVolumeIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) {
    // The bars stand on 0, so the range always holds it.
    ZQFoldValues(max, min, first, {static_cast<double>(RecordAt(index)->value), 0.0});
}

bool CZQVolumeIndicator::CalcData(std::int32_t index, ZQVolumeData& out) {
    const ZQCandleStickData* c = Candle(index);
    if (!c) return false;
    // The volume is taken as stored; any other field goes through SelectPrice and
    // ZQPixel::FromDouble.
    out.value = priceType_ == ZQPriceVolume ? c->volume : ZQPixel::FromDouble(SelectPrice(*c));
    return true;
}
