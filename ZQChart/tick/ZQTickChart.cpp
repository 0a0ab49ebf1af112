/*
 * Keeps one chart in step with the minute store it shares with the other charts of its instrument.
 * A feed writes into the store; CatchUp then learns from the store's counters what has changed
 * since this chart last looked, and Refresh copies those records, takes new ranges, sets the value
 * axes and lays out the points. The setters for axis lengths, day count and symmetry catch up
 * first, so that they work on current points.
 */
#include "ZQTickChart.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

ZQTickChartItem ItemOf(const ZQTickMarketData& record, std::int32_t index) { return {record, index, 1}; }

// Up to n characters of text into a zeroed field of n + 1 bytes.
template <std::size_t N>
void CopyText(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    // strncpy writes no terminator when the text fills the field; the zeroed last byte serves as
    // one.
    std::strncpy(field, text, N - 1);
}

}  // namespace

// ---- data source -------------------------------------------------------------------------

CZQTickChartIndicator::CZQTickChartIndicator(CZQTickChart* ownerChart, CZQTickDataStore* store)
    : ownerChart_(ownerChart), store_(store) {}

void CZQTickChartIndicator::Update(std::int32_t first, std::int32_t last) {
    const CZQIndexedRun<ZQTickMarketData>& records = store_->Records();
    if (records.Empty()) return;
    // An empty copy takes over the store's offset, so that appended items get the same indexes as
    // their records.
    if (items_.Empty()) items_.SetOffset(records.Offset());
    // The given range only limits which items already copied are read again; the steps below fill
    // whatever the copy lacks at either end, whatever the range.
    const std::int64_t from = std::max(first, items_.BeginIndex()), to = std::min(last, GetLastIndex());
    for (std::int64_t i = from; i <= to; ++i) {
        const auto index = static_cast<std::int32_t>(i);
        if (const ZQTickMarketData* record = records.At(index)) *items_.At(index) = ItemOf(*record, index);
    }
    for (std::int64_t i = items_.EndIndex(); i < records.EndIndex(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        items_.Append(ItemOf(*records.At(index), index));
    }
    if (records.BeginIndex() < items_.BeginIndex()) {
        // The loop is bounded by the copy's own begin, so the older items are collected aside and
        // go in front in one step.
        std::vector<ZQTickChartItem> older;
        older.reserve(static_cast<std::size_t>(items_.BeginIndex() - records.BeginIndex()));
        for (std::int32_t i = records.BeginIndex(); i < items_.BeginIndex(); ++i)
            older.push_back(ItemOf(*records.At(i), i));
        items_.Prepend(older);
    }
}

bool CZQTickChartIndicator::GetRanges(std::int32_t first, std::int32_t last, double& maxPrice, double& minPrice,
                                      std::int32_t& maxVolume, std::int32_t& minVolume,
                                      std::int32_t& maxOpenInterest, std::int32_t& minOpenInterest) const {
    const ZQTickChartItem* firstItem = ItemAt(first);
    // The outputs stay untouched here, and Refresh goes on with the zeros it set.
    if (!firstItem) return false;
    // Items are contiguous: walk their positions, in locals (the outputs might alias).
    const std::int64_t from = std::int64_t{first} + items_.Offset();
    const std::int64_t to = std::min<std::int64_t>(std::int64_t{last} + items_.Offset(), items_.Count() - 1);
    const bool spread = store_->IsSpread();
    const ZQTickMarketData& d0 = firstItem->data;
    double high = d0.price, low = d0.price;
    std::int32_t volumeHigh = d0.volume, volumeLow = d0.volume;
    std::int32_t interestHigh = d0.openInterest, interestLow = d0.openInterest;
    bool finite = true;
    for (std::int64_t p = from; p <= to; ++p) {
        const ZQTickMarketData& d = items_.AtPosition(static_cast<std::size_t>(p)).data;
        // An average within 1e-9 of 0 counts as missing and the price stands in, or it would drag
        // the low to 0; a spread's average may really be 0. The negated test lets a NaN average
        // through to the finite check.
        const bool withAverage = spread || !(d.averagePrice > -1e-9 && d.averagePrice < 1e-9);
        const double a = withAverage ? d.averagePrice : d.price;
        finite = finite && std::isfinite(d.price) && std::isfinite(a);
        high = std::max(high, std::max(d.price, a));
        low = std::min(low, std::min(d.price, a));
        volumeHigh = std::max(volumeHigh, d.volume);
        volumeLow = std::min(volumeLow, d.volume);
        interestHigh = std::max(interestHigh, d.openInterest);
        interestLow = std::min(interestLow, d.openInterest);
    }
    // std::max and std::min can pass over a NaN, so a single non-finite input turns both price
    // bounds into NaN here.
    maxPrice = finite ? high : std::numeric_limits<double>::quiet_NaN();
    minPrice = finite ? low : std::numeric_limits<double>::quiet_NaN();
    maxVolume = volumeHigh;
    minVolume = volumeLow;
    maxOpenInterest = interestHigh;
    minOpenInterest = interestLow;
    return true;
}

bool CZQTickChartIndicator::TakeChanges(ZQTickIndexRange& range, bool& newDay) {
    const CZQIndexedRun<ZQTickMarketData>& records = store_->Records();
    const ZQTickIndexRange whole{records.BeginIndex(), records.EndIndex() - 1};
    newDay = synced_ && seenDay_ != store_->DayCounter();
    bool changed = true;
    if (!synced_ || newDay) {
        range = whole;
    } else if (seenChange_ == store_->ChangeCounter()) {
        changed = false;
    } else if (!store_->ChangesSince(seenChange_, range)) {
        // When ChangesSince gives no range, the whole day is read again.
        range = whole;
    }
    synced_ = true;
    seenDay_ = store_->DayCounter();
    seenChange_ = store_->ChangeCounter();
    return changed;
}

// ---- chart ---------------------------------------------------------------------------------

CZQTickChart* CZQTickChart::Create(const char* instrumentId, const char* sessions, const char* text8,
                                   double priceMargin, std::int32_t priceAxisMode, std::int32_t volumeAxisMode,
                                   std::int32_t positionAxisMode) {
    if (!instrumentId || !*instrumentId || !sessions || !*sessions || !text8 || !*text8) return nullptr;
    char id[32] = {};
    CopyText(id, instrumentId);
    CZQTickDataStore* store = GetTickStore(id);
    if (!store) return nullptr;
    // The last chart made decides the instrument's calendar, unless its text does not read.
    store->SetSessions(sessions);
    return new CZQTickChart(store, id, sessions, text8, priceMargin, priceAxisMode, volumeAxisMode,
                            positionAxisMode);
}

// The minutes per day come from this chart's own session text, not from the store's calendar. The
// time axis is given the addresses of members, so the object must stay where it was built.
CZQTickChart::CZQTickChart(CZQTickDataStore* store, const char* instrumentId, const char* sessions,
                           const char* text8, double priceMargin, std::int32_t priceAxisMode,
                           std::int32_t volumeAxisMode, std::int32_t positionAxisMode)
    : priceAxis_(priceAxisMode),
      volumeAxis_(volumeAxisMode),
      positionAxis_(positionAxisMode),
      store_(store),
      indicator_(this, store),
      timeAxis_(::MinutesPerDay(sessions), &priceAxis_, &volumeAxis_, &positionAxis_, &indicator_),
      sessions_(sessions),
      priceMargin_(priceMargin) {
    CopyText(paramText_, text8);
    CopyText(instrumentId_, instrumentId);
}

// Without a change the range stays 0 to -1, so a forced Refresh copies no known record again but
// still sets the ranges; a new fallback price or symmetry thus takes effect at a feed that altered
// nothing. On a new day the old items and points go first, or they would mix with the new day's.
void CZQTickChart::CatchUp(bool force) {
    ZQTickIndexRange range{0, -1};
    bool newDay = false;
    const bool changed = indicator_.TakeChanges(range, newDay);
    if (newDay) {
        indicator_.Clear();
        timeAxis_.ClearPoints();
    }
    if (changed || force) Refresh(range.first, range.last);
}

void CZQTickChart::Refresh(std::int32_t first, std::int32_t last) {
    indicator_.Update(first, last);
    double maxPrice = 0.0, minPrice = 0.0;
    std::int32_t maxVolume = 0, minVolume = 0, maxOpenInterest = 0, minOpenInterest = 0;
    // The ranges span the whole copy, not just first to last, because a replaced record may have
    // held the old high or low.
    indicator_.GetRanges(indicator_.GetBeginIndex(), indicator_.GetLastIndex(), maxPrice, minPrice, maxVolume,
                         minVolume, maxOpenInterest, minOpenInterest);
    // A spread can lie at or below 0, so only an ordinary instrument's price under 1e-9 counts as
    // missing.
    if (!store_->IsSpread()) {
        if (maxPrice < 1e-9) maxPrice = fallbackPrice_;
        if (minPrice < 1e-9) minPrice = fallbackPrice_;
    }
    // A flat range gets some height: price 100 with a margin of 5 spans 95 to 100, and open
    // interest 500 spans 499 to 500.
    if (maxPrice - minPrice < 1e-9) minPrice -= priceMargin_;
    const double volumeTop = maxVolume == 0 ? 1.0 : maxVolume;
    const double openInterestBottom = minOpenInterest - (maxOpenInterest == minOpenInterest ? 1.0 : 0.0);

    bool laidOut = priceAxis_.SetRange(maxPrice, minPrice);
    // SetRange stands left of || so that it runs even when an earlier axis has already reported a
    // layout.
    laidOut = volumeAxis_.SetRange(volumeTop, 0.0) || laidOut;  // the volume axis always starts at 0
    laidOut = positionAxis_.SetRange(maxOpenInterest, openInterestBottom) || laidOut;
    timeAxis_.RefreshPoints(first, last);
    if (laidOut) timeAxis_.RecomputeY();
}

void CZQTickChart::UpdateMarketData(const ZQTickMarketData* records, std::int32_t count) {
    if (!records || count <= 0) return;
    std::int32_t first = 0, last = 0;
    bool newDay = false;
    // The three results are not read: CatchUp finds this feed through the store's counters, just
    // as it finds feeds from other charts.
    store_->FeedRecords(records, count, first, last, newDay);
    CatchUp(true);
}

void CZQTickChart::UpdateMarketLastData(const ZQTickMarketData& record) {
    std::int32_t first = 0, last = 0;
    bool newDay = false;
    store_->FeedLastRecord(record, first, last, newDay);
    CatchUp(true);
}

void CZQTickChart::SetParam(const char* text8, double fallbackPrice, std::int32_t value) {
    // A null text drops the other two settings as well.
    if (!text8) return;
    CopyText(paramText_, text8);
    fallbackPrice_ = fallbackPrice;
    paramValue_ = value;
}

void CZQTickChart::SetDayCount(std::int32_t days) {
    if (days < 1) return;
    CatchUp();
    // The axis takes a difference: going from 1 day to 3 passes 2, going back passes -2. dayCount_
    // moves only when AddDays succeeds, or later differences would start from a wrong count.
    if (timeAxis_.AddDays(days - dayCount_)) dayCount_ = days;
}

void CZQTickChart::SetValueAxisLength(CZQTickValueAxis& axis, std::uint32_t px) {
    CatchUp();
    axis.SetAxisLength(px);
    timeAxis_.RecomputeY();
}

void CZQTickChart::SetTimeAxisLength(std::int32_t px) {
    CatchUp();
    timeAxis_.SetTimeLength(px);
}

void CZQTickChart::SetCentreSymmetry(CZQTickValueAxis& axis, double centre, bool on) {
    CatchUp();
    axis.SetCentreSymmetry(on, centre);
    if (&axis != &priceAxis_) return;
    const CZQIndexedRun<ZQTickMarketData>& records = store_->Records();
    // The whole day is laid out again, since a new price range moves every point's price pixels.
    Refresh(records.BeginIndex(), records.EndIndex() - 1);
}
