// CCI: how far the typical price lies from its N-candle mean, in units of
// 0.015 mean deviations.
#pragma once

#include "ZQStatisticalIndicators.h"

using CZQCommodityChannelIndexIndicatorData = CZQSingleValueIndicatorData;

class CZQCommodityChannelIndexIndicator
    : public CZQCommonIncrementIndicator<CZQCommodityChannelIndexIndicatorData, ZQCommodityChannelIndexData> {
public:
    CZQCommodityChannelIndexIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis,
                                      CZQCoordinateAxis* valueAxis, std::int32_t period, std::int32_t priceType);
    void Clear() override;
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;
    // (close + high + low) / 3 of the candle at index.
    bool GetTypicalPrice(std::int32_t index, double& value);

protected:
    bool CalcData(std::int32_t index, ZQCommodityChannelIndexData& out) override;
    bool Prepare(std::int32_t begin, std::int32_t end) override;

private:
    CZQMovingAverageIndicator movingAverage_;
    CZQAverageDeviationIndicator averageDeviation_;
};
