// PSY: the share of rising candles among the last N, in percent.
#pragma once

#include "ZQStatisticalIndicators.h"

using CZQPsychologicalLineIndicatorData = CZQSingleValueIndicatorData;

class CZQPsychologicalLineIndicator
    : public CZQCommonIncrementIndicator<CZQPsychologicalLineIndicatorData, ZQPsychologicalLineData> {
public:
    CZQPsychologicalLineIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis,
                                  std::int32_t period, std::int32_t priceType);
    void Clear() override;
    // Its own record: a moving average may take it as source.
    bool GetValue(std::int32_t index, double& value) override;
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;
    // The price rose from the candle before.
    bool IsRising(std::int32_t index, bool& rising);

protected:
    bool CalcData(std::int32_t index, ZQPsychologicalLineData& out) override;
    bool Prepare(std::int32_t begin, std::int32_t end) override;

private:
    std::int32_t period_;
    CZQCountIndicator riseCount_;
};
