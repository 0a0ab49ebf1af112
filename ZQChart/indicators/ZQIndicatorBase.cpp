/*
 * Places bars on the axes, runs embedded indicators and counts candles. The constructor ties an
 * indicator to its factory's candlestick and reports each period there as look-back. Index
 * arithmetic runs in int64, so extreme indexes do not wrap, and is narrowed where a result is
 * handed on.
 */
#include "ZQIndicatorBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "ZQKLineFactory.h"
#include "ZQPixel.h"

void ZQPlaceBar(const CZQCoordinateAxis* timeAxis, const CZQCoordinateAxis* valueAxis, std::int32_t index,
                double value, std::int32_t& left, std::int32_t& top, std::int32_t& width, std::int32_t& height) {
    std::int32_t x = 0;
    if (!ZQRecordX(timeAxis, index, x)) return;
    const std::int64_t yValue = ZQRecordY(valueAxis, value);
    const std::int64_t yZero = ZQRecordY(valueAxis, 0.0);
    // A bar size of 10 gives 6.67, cut to 6, and left lies 3 before x.
    width = std::max(1, ZQPixel::FromDouble(std::trunc(timeAxis->GetBarSize() * 2.0 / 3.0)));
    left = ZQPixel::Clamp(std::int64_t{x} - width / 2);
    top = static_cast<std::int32_t>(std::min(yValue, yZero));
    height = ZQPixel::Clamp(std::llabs(yValue - yZero));
}

CZQIndicatorBase::CZQIndicatorBase(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis,
                                   CZQCoordinateAxis* valueAxis, std::int32_t priceType,
                                   std::initializer_list<std::int32_t> periods)
    : IZQChartIndicator(factory), priceType_(priceType), candles_(factory->Candlestick()) {
    timeAxis_ = timeAxis;
    valueAxis_ = valueAxis;
    for (std::int32_t period : periods) {
        // The object is still built; usable_ only records that a period is out of range.
        if (period < 1) usable_ = false;
        RaiseLookBack(period);
    }
}

bool CZQIndicatorBase::CalcParts(std::int64_t begin, std::int32_t end,
                                 std::initializer_list<IZQChartIndicator*> parts) {
    // All parts are calculated before the first count is read, so an empty one does not leave
    // later parts stale.
    for (IZQChartIndicator* part : parts) part->Calc(ZQPixel::Clamp(begin), end);
    for (IZQChartIndicator* part : parts)
        if (part->GetCount() <= 0) return false;
    return true;
}

std::int64_t CZQIndicatorBase::CandlesIn(std::int64_t first, std::int64_t last) const {
    const CZQCandleStickIndicator* c = Candles();
    const std::int64_t lo = std::max<std::int64_t>(first, c->GetBeginIndex());
    // The end index is exclusive: candles 5 to 9 have end 10.
    const std::int64_t hi = std::min<std::int64_t>(last, std::int64_t{c->GetEndIndex()} - 1);
    return hi >= lo ? hi - lo + 1 : 0;
}

void CZQIndicatorBase::RaiseLookBack(std::int64_t candles) const {
    if (candles > 0) Candles()->RaiseLookBack(ZQPixel::Clamp(candles));
}
