// The accumulation template: the base of the recursive indicators, whose record
// for candle index i comes from the record of i - 1. An indicator on it gives
// only CalcData (one step of the chain), GetRecordMaxMin, IsConverged, and
// where it needs them Prepare (its sub-indicators) and ExtraBars.
//
// A Calc computes one pass, forward from a known record to the newest candle,
// and stores it only when every step succeeded, so the stored records always
// come from one chain. While candles only grow at the newest end, a pass
// starts at the last stored record (its candle may have changed): a new candle
// costs two steps. When older candles arrive, a full pass starts from the new
// first candle; it ends early at a stored record it reproduces (IsConverged)
// once the run already reaches the newest candle, since the chain after it
// stays as stored.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "ZQIndicatorRun.h"

// A Clear keeps the first candle of the last full pass: older candles arriving
// after a clear still make the next pass a full one.
// The records computed so far in a pass, oldest first: in the pass's scratch
// vector, or, for a first pass, already in their places in the indicator's run.
template <typename Record>
class CZQPassRecords {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Record& operator[](std::size_t k) const { return *reinterpret_cast<const Record*>(base_ + k * stride_); }
    const Record& back() const { return (*this)[size_ - 1]; }

    // After each record added: the storage may have moved.
    void Over(const Record* first, std::size_t stride, std::size_t size) {
        base_ = reinterpret_cast<const char*>(first);
        stride_ = stride;
        size_ = size;
    }

private:
    const char* base_ = nullptr;
    std::size_t stride_ = sizeof(Record);
    std::size_t size_ = 0;
};

template <typename Data, typename Record>
class CZQCommonAccumulationIndicator : public CZQIndicatorRun<Data, Record> {
public:
    void Calc(std::int32_t begin, std::int32_t end) override;
    using CZQIndicatorRun<Data, Record>::RecordAt;

protected:
    using CZQIndicatorRun<Data, Record>::CZQIndicatorRun;
    using CZQIndicatorRun<Data, Record>::records_;

    // One step into out (zeroed): previous is the record of index - 1 in this
    // chain, or null at its start; pass holds the records computed so far in
    // this pass, the one of index - k at pass.size() - k. False discards the pass.
    virtual bool CalcData(std::int32_t index, const Record* previous, Record& out,
                          const CZQPassRecords<Record>& pass) = 0;
    // A record of index is stored and equals computed within the indicator's tolerance.
    virtual bool IsConverged(std::int32_t, const Record&) { return false; }
    virtual bool Prepare(std::int32_t, std::int32_t) { return true; }
    // How many candles after the first one a full pass begins.
    virtual std::int32_t ExtraBars(std::int32_t) { return 0; }

    // IsConverged of a single value: the stored one within tolerance of computed.
    bool ValueConverged(std::int32_t index, const Record& computed, double tolerance) const {
        const Record* stored = RecordAt(index);
        return stored && std::fabs(stored->value - computed.value) < tolerance;
    }

private:
    // Without stored records the pass goes straight into its places, and is
    // taken out again when a step fails.
    void FirstPass(std::int64_t start, std::int64_t cb, std::int64_t candleEnd) {
        const std::int32_t offset = records_.Offset();
        records_.SetOffset(-start);
        if (start < cb || start >= candleEnd) return;
        records_.Reserve(static_cast<std::size_t>(candleEnd - start));
        CZQPassRecords<Record> pass;
        for (std::int64_t i = start; i < candleEnd; ++i) {
            Record r{};
            if (!CalcData(static_cast<std::int32_t>(i), pass.empty() ? nullptr : &pass.back(), r, pass)) {
                records_.Clear();
                records_.SetOffset(offset);
                return;
            }
            records_.Append(Data(r));
            pass.Over(&records_.Front().record, sizeof(Data), static_cast<std::size_t>(records_.Count()));
        }
    }

    std::vector<Record> pass_;  // scratch, reused from pass to pass
    std::vector<Data> older_;
    std::int32_t fullPassCandleBegin_ = 0;
};

template <typename Data, typename Record>
void CZQCommonAccumulationIndicator<Data, Record>::Calc(std::int32_t begin, std::int32_t end) {
    // Every pass runs to the newest candle, whatever end asks for.
    if (!this->Usable() || !Prepare(begin, end)) return;
    const CZQCandleStickIndicator* candles = this->Candles();
    const std::int32_t cb = candles->GetBeginIndex();
    const std::int64_t candleEnd = candles->GetEndIndex();
    const std::int64_t n = records_.Count();
    const std::int64_t B = records_.BeginIndex();
    const std::int64_t E = records_.EndIndex();

    std::int64_t start = 0;
    bool full = false;
    if (n > 0 && cb >= fullPassCandleBegin_ && (begin > B || cb == fullPassCandleBegin_)) {
        start = E - 1;
    } else {
        fullPassCandleBegin_ = cb;
        start = std::int64_t{cb} + ExtraBars(cb);
        full = true;
    }

    if (n == 0) {
        FirstPass(start, cb, candleEnd);
        return;
    }
    pass_.clear();
    pass_.reserve(static_cast<std::size_t>(std::max<std::int64_t>(1000, candleEnd - start)));
    CZQPassRecords<Record> pass;
    for (std::int64_t i = start; i >= cb && i < candleEnd; ++i) {
        const Record* previous = pass.empty() ? RecordAt(i - 1) : &pass.back();
        Record r{};
        if (!CalcData(static_cast<std::int32_t>(i), previous, r, pass)) return;
        pass_.push_back(r);
        pass.Over(pass_.data(), sizeof(Record), pass_.size());
        if (full && i >= B && i < E && E == candleEnd && IsConverged(static_cast<std::int32_t>(i), r))
            break;
    }
    if (pass_.empty()) return;
    // A pass that does not adjoin the stored run replaces it.
    if (start > E) {
        records_.Clear();
        records_.SetOffset(-start);
    }

    const std::int64_t stop = start + static_cast<std::int64_t>(pass_.size());
    const std::int64_t b = records_.BeginIndex();
    const std::int64_t e = records_.EndIndex();
    older_.clear();
    records_.Reserve(static_cast<std::size_t>(std::max<std::int64_t>(e, stop) - std::min<std::int64_t>(b, start)));
    for (std::int64_t i = start; i < stop; ++i) {
        const Record& r = pass_[static_cast<std::size_t>(i - start)];
        if (i < b) {
            older_.push_back(Data(r));
        } else if (i < e) {
            records_.At(static_cast<std::int32_t>(i))->Assign(r);
        } else {
            records_.Append(Data(r));
        }
    }
    records_.Prepend(older_);
    // A full pass over a long history leaves no copy of it behind.
    if (pass_.capacity() > 4096) std::vector<Record>().swap(pass_);
    if (older_.capacity() > 4096) std::vector<Data>().swap(older_);
}
