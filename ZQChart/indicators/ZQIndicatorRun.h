// The stored records of an indicator on either calculation template: one run
// of elements by candle index, its pixels laid out walking it in place.
#pragma once

#include <algorithm>
#include <cstdint>

#include "ZQIndexedRun.h"
#include "ZQIndicatorBase.h"

template <typename Data, typename Record>
class CZQIndicatorRun : public CZQIndicatorBase {
public:
    IZQChartIndicatorData* GetData(std::int32_t index) override { return records_.At(index); }
    std::int32_t GetBeginIndex() const override { return records_.BeginIndex(); }
    std::int32_t GetEndIndex() const override { return records_.EndIndex(); }
    std::int32_t GetCount() const override { return records_.Count(); }
    void Clear() override { records_.Clear(); }
    ZQAxisRangeKind GetAxisRangeKind() const override { return ZQAxisRangeKind::Centred; }

    // The pixels of the stored part of [begin, end], each element placed without
    // a virtual call.
    void UpdateCoordinates(std::int32_t begin, std::int32_t end) override {
        CZQCoordinateAxis* t = GetTimeAxis();
        CZQCoordinateAxis* v = GetValueAxis();
        std::int32_t lo = 0, hi = 0;
        if (!t || !v || !Stored(begin, end, lo, hi)) return;
        Data* d = records_.At(lo);
        for (std::int64_t k = lo; k <= hi; ++k, ++d) d->Data::CalcCoordinates(t, v, static_cast<std::int32_t>(k));
    }

    // The stored record of index, or null.
    const Record* RecordAt(std::int64_t index) const {
        if (index < records_.BeginIndex() || index >= records_.EndIndex()) return nullptr;
        return &records_.At(static_cast<std::int32_t>(index))->record;
    }

protected:
    using CZQIndicatorBase::CZQIndicatorBase;

    CZQIndexedRun<Data> records_;

private:
    // The stored indexes of [begin, end]; false when there are none.
    bool Stored(std::int32_t begin, std::int32_t end, std::int32_t& lo, std::int32_t& hi) const {
        lo = std::max(begin, records_.BeginIndex());
        hi = static_cast<std::int32_t>(std::min<std::int64_t>(end, std::int64_t{records_.EndIndex()} - 1));
        return begin <= end && lo <= hi;
    }
};
