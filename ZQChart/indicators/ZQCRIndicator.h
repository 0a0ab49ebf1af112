// CR: the upward against the downward moves of N candles, each measured from
// the previous candle's middle price, in percent.
#pragma once

#include "ZQStatisticalIndicators.h"

using CZQCRIndicatorData = CZQSingleValueIndicatorData;

class CZQCRIndicator : public CZQCommonIncrementIndicator<CZQCRIndicatorData, ZQCRData> {
public:
    CZQCRIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis,
                   std::int32_t period, std::int32_t priceType);
    void Clear() override;
    // Its own record: a moving average may take it as source.
    bool GetValue(std::int32_t index, double& value) override;
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;
    // How far the high rises above, and the low falls below, the previous
    // candle's middle price (0 when it does not).
    bool GetUpMove(std::int32_t index, double& value);
    bool GetDownMove(std::int32_t index, double& value);

protected:
    bool CalcData(std::int32_t index, ZQCRData& out) override;
    bool Prepare(std::int32_t begin, std::int32_t end) override;
    // The first candle has no move.
    std::int32_t ExtraBars(std::int32_t begin) override;

private:
    // The candle at index and the middle price of the one before it.
    const ZQCandleStickData* WithPreviousMiddle(std::int32_t index, double& middle) const;

    CZQSumIndicator upSum_;
    CZQSumIndicator downSum_;
};
