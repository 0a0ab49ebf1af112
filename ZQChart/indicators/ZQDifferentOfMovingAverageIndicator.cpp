/*
 * Computes two lines per candle: the difference of two moving averages, and the moving average of
 * that difference. The third average has no prices of its own to read: its source function calls
 * back into GetDifference, which reads the records of the first two. Prepare therefore has to run
 * before CalcData, which only collects the finished values.
 */
#include "ZQDifferentOfMovingAverageIndicator.h"

void CZQDifferentOfMovingAverageIndicatorData::CalcCoordinates(CZQCoordinateAxis* timeAxis,
                                                               CZQCoordinateAxis* valueAxis, std::int32_t index) {
    ZQPlacePoints(timeAxis, valueAxis, index, {{record.dma, record.x1, record.y1}, {record.ama, record.x2, record.y2}});
}

CZQDifferentOfMovingAverageIndicator::CZQDifferentOfMovingAverageIndicator(
    CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis, std::int32_t shortPeriod,
    std::int32_t longPeriod, std::int32_t averagePeriod, std::int32_t priceType)
    : CZQCommonIncrementIndicator(factory, timeAxis, valueAxis, priceType, {shortPeriod, longPeriod, averagePeriod}),
      shortAverage_(factory, nullptr, nullptr, shortPeriod, priceType, nullptr, {}),
      longAverage_(factory, nullptr, nullptr, longPeriod, priceType, nullptr, {}),
      differenceAverage_(factory, nullptr, nullptr, averagePeriod, priceType, nullptr,
                         [this](std::int32_t index, double& value) { return GetDifference(index, value); }) {
    // The windows add up, since an ama needs averagePeriod differences and each of these needs a
    // full long window: periods 10, 50 and 10 give 60 here and 20 below. Both sums are passed
    // because nothing here requires shortPeriod to be the smaller.
    RaiseLookBack(std::int64_t{longPeriod} + averagePeriod);
    RaiseLookBack(std::int64_t{shortPeriod} + averagePeriod);
}

void CZQDifferentOfMovingAverageIndicator::Clear() {
    shortAverage_.Clear();
    longAverage_.Clear();
    differenceAverage_.Clear();
    CZQCommonIncrementIndicator::Clear();
}

void CZQDifferentOfMovingAverageIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index,
                                                           bool first) {
    const ZQDifferentOfMovingAverageData* r = RecordAt(index);
    ZQFoldValues(max, min, first, {r->ama, r->dma});
}

bool CZQDifferentOfMovingAverageIndicator::GetDifference(std::int32_t index, double& value) {
    const ZQMovingAverageData* s = shortAverage_.RecordAt(index);
    const ZQMovingAverageData* l = longAverage_.RecordAt(index);
    // A difference exists only where both averages have a record, so the slower one decides where
    // the differences begin.
    if (!s || !l) return false;
    value = s->value - l->value;
    return true;
}

bool CZQDifferentOfMovingAverageIndicator::Prepare(std::int32_t begin, std::int32_t end) {
    // The difference average is listed after the two averages its source reads. Widening to 64
    // bits keeps the subtraction from overflowing.
    return CalcParts(std::int64_t{begin} - differenceAverage_.Period(), end,
                     {&shortAverage_, &longAverage_, &differenceAverage_});
}

bool CZQDifferentOfMovingAverageIndicator::CalcData(std::int32_t index, ZQDifferentOfMovingAverageData& out) {
    double difference = 0.0;
    const ZQMovingAverageData* ama = differenceAverage_.RecordAt(index);
    if (!ama || !GetDifference(index, difference)) return false;
    out.dma = difference;
    out.ama = ama->value;
    return true;
}
