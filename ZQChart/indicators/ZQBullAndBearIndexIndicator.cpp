/*
 * Averages four moving averages that differ only in their period. Prepare passes all four to
 * CalcParts for the requested range, then CalcData reads their records at one index and takes the
 * plain mean. The averages hold their own records, so Clear has to reset them as well as the base.
 */
#include "ZQBullAndBearIndexIndicator.h"

CZQBullAndBearIndexIndicator::CZQBullAndBearIndexIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis,
                                                           CZQCoordinateAxis* valueAxis, std::int32_t period1,
                                                           std::int32_t period2, std::int32_t period3,
                                                           std::int32_t period4, std::int32_t priceType)
    : CZQCommonIncrementIndicator(factory, timeAxis, valueAxis, priceType, {period1, period2, period3, period4}),
      average1_(factory, nullptr, nullptr, period1, priceType, nullptr, {}),
      average2_(factory, nullptr, nullptr, period2, priceType, nullptr, {}),
      average3_(factory, nullptr, nullptr, period3, priceType, nullptr, {}),
      average4_(factory, nullptr, nullptr, period4, priceType, nullptr, {}) {}

void CZQBullAndBearIndexIndicator::Clear() {
    for (CZQMovingAverageIndicator* a : {&average1_, &average2_, &average3_, &average4_}) a->Clear();
    CZQCommonIncrementIndicator::Clear();
}

// Reads the record without a null test, so the caller must pass an index that has one.
void CZQBullAndBearIndexIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) {
    ZQFoldValues(max, min, first, {RecordAt(index)->value});
}

bool CZQBullAndBearIndexIndicator::Prepare(std::int32_t begin, std::int32_t end) {
    return CalcParts(begin, end, {&average1_, &average2_, &average3_, &average4_});
}

bool CZQBullAndBearIndexIndicator::CalcData(std::int32_t index, ZQBullAndBearIndexData& out) {
    const ZQMovingAverageData* a1 = average1_.RecordAt(index);
    const ZQMovingAverageData* a2 = average2_.RecordAt(index);
    const ZQMovingAverageData* a3 = average3_.RecordAt(index);
    const ZQMovingAverageData* a4 = average4_.RecordAt(index);
    // All four are required: a mean of fewer would mix differently built values in one line.
    if (!a1 || !a2 || !a3 || !a4) return false;
    // Averages of 10, 12, 14 and 16 sum to 52 and give 13.
    out.value = (a2->value + a1->value + a3->value + a4->value) * 0.25;
    return true;
}
