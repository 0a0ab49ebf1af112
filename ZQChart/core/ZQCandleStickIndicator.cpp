#include "ZQCandleStickIndicator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "ZQCoordinateAxis.h"
#include "ZQKLineFactory.h"
#include "ZQKLineSeries.h"
#include "ZQLocalTime.h"
#include "ZQPixel.h"

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

bool DayBased(std::int32_t unit) { return unit >= ZQPeriodDay && unit <= ZQPeriodYear; }

}  // namespace

// ---- geometry -----------------------------------------------------------------------

void CZQCandleStickIndicatorData::CalcCoordinates(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis,
                                                  std::int32_t index) {
    std::int32_t x = 0;
    if (!timeAxis || !valueAxis || !timeAxis->PixelOfIndex(index, x)) return;
    ZQCandleStickData& d = data;
    d.highX = d.lowX = x;
    d.highY = valueAxis->GetPxByValue(d.high);
    d.lowY = valueAxis->GetPxByValue(d.low);
    d.bodyWidth = std::max(1, ZQPixel::FromDouble(std::trunc(timeAxis->GetBarSize() * 2.0 / 3.0)));
    const std::int64_t yClose = valueAxis->GetPxByValue(d.close);
    const std::int64_t yOpen = valueAxis->GetPxByValue(d.open);
    d.bodyHeight = ZQPixel::Clamp(std::llabs(yClose - yOpen));
    d.bodyLeft = ZQPixel::Clamp(std::int64_t{x} - d.bodyWidth / 2);
    d.bodyY = valueAxis->GetPxByValue(std::min(d.open, d.close));
}

// ---- the indicator ---------------------------------------------------------------------

CZQCandleStickIndicator::CZQCandleStickIndicator(CZQKLineFactory* factory, CZQKLineSeries* series)
    : IZQChartIndicator(factory), ownerFactory_(factory), series_(series) {}

CZQCandleStickIndicator::~CZQCandleStickIndicator() = default;  // the base then leaves the axes

void CZQCandleStickIndicator::SetAxis(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis) {
    IZQChartIndicator::SetAxis(timeAxis, valueAxis);
    historyAxis_ = timeAxis;
    const std::int32_t before = IndexOffset();
    AlignTo(timeAxis);
    // The other indicators' records are numbered on the old base.
    if (IndexOffset() != before) ownerFactory_->ClearIndicators();
}

void CZQCandleStickIndicator::AlignTo(const CZQCoordinateAxis* timeAxis) {
    if (!timeAxis || candles_.Empty() || timeAxis->Coordinates().empty()) return;
    // The newest candle then lies on the axis's last grid entry, or just below
    // the top of the index range, so that its end index is one too.
    const std::int64_t aligned = std::int64_t{Count()} - timeAxis->Size() - timeAxis->Coordinates().front().index;
    candles_.SetOffset(std::max(aligned, std::int64_t{Count()} - kInt32Max));
    requestCount_ = 0;
    requestBase_ = GetBeginIndex();
}

void CZQCandleStickIndicator::Clear() { candles_.Clear(); }

void CZQCandleStickIndicator::RemoveAxis(CZQCoordinateAxis* axis) {
    IZQChartIndicator::RemoveAxis(axis);
    // History requests size themselves by this axis; it must not outlive it.
    if (historyAxis_ == axis) historyAxis_ = nullptr;
}

void CZQCandleStickIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) {
    const ZQCandleStickData& d = GetData(index)->data;
    if (first) {
        max = d.high;
        min = d.low;
        return;
    }
    if (d.high > max) max = d.high;
    if (d.low < min) min = d.low;
}

// ---- grouping bars into candles -----------------------------------------------------------

ZQKLineBar* CZQCandleStickIndicator::Bar(std::int32_t index) const {
    return series_->GetBar(index, ownerFactory_, ownerFactory_->Callback(), ownerFactory_->PeriodCount());
}

bool CZQCandleStickIndicator::GroupBars(std::int32_t index, std::int32_t& first, std::int32_t& end) const {
    const std::int32_t count = ownerFactory_->PeriodCount();
    const std::int32_t unit = ownerFactory_->PeriodUnit();
    if (count < 1) return false;
    const ZQKLineBar* found = Bar(index);
    if (!found) return false;
    const ZQKLineBar ref = *found;

    int refYear = 0, refMonth = 0;
    const bool refLocal = ZQLocalTime::YearMonth(ref.tradingDay, refYear, refMonth);
    auto belongs = [&](const ZQKLineBar* b) {
        if (!b) return false;
        int year = 0, month = 0;
        switch (unit) {
        case ZQPeriodMinute:
        case ZQPeriodHour:
            return CZQKLineSeries::SameTradingDay(b->tradingDay, ref.tradingDay) &&
                   b->number / count == ref.number / count;
        case ZQPeriodDay:
        case ZQPeriodMonth:
        case ZQPeriodYear:
            return refLocal && ZQLocalTime::YearMonth(b->tradingDay, year, month) && year == refYear;
        case ZQPeriodWeek: return series_->IsSameWeek(b->tradingDay, ref.tradingDay);
        case ZQPeriodQuarter:
            return refLocal && ZQLocalTime::YearMonth(b->tradingDay, year, month) && year == refYear &&
                   month / 3 == refMonth / 3;
        default: return false;
        }
    };

    std::int64_t lo = 0, hi = 0;
    std::int64_t forward = count, backward = count;
    if (unit == ZQPeriodQuarter) {
        // At most the five months around the reference bar, each scan counted apart.
        lo = std::int64_t{index} - 2;
        hi = std::int64_t{index} + 2;
    } else if (unit >= ZQPeriodMinute && unit <= ZQPeriodHour) {
        lo = std::int64_t{index} - ref.number % count;
        hi = lo + count - 1;
    } else {
        return false;
    }
    const std::int64_t seriesBegin = series_->BeginIndex();
    const std::int64_t seriesEnd = series_->EndIndex();

    // Positions outside the series hold no bar: they are stepped over in one go,
    // after the first one past the end has been asked for (which may ask the
    // host for newer bars, and covers every lower index).
    std::int64_t& fwd = forward;
    std::int64_t& bwd = unit == ZQPeriodQuarter ? backward : forward;
    while (fwd > 0) {
        if (lo < seriesBegin) {
            const std::int64_t skip = std::min(fwd, seriesBegin - lo);
            lo += skip;
            fwd -= skip;
            continue;
        }
        if (lo >= seriesEnd) {  // only when the reference bar itself did not belong
            Bar(static_cast<std::int32_t>(std::min(lo, kInt32Max)));
            fwd = 0;
            break;
        }
        if (belongs(Bar(static_cast<std::int32_t>(lo)))) break;
        ++lo;
        --fwd;
    }
    bool probedPastEnd = false;
    while (bwd > 0) {
        if (hi >= seriesEnd && probedPastEnd) {
            const std::int64_t skip = std::min(bwd, hi - seriesEnd + 1);
            hi -= skip;
            bwd -= skip;
            continue;
        }
        if (hi >= seriesEnd) probedPastEnd = true;
        if (belongs(Bar(static_cast<std::int32_t>(std::min(hi, kInt32Max))))) break;
        --hi;
        --bwd;
    }
    if (fwd <= 0 || bwd <= 0) return false;
    first = static_cast<std::int32_t>(lo);
    end = static_cast<std::int32_t>(hi + 1);
    return true;
}

void CZQCandleStickIndicator::SetCandleTimes(const ZQKLineBar& first, const ZQKLineBar& last,
                                             ZQCandleStickData& c) const {
    const std::int32_t unit = ownerFactory_->PeriodUnit();
    std::int64_t start = 0, end = 0;
    if (unit == ZQPeriodMinute) {
        c.startTime = first.time - first.time % 60;
        c.endTime = last.time - last.time % 60 + 60;
    } else if (DayBased(unit)) {
        if (series_->PeriodRange(first.tradingDay, start, end, -1)) c.startTime = start;
        if (series_->PeriodRange(last.tradingDay, start, end, -1)) c.endTime = end + 1;
    } else if (unit == ZQPeriodHour) {
        if (series_->PeriodRange(first.time, start, end, first.number)) c.startTime = start;
        if (series_->PeriodRange(last.time, start, end, last.number)) c.endTime = end + 1;
    }
}

bool CZQCandleStickIndicator::FillCandle(std::int32_t first, std::int32_t end, CZQCandleStickIndicatorData& c,
                                         const CZQCandleStickIndicatorData* prev, CZQCandleStickIndicatorData* next) {
    const std::int32_t unit = ownerFactory_->PeriodUnit();
    const std::int32_t seriesEnd = series_->EndIndex();
    const std::int32_t lo = std::max(first, series_->BeginIndex());
    const std::int32_t hi = std::min(end, seriesEnd);
    std::int32_t i = lo;
    while (i < hi && !Bar(i)) ++i;
    if (i >= hi) return false;

    ZQCandleStickData& d = c.data;
    const ZQKLineBar firstBar = *Bar(i);
    std::memcpy(&d, &firstBar.Record(), sizeof(ZQKLineRecord));
    d.firstBarIndex = i;
    // The record's reserved bytes lie where the period times go; a calendar
    // that cannot tell the period must not let them show through.
    d.startTime = 0;
    d.endTime = 0;
    const bool dayBased = DayBased(unit);
    const bool reachesEnd = end == seriesEnd;
    std::int64_t sum = 0;
    ZQKLineBar lastBar = firstBar;
    for (std::int32_t k = i; k < hi; ++k) {
        const ZQKLineBar* b = Bar(k);
        if (!b) continue;
        if (b->high > d.high) d.high = b->high;
        if (b->low < d.low) d.low = b->low;
        d.close = b->close;
        d.lastVolume = b->volume;
        if (dayBased) {
            sum += b->volume;
            d.volume = ZQPixel::Clamp(sum);
        } else {
            d.volume = b->volume;
        }
        if (reachesEnd) d.time = b->time;
        d.tradingDay = b->tradingDay;
        lastBar = *b;
    }
    SetCandleTimes(firstBar, lastBar, d);
    if (unit == ZQPeriodMinute || unit == ZQPeriodHour) {
        // The bars carry the day's running volume: a candle holds its growth
        // since the candle before on the same trading day. The first candle of
        // a day holds the day's total so far, also when that is more than the
        // whole of the day before.
        if (prev && CZQKLineSeries::SameTradingDay(prev->data.tradingDay, d.tradingDay)) {
            const std::int64_t grown = std::int64_t{d.lastVolume} - prev->data.lastVolume;
            if (grown >= 0) d.volume = ZQPixel::Clamp(grown);
        }
        if (next && CZQKLineSeries::SameTradingDay(next->data.tradingDay, d.tradingDay)) {
            const std::int64_t grown = std::int64_t{next->data.lastVolume} - d.lastVolume;
            if (grown >= 0) next->data.volume = ZQPixel::Clamp(grown);
        }
    }
    return true;
}

bool CZQCandleStickIndicator::BuildCandles(std::int32_t first, std::int32_t span, std::int32_t& outLow,
                                           std::int32_t& outHigh) {
    outLow = GetEndIndex();
    outHigh = GetBeginIndex();
    const bool wasEmpty = candles_.Empty();
    bool frontChanged = false;
    std::int32_t groupFirst = 0, groupEnd = 0;

    // The newest candle (or a first one around bar first) takes the changed bars.
    CZQCandleStickIndicatorData fresh;
    fresh.data.firstBarIndex = first;
    CZQCandleStickIndicatorData& newest = wasEmpty ? fresh : candles_.Back();
    const CZQCandleStickIndicatorData* beforeNewest =
        Count() >= 2 ? &candles_.AtPosition(static_cast<std::size_t>(Count() - 2)) : nullptr;
    if (!GroupBars(newest.data.firstBarIndex, groupFirst, groupEnd) ||
        !FillCandle(groupFirst, groupEnd, newest, beforeNewest, nullptr))
        return false;
    if (wasEmpty) {
        candles_.Append(fresh);
        frontChanged = true;
    }

    const std::int64_t limit = std::int64_t{first} + span;
    for (std::int32_t cur = groupEnd; cur <= limit;) {
        // A group that does not reach past cur would be added again and again:
        // a bar outside its own week (a Sunday trading day) can give one.
        if (!GroupBars(cur, groupFirst, groupEnd) || groupEnd <= cur) break;
        CZQCandleStickIndicatorData added;
        FillCandle(groupFirst, groupEnd, added, &candles_.Back(), nullptr);
        candles_.Append(added);
        outHigh = GetEndIndex();
        cur = groupEnd;
    }

    CZQCandleStickIndicatorData& oldest = candles_.Front();
    if (!GroupBars(oldest.data.firstBarIndex, groupFirst, groupEnd) ||
        !FillCandle(groupFirst, groupEnd, oldest, nullptr, Count() >= 2 ? &candles_.AtPosition(1) : nullptr))
        return false;

    // Older candles, newest first, put in front in one move.
    std::vector<CZQCandleStickIndicatorData> older;
    while (first < (older.empty() ? candles_.Front() : older.back()).data.firstBarIndex) {
        CZQCandleStickIndicatorData& after = older.empty() ? candles_.Front() : older.back();
        if (!GroupBars(after.data.firstBarIndex - 1, groupFirst, groupEnd) ||
            groupFirst >= after.data.firstBarIndex)
            break;
        CZQCandleStickIndicatorData added;
        FillCandle(groupFirst, groupEnd, added, nullptr, &after);
        older.push_back(added);
    }
    if (!older.empty()) {
        candles_.Prepend(older.rbegin(), older.rend());
        outLow = GetBeginIndex();
        frontChanged = true;
    }

    if (frontChanged) requestBase_ = GetBeginIndex();
    requestCount_ = 0;
    ZQCandleStickData& last = candles_.Back().data;
    if (last.time > last.startTime) last.endTime = last.time;
    builtFrom_ = series_->BeginIndex();
    builtEnd_ = series_->EndIndex();
    return true;
}

bool CZQCandleStickIndicator::RebuildAllCandles(std::int32_t& outLow, std::int32_t& outHigh) {
    // The candle that now holds the last bar the newest candle was built over
    // keeps that candle's index (the bars of the newest candle may now be
    // split over two); candles of bars that came with the same update follow it.
    const std::int64_t newest = std::int64_t{GetEndIndex()} - 1;
    const bool had = !candles_.Empty();
    const std::int32_t anchorBar = had ? ZQPixel::Clamp(std::int64_t{builtEnd_} - 1) : 0;
    Clear();
    const bool built = BuildCandles(series_->BeginIndex(), series_->Count(), outLow, outHigh);
    if (!candles_.Empty()) {
        std::int64_t p = std::int64_t{Count()} - 1;
        const auto after = std::upper_bound(
            candles_.begin(), candles_.end(), anchorBar,
            [](std::int32_t bar, const CZQCandleStickIndicatorData& c) { return bar < c.data.firstBarIndex; });
        if (had && after != candles_.begin()) p = (after - candles_.begin()) - 1;
        candles_.SetOffset(p - newest);
    }
    requestBase_ = GetBeginIndex();
    requestCount_ = 0;
    outLow = GetBeginIndex();
    outHigh = GetEndIndex();
    return built;
}
