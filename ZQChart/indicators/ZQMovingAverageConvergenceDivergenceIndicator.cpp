/*
 * Derives DIF, DEA and the bar from two embedded exponential averages that keep records of their
 * own. Prepare has both averages calculated for the range first; CalcData then subtracts their
 * records at the same index and smooths the difference with the previous DEA. The bar is not
 * stored as a value: the layout and the range each work it out from DIF and DEA.
 */
#include "ZQMovingAverageConvergenceDivergenceIndicator.h"

#include <cmath>

void CZQMovingAverageConvergenceDivergenceIndicatorData::CalcCoordinates(CZQCoordinateAxis* timeAxis,
                                                                         CZQCoordinateAxis* valueAxis,
                                                                         std::int32_t index) {
    ZQMovingAverageConvergenceDivergenceData& r = record;
    ZQPlacePoints(timeAxis, valueAxis, index, {{r.dif, r.difX, r.difY}, {r.dea, r.deaX, r.deaY}});
    ZQPlaceBar(timeAxis, valueAxis, index, 2.0 * (r.dif - r.dea), r.barLeft, r.barTop, r.barWidth, r.barHeight);
}

CZQMovingAverageConvergenceDivergenceIndicator::CZQMovingAverageConvergenceDivergenceIndicator(
    CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis, std::int32_t shortPeriod,
    std::int32_t longPeriod, std::int32_t signalPeriod, std::int32_t priceType)
    : CZQCommonAccumulationIndicator(factory, timeAxis, valueAxis, priceType, {shortPeriod, longPeriod, signalPeriod}),
      signalPeriod_(signalPeriod),
      shortAverage_(factory, nullptr, nullptr, shortPeriod, priceType),
      longAverage_(factory, nullptr, nullptr, longPeriod, priceType) {
    // The sums are formed in 64 bits, so large periods cannot overflow.
    RaiseLookBack(std::int64_t{shortPeriod} + signalPeriod);
    RaiseLookBack(std::int64_t{longPeriod} + signalPeriod);
}

void CZQMovingAverageConvergenceDivergenceIndicator::Clear() {
    // The averages hold records too; left behind, they would outlive the ones built from them.
    CZQCommonAccumulationIndicator::Clear();
    shortAverage_.Clear();
    longAverage_.Clear();
}

void CZQMovingAverageConvergenceDivergenceIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index,
                                                                     bool first) {
    const ZQMovingAverageConvergenceDivergenceData* r = RecordAt(index);
    // Zero joins the values so that the range takes in the line the bars' sign is measured from.
    ZQFoldValues(max, min, first, {r->dif, r->dea, (r->dif - r->dea) * 2.0, 0.0});
}

bool CZQMovingAverageConvergenceDivergenceIndicator::Prepare(std::int32_t begin, std::int32_t end) {
    // This has to come before CalcData, which looks the averages' records up and does not
    // calculate them.
    return CalcParts(begin, end, {&shortAverage_, &longAverage_});
}

std::int32_t CZQMovingAverageConvergenceDivergenceIndicator::ExtraBars(std::int32_t candleBegin) {
    return HasCandle(std::int64_t{candleBegin} - 1) ? 0 : 1;
}

bool CZQMovingAverageConvergenceDivergenceIndicator::CalcData(
    std::int32_t index, const ZQMovingAverageConvergenceDivergenceData* previous,
    ZQMovingAverageConvergenceDivergenceData& out, const CZQPassRecords<ZQMovingAverageConvergenceDivergenceData>&) {
    const ZQExponentialMovingAverageData* s = shortAverage_.RecordAt(index);
    const ZQExponentialMovingAverageData* l = longAverage_.RecordAt(index);
    // An average without a record at this index means no record here either.
    if (!s || !l || !HasCandle(index)) return false;
    out.dif = s->value - l->value;
    // With M = 9 the divisor is 10: DIF 2 after a DEA of 1 gives 1.2, while as the first record it
    // gives 0.4.
    const double d = static_cast<double>(signalPeriod_) + 1.0;
    // The first DEA starts from zero, not from DIF.
    out.dea = previous ? (out.dif - previous->dea) * 2.0 / d + previous->dea : out.dif * 2.0 / d;
    return true;
}

bool CZQMovingAverageConvergenceDivergenceIndicator::IsConverged(
    std::int32_t index, const ZQMovingAverageConvergenceDivergenceData& computed) {
    const ZQMovingAverageConvergenceDivergenceData* stored = RecordAt(index);
    // DEA alone carries the recursion; DIF depends on the averages at index and not on the
    // previous record.
    return stored && std::fabs(stored->dea - computed.dea) < 1e-12;
}
