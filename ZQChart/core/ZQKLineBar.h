// One bar of a series and the bar list that keeps bar indexes stable while older
// bars arrive at the front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZQChart.h"
#include "ZQIndexedRun.h"

// A record as merged into a series, with its number in the unit: minute or hour
// of session time in the trading day, ordinal in the year or week, running
// position (month) or quarter of the year (quarter series).
struct ZQKLineBar : ZQKLineRecord {
    std::int32_t number = 0;

    ZQKLineBar() : ZQKLineRecord{} {}
    ZQKLineBar(const ZQKLineRecord& record, std::int32_t n) : ZQKLineRecord(record), number(n) {}
    ZQKLineRecord& Record() { return *this; }
    const ZQKLineRecord& Record() const { return *this; }
};

// The bars of a series by bar index: older bars put in front keep every index
// already handed out naming the same bar.
using CZQKLineBarList = CZQIndexedRun<ZQKLineBar>;
