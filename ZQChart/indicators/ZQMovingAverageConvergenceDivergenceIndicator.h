// MACD: DIF, the short exponential average of the price minus the long one;
// DEA, DIF smoothed by 2 / (M + 1) from zero; the bar 2 x (DIF - DEA).
#pragma once

#include "ZQExponentialMovingAverageIndicator.h"

inline void ZQAssignValues(ZQMovingAverageConvergenceDivergenceData& to,
                           const ZQMovingAverageConvergenceDivergenceData& from) {
    to.dif = from.dif;
    to.dea = from.dea;
}

class CZQMovingAverageConvergenceDivergenceIndicatorData
    : public CZQIndicatorRecordData<ZQMovingAverageConvergenceDivergenceData> {
public:
    using CZQIndicatorRecordData::CZQIndicatorRecordData;
    void CalcCoordinates(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis, std::int32_t index) override;
};

class CZQMovingAverageConvergenceDivergenceIndicator
    : public CZQCommonAccumulationIndicator<CZQMovingAverageConvergenceDivergenceIndicatorData,
                                            ZQMovingAverageConvergenceDivergenceData> {
public:
    CZQMovingAverageConvergenceDivergenceIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis,
                                                   CZQCoordinateAxis* valueAxis, std::int32_t shortPeriod,
                                                   std::int32_t longPeriod, std::int32_t signalPeriod,
                                                   std::int32_t priceType);
    void Clear() override;
    // DIF, DEA, the bar value and zero.
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;

protected:
    bool CalcData(std::int32_t index, const ZQMovingAverageConvergenceDivergenceData* previous,
                  ZQMovingAverageConvergenceDivergenceData& out,
                  const CZQPassRecords<ZQMovingAverageConvergenceDivergenceData>&) override;
    bool IsConverged(std::int32_t index, const ZQMovingAverageConvergenceDivergenceData& computed) override;
    bool Prepare(std::int32_t begin, std::int32_t end) override;
    // The first record is the second candle's, while the averages start at the first.
    std::int32_t ExtraBars(std::int32_t candleBegin) override;

private:
    std::int32_t signalPeriod_;
    CZQExponentialMovingAverageIndicator shortAverage_;
    CZQExponentialMovingAverageIndicator longAverage_;
};
