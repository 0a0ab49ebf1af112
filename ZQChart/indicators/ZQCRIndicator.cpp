/*
 * Compares the summed upward moves of a period with the summed downward moves. Each sum part calls
 * back into this object for the move of one candle, measured from the previous candle's middle
 * price. Prepare passes both sums to CalcParts, after which CalcData divides one by the other.
 */
#include "ZQCRIndicator.h"

CZQCRIndicator::CZQCRIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis,
                               std::int32_t period, std::int32_t priceType)
    : CZQCommonIncrementIndicator(factory, timeAxis, valueAxis, priceType, {period}),
      upSum_(factory, period, priceType),
      downSum_(factory, period, priceType) {
    // The callbacks capture this, so the object must stay at its address while the sums can call
    // them.
    upSum_.SetSourceFunction([this](std::int32_t index, double& value) { return GetUpMove(index, value); });
    downSum_.SetSourceFunction([this](std::int32_t index, double& value) { return GetDownMove(index, value); });
}

void CZQCRIndicator::Clear() {
    upSum_.Clear();
    downSum_.Clear();
    CZQCommonIncrementIndicator::Clear();
}

bool CZQCRIndicator::GetValue(std::int32_t index, double& value) {
    const ZQCRData* r = RecordAt(index);
    if (!r) return false;
    value = r->value;
    return true;
}

void CZQCRIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) {
    ZQFoldValues(max, min, first, {RecordAt(index)->value});
}

const ZQCandleStickData* CZQCRIndicator::WithPreviousMiddle(std::int32_t index, double& middle) const {
    const ZQCandleStickData* c = Candle(index);
    // Widened to 64 bits before subtracting, so the lowest index cannot overflow.
    const ZQCandleStickData* p = Candle(std::int64_t{index} - 1);
    if (!c || !p) return nullptr;
    middle = (p->low + p->high + p->close) / 3;
    return c;
}

bool CZQCRIndicator::GetUpMove(std::int32_t index, double& value) {
    double middle = 0.0;
    const ZQCandleStickData* c = WithPreviousMiddle(index, middle);
    if (!c) return false;
    const double d = c->high - middle;
    // A previous middle of 10 and a high of 13 give 3; a high of 9 gives 0, not -1.
    value = d > 0 ? d : 0;
    return true;
}

bool CZQCRIndicator::GetDownMove(std::int32_t index, double& value) {
    double middle = 0.0;
    const ZQCandleStickData* c = WithPreviousMiddle(index, middle);
    if (!c) return false;
    const double d = middle - c->low;
    value = d > 0 ? d : 0;
    return true;
}

bool CZQCRIndicator::Prepare(std::int32_t begin, std::int32_t end) {
    return CalcParts(begin, end, {&upSum_, &downSum_});
}

// One more bar is requested only when the candle before begin is missing, as its middle price is
// needed.
std::int32_t CZQCRIndicator::ExtraBars(std::int32_t begin) { return HasCandle(std::int64_t{begin} - 1) ? 0 : 1; }

bool CZQCRIndicator::CalcData(std::int32_t index, ZQCRData& out) {
    const ZQSumData* up = upSum_.RecordAt(index);
    const ZQSumData* down = downSum_.RecordAt(index);
    if (!up || !down) return false;
    // Sums of 30 up and 20 down give 150; without downward moves the result is 0 instead of a
    // division by zero.
    out.value = down->value > 1e-10 ? up->value / down->value * 100 : 0;
    return true;
}
