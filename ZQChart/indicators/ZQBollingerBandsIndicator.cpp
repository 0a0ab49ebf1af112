/*
 * Builds three price lines per candle from two owned parts, a moving average and a standard
 * deviation. Prepare passes both to CalcParts for the requested range, and CalcData joins their
 * records at the same index. Clear resets both parts along with the joined records, so old part
 * values cannot feed new bands.
 */
#include "ZQBollingerBandsIndicator.h"

CZQBollingerBandsIndicator::CZQBollingerBandsIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis,
                                                       CZQCoordinateAxis* valueAxis, std::int32_t maPeriod,
                                                       std::int32_t deviationPeriod, std::int32_t width,
                                                       std::int32_t priceType)
    : CZQCommonIncrementIndicator(factory, timeAxis, valueAxis, priceType, {deviationPeriod, maPeriod}),
      width_(width),
      average_(factory, nullptr, nullptr, maPeriod, priceType, nullptr, {}),
      deviation_(factory, deviationPeriod, priceType) {}

void CZQBollingerBandsIndicator::Clear() {
    average_.Clear();
    deviation_.Clear();
    CZQCommonIncrementIndicator::Clear();
}

void CZQBollingerBandsIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) {
    const ZQBollingerBandsData* r = RecordAt(index);
    // The middle can be left out: the bands lie symmetrically around it, so it never exceeds them.
    ZQFoldValues(max, min, first, {r->upper, r->lower});
}

bool CZQBollingerBandsIndicator::Prepare(std::int32_t begin, std::int32_t end) {
    return CalcParts(begin, end, {&average_, &deviation_});
}

bool CZQBollingerBandsIndicator::CalcData(std::int32_t index, ZQBollingerBandsData& out) {
    const ZQMovingAverageData* m = average_.RecordAt(index);
    const ZQStandardDeviationData* s = deviation_.RecordAt(index);
    if (!m || !s) return false;
    const double w = width_;
    // With average 50, deviation 2 and width 2 the lines are 54, 50 and 46.
    out.upper = w * s->value + m->value;
    out.middle = m->value;
    out.lower = m->value - w * s->value;
    return true;
}
