// KDJ: the raw stochastic value RSV of the close within the highest high and
// lowest low of the last N candles, K smoothed from it and D from K (each
// two thirds the value before, one third the new one, from 50), J = 3K - 2D.
#pragma once

#include <deque>

#include "ZQCommonAccumulationIndicator.h"

inline void ZQAssignValues(ZQKDJData& to, const ZQKDJData& from) {
    to.k = from.k;
    to.d = from.d;
    to.j = from.j;
}

// K, D and J as three lines; the Bollinger bands draw theirs the same way.
class CZQKDJIndicatorData : public CZQIndicatorRecordData<ZQKDJData> {
public:
    using CZQIndicatorRecordData::CZQIndicatorRecordData;
    void CalcCoordinates(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis, std::int32_t index) override {
        ZQPlacePoints(timeAxis, valueAxis, index,
                      {{record.k, record.kX, record.kY}, {record.d, record.dX, record.dY}, {record.j, record.jX, record.jY}});
    }
};

class CZQKDJIndicator : public CZQCommonAccumulationIndicator<CZQKDJIndicatorData, ZQKDJData> {
public:
    CZQKDJIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis,
                    std::int32_t period, std::int32_t m1, std::int32_t m2)
        : CZQCommonAccumulationIndicator(factory, timeAxis, valueAxis, ZQPriceClose, {period, m1, m2}),
          period_(period) {}
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;

protected:
    bool CalcData(std::int32_t index, const ZQKDJData* previous, ZQKDJData& out,
                  const CZQPassRecords<ZQKDJData>&) override;
    bool IsConverged(std::int32_t index, const ZQKDJData& computed) override;
    // Each pass measures its windows anew.
    bool Prepare(std::int32_t, std::int32_t) override {
        windowEnd_ = kNoWindow;
        return true;
    }

private:
    static constexpr std::int64_t kNoWindow = INT64_MIN;

    // windowHigh_ and windowLow_ of the window ending at index (from the first
    // candle while fewer than N lie before): the one of index - 1 moved on by
    // one when that was the last one measured, else measured afresh, so a pass
    // costs one step per candle even when N spans all of them.
    bool MeasureWindow(std::int32_t index);

    std::int32_t period_;
    double windowLow_ = 0.0;
    double windowHigh_ = 0.0;
    std::int64_t windowEnd_ = kNoWindow;
    std::deque<std::int64_t> highs_;  // candidates for the high, their highs falling
    std::deque<std::int64_t> lows_;   // candidates for the low, their lows rising
};
