#include "ZQVolumeIndicator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ZQPixel.h"

void CZQVolumeIndicatorData::CalcCoordinates(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis,
                                             std::int32_t index) {
    std::int32_t x = 0;
    if (!ZQRecordX(timeAxis, index, x)) return;
    const std::int64_t yValue = ZQRecordY(valueAxis, static_cast<double>(record.value));
    const std::int64_t yZero = ZQRecordY(valueAxis, 0.0);
    record.width = std::max(1, ZQPixel::FromDouble(std::trunc(timeAxis->GetBarSize() * 2.0 / 3.0)));
    record.left = ZQPixel::Clamp(std::int64_t{x} - record.width / 2);
    record.top = static_cast<std::int32_t>(std::min(yValue, yZero));
    record.height = ZQPixel::Clamp(std::llabs(yValue - yZero));
}

void CZQVolumeIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) {
    // The bars stand on 0, so the range always holds it.
    ZQFoldValues(max, min, first, {static_cast<double>(RecordAt(index)->value), 0.0});
}

bool CZQVolumeIndicator::CalcData(std::int32_t index, ZQVolumeData& out) {
    const ZQCandleStickData* c = Candle(index);
    if (!c) return false;
    out.value = priceType_ == ZQPriceVolume ? c->volume : ZQPixel::FromDouble(SelectPrice(*c));
    return true;
}
