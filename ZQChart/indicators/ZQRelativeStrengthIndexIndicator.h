// RSI: the weighted average of the price's rises over that of its moves, in
// percent: SMA(max(change, 0), N, 1) / SMA(|change|, N, 1) x 100.
#pragma once

#include "ZQSimpleMovingAverageIndicator.h"

using CZQRelativeStrengthIndexIndicatorData = CZQSingleValueIndicatorData;

class CZQRelativeStrengthIndexIndicator
    : public CZQCommonIncrementIndicator<CZQRelativeStrengthIndexIndicatorData, ZQRelativeStrengthIndexData> {
public:
    CZQRelativeStrengthIndexIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis,
                                      CZQCoordinateAxis* valueAxis, std::int32_t period, std::int32_t priceType);
    void Clear() override;
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;
    // The change from the candle before, and the rise only (0 after a fall).
    bool UpMove(std::int32_t index, double& value);
    bool AbsoluteMove(std::int32_t index, double& value);

protected:
    bool CalcData(std::int32_t index, ZQRelativeStrengthIndexData& out) override;
    bool Prepare(std::int32_t begin, std::int32_t end) override;

private:
    bool Change(std::int32_t index, double& change) const;

    CZQSimpleMovingAverageIndicator upAverage_;
    CZQSimpleMovingAverageIndicator absAverage_;
};
