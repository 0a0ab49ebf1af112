/*
 * Turns a count of rising candles into a percentage of N. The embedded riseCount_ asks IsRising
 * about a candle through a callback and keeps the counts as records; Prepare has them calculated
 * before CalcData reads the one at the same index.
 */
#include "ZQPsychologicalLineIndicator.h"

// The callback holds this object's address, so riseCount_ must not outlive or be moved away from
// it.
CZQPsychologicalLineIndicator::CZQPsychologicalLineIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis,
                                                             CZQCoordinateAxis* valueAxis, std::int32_t period,
                                                             std::int32_t priceType)
    : CZQCommonIncrementIndicator(factory, timeAxis, valueAxis, priceType, {period}),
      period_(period),
      riseCount_(factory, period, [this](std::int32_t index, bool& rising) { return IsRising(index, rising); }) {}

void CZQPsychologicalLineIndicator::Clear() {
    riseCount_.Clear();
    CZQCommonIncrementIndicator::Clear();
}

bool CZQPsychologicalLineIndicator::GetValue(std::int32_t index, double& value) {
    const ZQPsychologicalLineData* r = RecordAt(index);
    if (!r) return false;
    value = r->value;
    return true;
}

void CZQPsychologicalLineIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) {
    ZQFoldValues(max, min, first, {RecordAt(index)->value});
}

bool CZQPsychologicalLineIndicator::IsRising(std::int32_t index, bool& rising) {
    const ZQCandleStickData* c = Candle(index);
    const ZQCandleStickData* p = Candle(std::int64_t{index} - 1);
    // The first candle has nothing to compare with and gives no answer, which differs from not
    // rising.
    if (!c || !p) return false;
    // An unchanged price is not a rise.
    rising = SelectPrice(*c) > SelectPrice(*p);
    return true;
}

bool CZQPsychologicalLineIndicator::Prepare(std::int32_t begin, std::int32_t end) {
    return CalcParts(begin, end, {&riseCount_});
}

bool CZQPsychologicalLineIndicator::CalcData(std::int32_t index, ZQPsychologicalLineData& out) {
    const ZQCountData* rises = riseCount_.RecordAt(index);
    // For N = 12, a count of 7 gives 58.33.
    if (!rises) return false;
    // Partial windows at the first candles are still divided by N.
    out.value = static_cast<double>(rises->count) / period_ * 100;
    return true;
}
