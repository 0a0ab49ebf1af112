// One bar of a series and the bar list that keeps bar indexes stable while older
// bars arrive at the front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZQChart.h"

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

// Bar index i lives at position i + base. Putting bars in front raises base by
// their count, so every index already handed out keeps naming the same bar; the
// first index is -base and the end index (one past the newest bar) count - base.
// Pointers into the list stay valid only until the next change.
class CZQKLineBarList {
public:
    std::int32_t Base() const { return base_; }
    std::int32_t Count() const { return static_cast<std::int32_t>(bars_.size()); }
    bool Empty() const { return bars_.empty(); }
    std::int32_t BeginIndex() const { return -base_; }
    std::int32_t EndIndex() const { return Count() - base_; }

    ZQKLineBar* At(std::int32_t index) {
        const std::int64_t p = std::int64_t{index} + base_;
        return p >= 0 && p < Count() ? &bars_[static_cast<std::size_t>(p)] : nullptr;
    }
    ZQKLineBar& AtPosition(std::size_t p) { return bars_[p]; }
    ZQKLineBar* FirstBar() { return bars_.empty() ? nullptr : &bars_.front(); }
    ZQKLineBar* LastBar() { return bars_.empty() ? nullptr : &bars_.back(); }
    const ZQKLineBar* FirstBar() const { return bars_.empty() ? nullptr : &bars_.front(); }
    const ZQKLineBar* LastBar() const { return bars_.empty() ? nullptr : &bars_.back(); }

    void Append(const ZQKLineBar& bar) { bars_.push_back(bar); }
    // One insertion for the whole batch, given oldest first.
    void Prepend(const std::vector<ZQKLineBar>& older);
    void RemoveFirstBar();
    void RemoveLastBar() { bars_.pop_back(); }
    void Clear() {
        bars_.clear();
        base_ = 0;
    }

private:
    std::int32_t base_ = 0;
    std::vector<ZQKLineBar> bars_;
};
