// Minute, hour and day aggregation of CZQKLineSeries. A batch is history before
// the first bar, history overlapping the bars, a continuation after the newest
// bar or a single live record; each aggregator tells which by keys at UTC+8.
#include <algorithm>
#include <ctime>

#include "ZQKLineSeries.h"
#include "ZQLocalTime.h"

namespace {

std::int64_t MinuteKey(const ZQKLineRecord& r) { return ZQLocalTime::Utc8(r.time) / 60; }
std::int64_t HourKey(const ZQKLineRecord& r) { return ZQLocalTime::Utc8(r.time) / 3600; }
std::int64_t DayKey(const ZQKLineRecord& r) { return ZQLocalTime::Utc8Day(r.tradingDay); }

void SetChanged(std::int32_t* firstChanged, std::int32_t index) {
    if (firstChanged) *firstChanged = index;
}

// A record of the newest bar's period: close, volume (the running day total)
// and second count come from the later of the two, the range widens, the open stays.
void MergeIntoNewest(ZQKLineBar& b, const ZQKLineRecord& r) {
    if (b.time <= r.time) {
        b.close = r.close;
        b.volume = r.volume;
        b.secondCount = r.secondCount;
    }
    b.high = std::max(b.high, r.high);
    b.low = std::min(b.low, r.low);
    b.time = std::max(b.time, r.time);
}

int LocalYear(std::int64_t t) {
    std::tm tm{};
    return ZQLocalTime::FromSeconds(t, tm) ? tm.tm_year : -1;
}

// Walking the batch from its newest record, the records whose key lies before
// the front bar's, each becoming the new front: oldest first, ready to prepend.
template <typename Key, typename MakeBar>
std::vector<ZQKLineBar> OlderThanFront(const ZQKLineRecord* r, std::int32_t n, std::int64_t frontKey,
                                       Key key, MakeBar make) {
    std::vector<ZQKLineBar> older;
    for (std::int32_t i = n; i-- > 0;) {
        if (key(r[i]) < frontKey) {
            older.push_back(make(r[i]));
            frontKey = key(r[i]);
        }
    }
    std::reverse(older.begin(), older.end());
    return older;
}

}  // namespace

bool CZQKLineSeries::LeavesGap(const ZQKLineRecord* r, std::int32_t n, std::int32_t unit) const {
    const ZQKLineBar& first = *bars_.First();
    const ZQKLineBar& last = *bars_.Last();
    const ZQKLineRecord& r0 = r[0];
    const ZQKLineRecord& rn = r[n - 1];
    if (r0.time > last.time)
        return SameTradingDay(last.tradingDay, r0.tradingDay) &&
               BarNumber(r0.time, unit) - BarNumber(last.time, unit) > 1;
    if (rn.time < first.time)
        return SameTradingDay(first.tradingDay, rn.tradingDay) &&
               BarNumber(first.time, unit) - BarNumber(rn.time, unit) > 1;
    return false;
}

void CZQKLineSeries::AggregateMinute(const ZQKLineRecord* r, std::int32_t n, std::int32_t* firstChanged) {
    auto bar = [this](const ZQKLineRecord& rec) { return NumberedBar(rec, ZQPeriodMinute); };
    if (!bars_.Empty() && LeavesGap(r, n, ZQPeriodMinute)) return;
    std::int32_t i = 0;
    if (bars_.Empty() || MinuteKey(r[0]) >= MinuteKey(*bars_.Last())) {
        if (!bars_.Empty() && MinuteKey(r[0]) == MinuteKey(*bars_.Last())) {
            const ZQKLineBar& last = *bars_.Last();
            // A newer or fuller record of the newest minute takes its place.
            if (last.time < r[0].time || last.volume < r[0].volume) {
                bars_.RemoveLast();
            } else {
                i = 1;
            }
        }
        SetChanged(firstChanged, bars_.EndIndex());
        for (; i < n; ++i) bars_.Append(bar(r[i]));
        return;
    }

    const std::int64_t kFirst = MinuteKey(*bars_.First());
    const std::int64_t kLast = MinuteKey(*bars_.Last());
    const std::int64_t k0 = MinuteKey(r[0]);
    const std::int64_t kn = MinuteKey(r[n - 1]);
    if (kFirst < k0) {  // starts inside: the newest minute and what follows it are taken anew
        if (kn <= kLast) return;
        while (MinuteKey(r[i]) < kLast) ++i;
        bars_.RemoveLast();
        SetChanged(firstChanged, bars_.EndIndex());
        for (; i < n; ++i) bars_.Append(bar(r[i]));
        return;
    }
    if (kn <= kFirst) {  // older: the batch's newest record replaces a first bar of its minute
        std::vector<ZQKLineBar> older;
        older.reserve(static_cast<std::size_t>(n));
        const std::int32_t put = kn == kFirst ? n - 1 : n;
        for (std::int32_t j = 0; j < put; ++j) older.push_back(bar(r[j]));
        if (kn == kFirst) *bars_.First() = bar(r[n - 1]);
        bars_.Prepend(older);
        SetChanged(firstChanged, bars_.BeginIndex());
        return;
    }
    if (kn < kLast) return;  // starts before the first bar and ends inside

    // Covering: older records in front, the newest minute merged, newer appended.
    bars_.Prepend(OlderThanFront(r, n, kFirst, MinuteKey, bar));
    for (std::int32_t j = 0; j < n; ++j) {
        ZQKLineBar& b = *bars_.Last();
        const std::int64_t k = MinuteKey(r[j]);
        const std::int64_t kb = MinuteKey(b);
        if (k > kb) {
            bars_.Append(bar(r[j]));
        } else if (k == kb) {
            const bool later = r[j].time > b.time;
            b.time = std::max(b.time, r[j].time);
            if (!later) b.open = r[j].open;
            if (later) b.close = r[j].close;
            b.high = std::max(b.high, r[j].high);
            b.low = std::min(b.low, r[j].low);
            b.volume = std::max(b.volume, r[j].volume);
            b.secondCount = std::max(b.secondCount, r[j].secondCount);
        }
    }
    SetChanged(firstChanged, bars_.BeginIndex());
}

void CZQKLineSeries::AggregateHour(const ZQKLineRecord* r, std::int32_t n, std::int32_t* firstChanged) {
    auto bar = [this](const ZQKLineRecord& rec) { return NumberedBar(rec, ZQPeriodHour); };
    if (!bars_.Empty() && LeavesGap(r, n, ZQPeriodHour)) return;
    std::int32_t i = 0;
    if (bars_.Empty() || bars_.Last()->time <= r[0].time) {
        if (!bars_.Empty()) {
            ZQKLineBar& last = *bars_.Last();
            if (SameTradingDay(last.tradingDay, r[0].tradingDay) &&
                last.number == BarNumber(r[0].time, ZQPeriodHour)) {
                MergeIntoNewest(last, r[0]);  // never older here
                i = 1;
            }
        }
        SetChanged(firstChanged, bars_.EndIndex());
        for (; i < n; ++i) bars_.Append(bar(r[i]));
        return;
    }

    const ZQKLineRecord& rn = r[n - 1];
    const std::int64_t firstTime = bars_.First()->time;
    const std::int64_t lastTime = bars_.Last()->time;
    if (firstTime <= r[0].time) {  // starts inside
        if (rn.time <= lastTime) return;
        while (r[i].time < lastTime) ++i;
        bars_.RemoveLast();
        SetChanged(firstChanged, bars_.EndIndex());
        for (; i < n; ++i) bars_.Append(bar(r[i]));
        return;
    }
    if (rn.time < firstTime) {  // older
        ZQKLineBar& first = *bars_.First();
        std::int32_t put = n;
        // The batch's newest record opens the first bar's hour; only an hour of
        // the same trading day is the same bar.
        if (SameTradingDay(first.tradingDay, rn.tradingDay) &&
            BarNumber(rn.time, ZQPeriodHour) == first.number) {
            first.open = rn.open;
            first.high = std::max(first.high, rn.high);
            first.low = std::min(first.low, rn.low);
            put = n - 1;
        }
        std::vector<ZQKLineBar> older;
        older.reserve(static_cast<std::size_t>(put));
        for (std::int32_t j = 0; j < put; ++j) older.push_back(bar(r[j]));
        bars_.Prepend(older);
        SetChanged(firstChanged, bars_.BeginIndex());
        return;
    }
    if (rn.time > lastTime) {  // covering: newer hours appended first, without merging
        for (std::int32_t j = 0; j < n; ++j)
            if (HourKey(r[j]) > HourKey(*bars_.Last())) bars_.Append(bar(r[j]));
    }
    bars_.Prepend(OlderThanFront(r, n, HourKey(*bars_.First()), HourKey, bar));
    SetChanged(firstChanged, bars_.BeginIndex());
}

void CZQKLineSeries::RenumberDays() {
    int previousYear = 0;
    for (std::int32_t p = 0; p < bars_.Count(); ++p) {
        ZQKLineBar& b = bars_.AtPosition(static_cast<std::size_t>(p));
        const int year = LocalYear(b.tradingDay);
        b.number = p > 0 && year == previousYear ? bars_.AtPosition(static_cast<std::size_t>(p - 1)).number + 1 : 0;
        previousYear = year;
    }
}

void CZQKLineSeries::AggregateDay(const ZQKLineRecord* r, std::int32_t n, std::int32_t* firstChanged) {
    // Ordinal within the local calendar year, counted from the bar before.
    auto append = [this](const ZQKLineRecord& rec) {
        const ZQKLineBar* previous = bars_.Last();
        const bool sameYear = previous && LocalYear(previous->tradingDay) == LocalYear(rec.tradingDay);
        bars_.Append(ZQKLineBar(rec, sameYear ? previous->number + 1 : 0));
    };
    const ZQKLineRecord& rn = r[n - 1];
    std::int32_t i = 0;
    if (bars_.Empty() || DayKey(*bars_.Last()) <= DayKey(r[0])) {
        if (!bars_.Empty() && DayKey(*bars_.Last()) == DayKey(r[0])) {
            MergeIntoNewest(*bars_.Last(), r[0]);
            i = 1;
        }
        SetChanged(firstChanged, bars_.EndIndex());
        for (; i < n; ++i) append(r[i]);
        return;
    }
    const std::int64_t kFirst = DayKey(*bars_.First());
    if (kFirst >= DayKey(rn)) {  // older
        ZQKLineBar& first = *bars_.First();
        std::int32_t put = n;
        if (SameTradingDay(first.tradingDay, rn.tradingDay)) {
            if (first.time <= rn.time) {
                first.close = rn.close;
                first.volume = rn.volume;
                first.secondCount = rn.secondCount;
            } else {
                first.open = rn.open;
            }
            first.high = std::max(first.high, rn.high);
            first.low = std::min(first.low, rn.low);
            first.time = std::max(first.time, rn.time);
            put = n - 1;
        }
        std::vector<ZQKLineBar> older;
        older.reserve(static_cast<std::size_t>(put));
        for (std::int32_t j = 0; j < put; ++j) older.push_back(ZQKLineBar(r[j], 0));
        bars_.Prepend(older);
        RenumberDays();
        SetChanged(firstChanged, bars_.BeginIndex());
        return;
    }
    if (DayKey(r[0]) <= kFirst && DayKey(*bars_.Last()) <= DayKey(rn)) {  // covering
        for (std::int32_t j = 0; j < n; ++j)
            if (DayKey(r[j]) > DayKey(*bars_.Last())) bars_.Append(ZQKLineBar(r[j], 0));
        bars_.Prepend(OlderThanFront(r, n, DayKey(*bars_.First()), DayKey,
                                     [](const ZQKLineRecord& rec) { return ZQKLineBar(rec, 0); }));
        RenumberDays();
        SetChanged(firstChanged, bars_.BeginIndex());
    }
}
