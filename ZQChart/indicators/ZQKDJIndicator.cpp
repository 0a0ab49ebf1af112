/*
 * Computes K, D and J of a candle from the previous record and the price range of a sliding
 * window. CalcData has MeasureWindow leave that range in windowHigh_ and windowLow_ and reads it
 * straight after. Two deques of candle indexes carry the window on from one candle to the next,
 * which is cheap while indexes ascend one by one.
 */
#include "ZQKDJIndicator.h"

#include <algorithm>
#include <cmath>

void CZQKDJIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) {
    const ZQKDJData* r = RecordAt(index);
    ZQFoldValues(max, min, first, {r->k, r->d, r->j});
}

bool CZQKDJIndicator::MeasureWindow(std::int32_t index) {
    const std::int64_t cb = Candles()->GetBeginIndex();
    if (!HasCandle(index)) return false;
    const std::int64_t from = std::max(cb, std::int64_t{index} - period_ + 1);
    // A jump either way refills the window: with N = 9 and index 20, from candle 12 on.
    if (windowEnd_ != std::int64_t{index} - 1) {
        highs_.clear();
        lows_.clear();
        windowEnd_ = from - 1;
    }
    for (std::int64_t k = windowEnd_ + 1; k <= index; ++k) {
        // An older candle no higher than this one leaves the window sooner, so it is dropped:
        // highs 5, 7, 6 keep 7, 6.
        const ZQCandleStickData* c = Candle(k);
        while (!highs_.empty() && Candle(highs_.back())->high <= c->high) highs_.pop_back();
        highs_.push_back(k);
        while (!lows_.empty() && Candle(lows_.back())->low >= c->low) lows_.pop_back();
        lows_.push_back(k);
    }
    while (highs_.front() < from) highs_.pop_front();
    while (lows_.front() < from) lows_.pop_front();
    windowEnd_ = index;
    windowHigh_ = Candle(highs_.front())->high;
    windowLow_ = Candle(lows_.front())->low;
    return true;
}

bool CZQKDJIndicator::CalcData(std::int32_t index, const ZQKDJData* previous, ZQKDJData& out,
                               const CZQPassRecords<ZQKDJData>&) {
    if (!MeasureWindow(index)) return false;
    const double pK = previous ? previous->k : 50.0;
    const double pD = previous ? previous->d : 50.0;
    const double r = windowHigh_ - windowLow_;
    // A flat window says nothing new: RSV keeps K where it was.
    const double rsv = std::fabs(r) >= 1e-10 ? (Candle(index)->close - windowLow_) / r * 100 : pK;
    // From K = D = 50, an RSV of 80 gives K = 60, D = 53.33 and J = 73.33.
    const double k = (pK - rsv) * 2.0 / 3.0 + rsv;
    const double d = (pD - k) * 2.0 / 3.0 + k;
    out.k = k > 100.0 ? 100.0 : k;
    out.d = d > 100.0 ? 100.0 : d;
    out.j = out.k * 3.0 - out.d * 2.0;
    return true;
}

bool CZQKDJIndicator::IsConverged(std::int32_t index, const ZQKDJData& computed) {
    const ZQKDJData* stored = RecordAt(index);
    // J follows from K and D, so it needs no test.
    return stored && std::fabs(stored->k - computed.k) < 1e-10 && std::fabs(stored->d - computed.d) < 1e-10;
}
