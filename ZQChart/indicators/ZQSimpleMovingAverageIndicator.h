// SMA(X, N, 1): the recursive average Y = (X + (N - 1) Y') / N of an input an
// owner supplies (the RSI's moves), starting from the first input itself.
// Internal: the host cannot make one.
#pragma once

#include <functional>

#include "ZQCommonAccumulationIndicator.h"
#include "ZQMovingAverageIndicator.h"

typedef ZQSingleValueData ZQSimpleMovingAverageData;
using CZQSimpleMovingAverageIndicatorData = CZQSingleValueIndicatorData;

class CZQSimpleMovingAverageIndicator
    : public CZQCommonAccumulationIndicator<CZQSimpleMovingAverageIndicatorData, ZQSimpleMovingAverageData> {
public:
    CZQSimpleMovingAverageIndicator(CZQKLineFactory* factory, std::int32_t period, std::int32_t priceType,
                                    ZQSourceFunction sourceFunction)
        : CZQCommonAccumulationIndicator(factory, nullptr, nullptr, priceType, {period}),
          sourceFunction_(std::move(sourceFunction)),
          period_(period) {}
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;

protected:
    bool CalcData(std::int32_t index, const ZQSimpleMovingAverageData* previous, ZQSimpleMovingAverageData& out,
                  const CZQPassRecords<ZQSimpleMovingAverageData>&) override;
    bool IsConverged(std::int32_t index, const ZQSimpleMovingAverageData& computed) override {
        return ValueConverged(index, computed, 1e-10);
    }
    // The usual input is a move from the candle before: a full pass starts at
    // the second candle.
    std::int32_t ExtraBars(std::int32_t candleBegin) override;

private:
    ZQSourceFunction sourceFunction_;
    std::int32_t period_;
    std::int32_t weight_ = 1;
};
