/*
 * Divides the smoothed rises of the price by its smoothed absolute moves. Two embedded averages
 * fetch their inputs by calling back UpMove and AbsoluteMove, which share Change. Prepare has both
 * averages calculated over the range, and CalcData then reads their records at the same index.
 */
#include "ZQRelativeStrengthIndexIndicator.h"

#include <cmath>

// Both callbacks capture this object's address, so the averages must stay within the object that
// built them.
CZQRelativeStrengthIndexIndicator::CZQRelativeStrengthIndexIndicator(CZQKLineFactory* factory,
                                                                     CZQCoordinateAxis* timeAxis,
                                                                     CZQCoordinateAxis* valueAxis,
                                                                     std::int32_t period, std::int32_t priceType)
    : CZQCommonIncrementIndicator(factory, timeAxis, valueAxis, priceType, {period}),
      upAverage_(factory, period, priceType, [this](std::int32_t i, double& v) { return UpMove(i, v); }),
      absAverage_(factory, period, priceType, [this](std::int32_t i, double& v) { return AbsoluteMove(i, v); }) {}

void CZQRelativeStrengthIndexIndicator::Clear() {
    // The averages go too, since their recursion would otherwise continue from old records.
    upAverage_.Clear();
    absAverage_.Clear();
    CZQCommonIncrementIndicator::Clear();
}

void CZQRelativeStrengthIndexIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) {
    ZQFoldValues(max, min, first, {RecordAt(index)->value});
}

bool CZQRelativeStrengthIndexIndicator::Change(std::int32_t index, double& change) const {
    const ZQCandleStickData* c = Candle(index);
    const ZQCandleStickData* p = Candle(std::int64_t{index} - 1);
    if (!c || !p) return false;
    change = SelectPrice(*c) - SelectPrice(*p);
    return true;
}

bool CZQRelativeStrengthIndexIndicator::UpMove(std::int32_t index, double& value) {
    double d = 0.0;
    if (!Change(index, d)) return false;
    // A fall is an input of 0, not a missing one, so it still pulls the average down.
    value = d >= 0 ? d : 0;
    return true;
}

bool CZQRelativeStrengthIndexIndicator::AbsoluteMove(std::int32_t index, double& value) {
    double d = 0.0;
    if (!Change(index, d)) return false;
    value = std::fabs(d);
    return true;
}

bool CZQRelativeStrengthIndexIndicator::Prepare(std::int32_t begin, std::int32_t end) {
    return CalcParts(begin, end, {&upAverage_, &absAverage_});
}

bool CZQRelativeStrengthIndexIndicator::CalcData(std::int32_t index, ZQRelativeStrengthIndexData& out) {
    const ZQSimpleMovingAverageData* u = upAverage_.RecordAt(index);
    const ZQSimpleMovingAverageData* a = absAverage_.RecordAt(index);
    // With N = 2, changes of +2 and then -1 make the rises 2, 1 and the moves 2, 1.5, so the
    // second value is 66.67.
    if (!u || !a) return false;
    // No movement at all counts as all strength.
    out.value = std::fabs(a->value) >= 1e-10 ? u->value / a->value * 100 : 100.0;
    return true;
}
