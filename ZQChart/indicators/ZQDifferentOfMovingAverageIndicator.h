// DMA: the difference of a short and a long moving average (dma) and the
// moving average of that difference (ama).
#pragma once

#include "ZQMovingAverageIndicator.h"

inline void ZQAssignValues(ZQDifferentOfMovingAverageData& to, const ZQDifferentOfMovingAverageData& from) {
    to.dma = from.dma;
    to.ama = from.ama;
}

class CZQDifferentOfMovingAverageIndicatorData : public CZQIndicatorRecordData<ZQDifferentOfMovingAverageData> {
public:
    using CZQIndicatorRecordData::CZQIndicatorRecordData;
    void CalcCoordinates(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis, std::int32_t index) override;
};

class CZQDifferentOfMovingAverageIndicator
    : public CZQCommonIncrementIndicator<CZQDifferentOfMovingAverageIndicatorData, ZQDifferentOfMovingAverageData> {
public:
    CZQDifferentOfMovingAverageIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis,
                                         CZQCoordinateAxis* valueAxis, std::int32_t shortPeriod,
                                         std::int32_t longPeriod, std::int32_t averagePeriod, std::int32_t priceType);
    void Clear() override;
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;
    // Short minus long average at index.
    bool GetDifference(std::int32_t index, double& value);

protected:
    bool CalcData(std::int32_t index, ZQDifferentOfMovingAverageData& out) override;
    // The averages from averagePeriod candles before begin, for the first ama.
    bool Prepare(std::int32_t begin, std::int32_t end) override;

private:
    CZQMovingAverageIndicator shortAverage_;
    CZQMovingAverageIndicator longAverage_;
    CZQMovingAverageIndicator differenceAverage_;
};
