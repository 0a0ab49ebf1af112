// BOLL: a moving average (middle) with bands width sample standard
// deviations above and below it.
#pragma once

#include "ZQStatisticalIndicators.h"

// Copies the three values only; the pixel fields of the target keep what they held, since they
// belong to CalcCoordinates.
inline void ZQAssignValues(ZQBollingerBandsData& to, const ZQBollingerBandsData& from) {
    to.upper = from.upper;
    to.middle = from.middle;
    to.lower = from.lower;
}

// Three lines, placed as K, D and J are.
class CZQBollingerBandsIndicatorData : public CZQIndicatorRecordData<ZQBollingerBandsData> {
public:
    using CZQIndicatorRecordData::CZQIndicatorRecordData;
    // Each triple ties a value to the x and y fields of its own line, so a value and its point
    // must stay in the same triple.
    void CalcCoordinates(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis, std::int32_t index) override {
        ZQBollingerBandsData& r = record;
        ZQPlacePoints(timeAxis, valueAxis, index,
                      {{r.upper, r.upperX, r.upperY}, {r.middle, r.middleX, r.middleY}, {r.lower, r.lowerX, r.lowerY}});
    }
};

class CZQBollingerBandsIndicator
    : public CZQCommonIncrementIndicator<CZQBollingerBandsIndicatorData, ZQBollingerBandsData> {
public:
    // maPeriod comes before deviationPeriod; both are plain integers, so swapped arguments still
    // compile.
    CZQBollingerBandsIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis,
                               std::int32_t maPeriod, std::int32_t deviationPeriod, std::int32_t width,
                               std::int32_t priceType);
    void Clear() override;
    // The outer bands only.
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;

protected:
    bool CalcData(std::int32_t index, ZQBollingerBandsData& out) override;
    bool Prepare(std::int32_t begin, std::int32_t end) override;

private:
    // A whole-number multiplier of the deviation, converted to double in CalcData.
    std::int32_t width_;
    // The average and the deviation have separate periods, so the middle line and the band
    // distance may cover different numbers of candles.
    CZQMovingAverageIndicator average_;
    CZQStandardDeviationIndicator deviation_;
};
