// Shared pieces of the indicator tests, through the public header only: every
// kind of indicator a host can make, and a day chart of chosen closes with a
// price pane and an indicator pane.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ZQChart.h"
#include "ZQChartHost.h"

namespace ZQChartTest {

struct IndicatorKind {
    std::string name;
    std::function<IZQChartIndicator*(CZQKLineFactory*, CZQCoordinateAxis*, CZQCoordinateAxis*, std::int32_t p)>
        create;
    // The record's values at index, empty when there is none.
    std::function<std::vector<double>(IZQChartIndicator*, std::int32_t)> values;
    // Each record follows from the one before: after older bars arrive a pass
    // may end where it meets the stored chain again, within a tolerance.
    bool recursive;
};

// Each kind made through its create export with one period p (the others
// derived from it) and read back through its getter as a record's values.
const std::vector<IndicatorKind>& IndicatorKinds();

// A day chart: the candlestick on time and prices, indicators meant for pane;
// both value axes zoom themselves. Candle k of a Build lies at First() + k.
class IndicatorChart : public ChartHost {
protected:
    void SetUp() override;
    // Day bars from 2020-01-06 on (weekdays), open = close, high = close + 1,
    // low = close - 1; volumes 100 + k unless given.
    void Build(const std::vector<double>& closes, const std::vector<std::int32_t>& volumes = {});
    std::vector<ZQKLineRecord> Days(const std::vector<double>& closes, const std::vector<std::int32_t>& volumes = {},
                                    int skip = 0) const;
    std::int32_t First() const;

    CZQKLineFactory* factory = nullptr;
    CZQCoordinateAxis *time = nullptr, *prices = nullptr, *pane = nullptr;
    IZQChartIndicator* candles = nullptr;
};

}  // namespace ZQChartTest
