// A hand-fed indicator for the axis tests: records at chosen indexes with a
// chosen value range, and a log of what the axes asked of it.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "IZQChartIndicator.h"

namespace ZQChartTest {

// Records sit in an ordered map keyed by index, so the first and last keys give the begin and end
// indexes, and the keys between them may have holes. GetData answers null for a hole, while At and
// GetRecordMaxMin throw std::out_of_range.
class StubIndicator : public IZQChartIndicator {
public:
    struct Record : IZQChartIndicatorData {
        double max = 0.0, min = 0.0;
        int placed = 0;  // CalcCoordinates calls
        void CalcCoordinates(CZQCoordinateAxis*, CZQCoordinateAxis*, std::int32_t) override { ++placed; }
    };

    explicit StubIndicator(ZQAxisRangeKind kind = ZQAxisRangeKind::Centred, CZQKLineFactory* factory = nullptr,
                           bool* destroyed = nullptr)
        : IZQChartIndicator(factory), kind_(kind), destroyed_(destroyed) {}
    // The flag belongs to the caller and must outlast the stub; with a null pointer nothing is
    // reported.
    ~StubIndicator() override {
        if (destroyed_) *destroyed_ = true;
    }

    // Records at [first, first + n) spanning [min, max].
    void Fill(std::int32_t first, std::int32_t n, double max, double min) {
        // operator[] creates a missing record and keeps an existing one, so refilling a range
        // changes its values but leaves its placed count.
        for (std::int32_t i = first; i < first + n; ++i) {
            records_[i].max = max;
            records_[i].min = min;
        }
    }
    Record& At(std::int32_t i) { return records_.at(i); }

    void Update(std::int32_t begin, std::int32_t end) override {
        // Logged before the base class runs, with the range exactly as the caller gave it.
        updates.emplace_back(begin, end);
        IZQChartIndicator::Update(begin, end);
    }
    IZQChartIndicatorData* GetData(std::int32_t index) override {
        auto it = records_.find(index);
        return it == records_.end() ? nullptr : &it->second;
    }
    std::int32_t GetBeginIndex() const override { return records_.empty() ? 0 : records_.begin()->first; }
    std::int32_t GetEndIndex() const override { return records_.empty() ? 0 : records_.rbegin()->first + 1; }
    void Clear() override {
        records_.clear();
        ++clears;
    }
    ZQAxisRangeKind GetAxisRangeKind() const override { return kind_; }
    void Calc(std::int32_t, std::int32_t) override { ++calcs; }
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override {
        const Record& r = records_.at(index);
        // The first record overwrites max and min whatever they held. A NaN taken here stays
        // through later records, as comparisons with it are false.
        if (first || r.max > max) max = r.max;
        if (first || r.min < min) min = r.min;
    }

    std::vector<std::pair<std::int32_t, std::int32_t>> updates;
    int calcs = 0;
    int clears = 0;

private:
    ZQAxisRangeKind kind_;
    bool* destroyed_;
    std::map<std::int32_t, Record> records_;
};

}  // namespace ZQChartTest
