// EMA: each value moves from the one before towards the price by 2 / (N + 1).
#pragma once

#include "ZQCommonAccumulationIndicator.h"

using CZQExponentialMovingAverageIndicatorData = CZQSingleValueIndicatorData;

class CZQExponentialMovingAverageIndicator
    : public CZQCommonAccumulationIndicator<CZQExponentialMovingAverageIndicatorData, ZQExponentialMovingAverageData> {
public:
    CZQExponentialMovingAverageIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis,
                                         CZQCoordinateAxis* valueAxis, std::int32_t period, std::int32_t priceType)
        : CZQCommonAccumulationIndicator(factory, timeAxis, valueAxis, priceType, {period}), period_(period) {}
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;

protected:
    // The first value of a chain is the price itself.
    bool CalcData(std::int32_t index, const ZQExponentialMovingAverageData* previous,
                  ZQExponentialMovingAverageData& out, const CZQPassRecords<ZQExponentialMovingAverageData>&) override;
    bool IsConverged(std::int32_t index, const ZQExponentialMovingAverageData& computed) override {
        return ValueConverged(index, computed, 1e-12);
    }

private:
    std::int32_t period_;
};
