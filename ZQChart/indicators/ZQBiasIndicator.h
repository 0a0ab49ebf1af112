// BIAS: how far the price lies from its N-candle moving average, in percent.
#pragma once

#include "ZQMovingAverageIndicator.h"

using CZQBiasIndicatorData = CZQSingleValueIndicatorData;

class CZQBiasIndicator : public CZQCommonIncrementIndicator<CZQBiasIndicatorData, ZQBiasData> {
public:
    CZQBiasIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis,
                     std::int32_t period, std::int32_t priceType);
    void Clear() override;
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;

protected:
    // Returns false and leaves out untouched when the candle or its average is missing.
    bool CalcData(std::int32_t index, ZQBiasData& out) override;
    bool Prepare(std::int32_t begin, std::int32_t end) override;

private:
    // Held by value and built without axes, because only its values are read; it shares the period
    // and priceType given to the constructor.
    CZQMovingAverageIndicator movingAverage_;
};
