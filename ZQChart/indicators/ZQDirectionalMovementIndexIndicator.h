// DMI: over N candles the upward (PDI) and downward (MDI) directional moves
// as percentages of the true range; ADX, the mean directional index DX over M
// records; ADXR, the mean of ADX and the ADX of M candles before (-1 while
// that one is not there).
#pragma once

#include "ZQCommonAccumulationIndicator.h"

inline void ZQAssignValues(ZQDirectionalMovementIndexData& to, const ZQDirectionalMovementIndexData& from) {
    to.pdi = from.pdi;
    to.mdi = from.mdi;
    to.adx = from.adx;
    to.adxr = from.adxr;
}

class CZQDirectionalMovementIndexIndicatorData : public CZQIndicatorRecordData<ZQDirectionalMovementIndexData> {
public:
    using CZQIndicatorRecordData::CZQIndicatorRecordData;
    void CalcCoordinates(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis, std::int32_t index) override {
        ZQDirectionalMovementIndexData& r = record;
        ZQPlacePoints(timeAxis, valueAxis, index,
                      {{r.pdi, r.pdiX, r.pdiY}, {r.mdi, r.mdiX, r.mdiY}, {r.adx, r.adxX, r.adxY}, {r.adxr, r.adxrX, r.adxrY}});
    }
};

class CZQDirectionalMovementIndexIndicator
    : public CZQCommonAccumulationIndicator<CZQDirectionalMovementIndexIndicatorData, ZQDirectionalMovementIndexData> {
public:
    static constexpr double kNoAdxr = -1.0;

    CZQDirectionalMovementIndexIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis,
                                         CZQCoordinateAxis* valueAxis, std::int32_t period, std::int32_t adxPeriod);
    // ADX, ADXR (its -1 too), MDI and PDI.
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;

protected:
    bool CalcData(std::int32_t index, const ZQDirectionalMovementIndexData* previous,
                  ZQDirectionalMovementIndexData& out, const CZQPassRecords<ZQDirectionalMovementIndexData>& pass) override;
    // Each pass sums its DX terms anew.
    bool Prepare(std::int32_t, std::int32_t) override {
        dxSumEnd_ = kNoSum;
        return true;
    }
    // The first window with a candle before each of its candles.
    std::int32_t ExtraBars(std::int32_t) override { return period_; }

private:
    static constexpr std::int64_t kNoSum = INT64_MIN;
    // Windows longer than this keep a running sum of their DX terms instead
    // of adding them up for every record.
    static constexpr std::int64_t kLongWindow = 1024;

    // The record of candle k in this pass or else among the stored ones.
    const ZQDirectionalMovementIndexData* RecordOf(std::int64_t k, std::int64_t index,
                                                   const CZQPassRecords<ZQDirectionalMovementIndexData>& pass) const;
    // The DX terms of the records of [index - M + 1, index - 1].
    double EarlierDx(std::int32_t index, const CZQPassRecords<ZQDirectionalMovementIndexData>& pass);

    std::int32_t period_;
    std::int32_t adxPeriod_;
    double dxSum_ = 0.0;
    std::int64_t dxSumEnd_ = kNoSum;  // the last candle in dxSum_
};
