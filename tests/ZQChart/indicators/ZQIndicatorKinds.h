// Every kind of indicator a host can make, as the chart tests drive them:
// made through its create export with one period p (the others derived from
// it) and read back through its getter as the values of a record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ZQChart.h"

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

const std::vector<IndicatorKind>& IndicatorKinds();

}  // namespace ZQChartTest
