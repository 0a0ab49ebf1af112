// The increment template: the base of the window indicators, whose record at
// candle index i comes from a window of candles (or sub-indicator records)
// ending at i, never from the record at i - 1. An indicator on it gives only
// CalcData (one record), GetRecordMaxMin, and where it needs them Prepare (its
// sub-indicators) and ExtraBars.
//
// Invariant: the records form one run [begin, end) without gaps. A Calc adds
// the computable indexes on either side of the run and recomputes its first
// and last record (the newest candle may have changed); when older candles
// have arrived since the last Calc, it recomputes every stored record, since
// windows and sub-indicators reaching the new candles have changed. So a new
// candle costs one or two CalcData calls however long the history is.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "ZQIndicatorRun.h"

template <typename Data, typename Record>
class CZQCommonIncrementIndicator : public CZQIndicatorRun<Data, Record> {
public:
    void Calc(std::int32_t begin, std::int32_t end) override;

protected:
    using CZQIndicatorRun<Data, Record>::CZQIndicatorRun;
    using CZQIndicatorRun<Data, Record>::records_;

    // The values of one record into out, which arrives zeroed; false when the
    // index cannot be computed. Never changes the stored records.
    virtual bool CalcData(std::int32_t index, Record& out) = 0;
    // Sub-indicators are calculated here; false when one has no record at all.
    virtual bool Prepare(std::int32_t, std::int32_t) { return true; }
    // How many indexes after begin a first calculation starts.
    virtual std::int32_t ExtraBars(std::int32_t) { return 0; }

private:
    // Assigns a recomputed record; one that cannot be computed keeps its values.
    void Recompute(std::int64_t index) {
        Record r{};
        if (CalcData(static_cast<std::int32_t>(index), r)) records_.At(static_cast<std::int32_t>(index))->Assign(r);
    }

    std::vector<Data> older_;  // scratch of the backward run, reused
    std::int32_t calcCandleBegin_ = 0;
};

template <typename Data, typename Record>
void CZQCommonIncrementIndicator<Data, Record>::Calc(std::int32_t begin, std::int32_t end) {
    if (!this->Usable() || !Prepare(begin, end)) return;
    const CZQCandleStickIndicator* candles = this->Candles();
    const std::int64_t candleBegin = candles->GetBeginIndex();
    const std::int64_t candleEnd = candles->GetEndIndex();
    const std::int64_t n = records_.Count();
    const std::int64_t B = records_.BeginIndex();
    const std::int64_t E = records_.EndIndex();

    if (n > 0 && candleBegin < calcCandleBegin_)
        for (std::int64_t k = B; k < E; ++k) Recompute(k);
    calcCandleBegin_ = static_cast<std::int32_t>(candleBegin);

    const std::int64_t start = begin < B || n == 0 ? std::int64_t{begin} + ExtraBars(begin) : E;
    std::int64_t last = end;
    if (end < E && n != 0) {
        last = B;  // a range inside the run adds only older history
    } else if (candleEnd > end && candleEnd > E) {
        last = candleEnd;
    }
    if (n > 0) {
        if (start <= B) Recompute(B);
        if (start <= E) Recompute(E - 1);
    }
    if (start > last) return;

    // Outside the candles nothing can be computed: the search skips there.
    Record r{};
    std::int64_t i = std::max(start, candleBegin);
    const std::int64_t searchEnd = std::min(last, candleEnd - 1);
    while (i <= searchEnd && !CalcData(static_cast<std::int32_t>(i), r)) ++i;
    if (i > searchEnd) return;
    if (n == 0) records_.SetOffset(-i);

    records_.Reserve(static_cast<std::size_t>(records_.Count() + std::max<std::int64_t>(0, searchEnd + 1 - (n > 0 ? E : i))));
    for (std::int64_t j = n > 0 ? E : i; j <= last; ++j) {
        Record next{};
        if (!CalcData(static_cast<std::int32_t>(j), next)) break;
        records_.Append(Data(next));
    }
    // Older records, newest first, go in front in one move.
    older_.clear();
    for (std::int64_t k = std::int64_t{records_.BeginIndex()} - 1; k >= i; --k) {
        Record prior{};
        if (!CalcData(static_cast<std::int32_t>(k), prior)) break;
        older_.push_back(Data(prior));
    }
    records_.Prepend(older_.rbegin(), older_.rend());
    if (older_.capacity() > 4096) std::vector<Data>().swap(older_);
}
