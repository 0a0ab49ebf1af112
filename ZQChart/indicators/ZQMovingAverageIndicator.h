// MA: the mean of the last N inputs. The input is a candle field, the value of
// a source indicator the host named (the CR moving average), or a function of
// an owning indicator (the standard deviation, the CCI and others embed one).
#pragma once

#include <cstdint>
#include <functional>

#include "ZQCommonIncrementIndicator.h"

// The input of a candle index, bound by an owner to one of its members; false
// when the index has none.
using ZQSourceFunction = std::function<bool(std::int32_t index, double& value)>;

using CZQMovingAverageIndicatorData = CZQSingleValueIndicatorData;

class CZQMovingAverageIndicator
    : public CZQCommonIncrementIndicator<CZQMovingAverageIndicatorData, ZQMovingAverageData> {
public:
    CZQMovingAverageIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis,
                              std::int32_t period, std::int32_t priceType, IZQChartIndicator* sourceIndicator,
                              ZQSourceFunction sourceFunction);

    // A source that goes is forgotten: later records average the candle field.
    void OnIndicatorRemoved(IZQChartIndicator* removed) override;
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;
    bool GetSourceValue(std::int32_t index, double& value);
    void SetSourceFunction(ZQSourceFunction function) { sourceFunction_ = std::move(function); }
    std::int32_t Period() const { return period_; }
    // Reads a function or an indicator, not the candle field.
    bool HasSource() const { return sourceFunction_ || sourceIndicator_; }

protected:
    bool CalcData(std::int32_t index, ZQMovingAverageData& out) override;
    // A source indicator is brought up to date from N candles before begin.
    bool Prepare(std::int32_t begin, std::int32_t end) override;
    // The candles of the first window missing before begin.
    std::int32_t ExtraBars(std::int32_t begin) override;

private:
    ZQSourceFunction sourceFunction_;
    std::int32_t period_;
    IZQChartIndicator* sourceIndicator_;
};
