// Williams %R: where the price lies below the N-candle high, from 0 (at the
// high) to -100 (at the low).
#pragma once

#include "ZQCommonIncrementIndicator.h"

using CZQWilliamsRateIndicatorData = CZQSingleValueIndicatorData;

class CZQWilliamsRateIndicator : public CZQCommonIncrementIndicator<CZQWilliamsRateIndicatorData, ZQWilliamsRateData> {
public:
    CZQWilliamsRateIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis,
                             std::int32_t period, std::int32_t priceType);
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;

protected:
    bool CalcData(std::int32_t index, ZQWilliamsRateData& out) override;

private:
    std::int32_t period_;
};
