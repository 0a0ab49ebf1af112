// BBI: the mean of four moving averages of different periods.
#pragma once

#include "ZQMovingAverageIndicator.h"

using CZQBullAndBearIndexIndicatorData = CZQSingleValueIndicatorData;

class CZQBullAndBearIndexIndicator
    : public CZQCommonIncrementIndicator<CZQBullAndBearIndexIndicatorData, ZQBullAndBearIndexData> {
public:
    // The four periods may come in any order, since each average has the same weight in the
    // result.
    CZQBullAndBearIndexIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis,
                                 std::int32_t period1, std::int32_t period2, std::int32_t period3,
                                 std::int32_t period4, std::int32_t priceType);
    void Clear() override;
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;

protected:
    // Gives no value at an index where even one of the four averages has no record.
    bool CalcData(std::int32_t index, ZQBullAndBearIndexData& out) override;
    bool Prepare(std::int32_t begin, std::int32_t end) override;

private:
    // A further average would have to be added to the constructor, Clear, Prepare and CalcData
    // alike, and the factor 0.25 adjusted.
    CZQMovingAverageIndicator average1_;
    CZQMovingAverageIndicator average2_;
    CZQMovingAverageIndicator average3_;
    CZQMovingAverageIndicator average4_;
};
