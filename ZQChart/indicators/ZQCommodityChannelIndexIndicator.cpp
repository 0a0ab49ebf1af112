/*
 * Computes CCI records from two sub-indicators, a moving average and an average deviation, both
 * fed with the typical price of the candles. The base's Calc runs Prepare first to calculate both
 * parts, and CalcData then combines their records of the same index with that candle's price.
 */
#include "ZQCommodityChannelIndexIndicator.h"

#include <cmath>

CZQCommodityChannelIndexIndicator::CZQCommodityChannelIndexIndicator(CZQKLineFactory* factory,
                                                                     CZQCoordinateAxis* timeAxis,
                                                                     CZQCoordinateAxis* valueAxis,
                                                                     std::int32_t period, std::int32_t priceType)
    : CZQCommonIncrementIndicator(factory, timeAxis, valueAxis, priceType, {period}),
      movingAverage_(factory, nullptr, nullptr, period, priceType, nullptr, {}),
      averageDeviation_(factory, period, priceType) {
    // The callback captures this, so it is valid only while this object stays at its address.
    auto typical = [this](std::int32_t index, double& value) { return GetTypicalPrice(index, value); };
    movingAverage_.SetSourceFunction(typical);
    averageDeviation_.SetSourceFunction(typical);
}

void CZQCommodityChannelIndexIndicator::Clear() {
    movingAverage_.Clear();
    averageDeviation_.Clear();
    CZQCommonIncrementIndicator::Clear();
}

void CZQCommodityChannelIndexIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) {
    ZQFoldValues(max, min, first, {RecordAt(index)->value});
}

bool CZQCommodityChannelIndexIndicator::GetTypicalPrice(std::int32_t index, double& value) {
    const ZQCandleStickData* c = Candle(index);
    if (!c) return false;
    value = (c->close + c->high + c->low) / 3;
    return true;
}

bool CZQCommodityChannelIndexIndicator::Prepare(std::int32_t begin, std::int32_t end) {
    return CalcParts(begin, end, {&movingAverage_, &averageDeviation_});
}

bool CZQCommodityChannelIndexIndicator::CalcData(std::int32_t index, ZQCommodityChannelIndexData& out) {
    double tp = 0.0;
    if (!GetTypicalPrice(index, tp)) return false;
    const ZQMovingAverageData* ma = movingAverage_.RecordAt(index);
    const ZQAverageDeviationData* md = averageDeviation_.RecordAt(index);
    if (!ma || !md) return false;
    // A deviation near zero, as in a window of equal typical prices, gives 0 instead of a huge or
    // undefined quotient. With tp 105, mean 100 and deviation 4 the value is 5 / 0.06, about 83.3.
    out.value = std::fabs(md->value) < 1e-10 ? 0.0 : (tp - ma->value) / (md->value * 0.015);
    return true;
}
