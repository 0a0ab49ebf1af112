// Week, month, quarter and year aggregation of CZQKLineSeries: one algorithm
// over periods of the bars' trading days, differing per unit in the period test,
// the bar numbers and a few conditions (PeriodRule). A single record of a smaller
// unit is a live update whose volume is the running total of its trading day.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "ZQKLineSeries.h"
#include "ZQLocalTime.h"
#include "ZQPixel.h"
#include "ZQSeriesStore.h"

struct CZQKLineSeries::PeriodRule {
    std::int32_t unit;
    bool singleBarReset;  // history covering a lone live bar replaces it
    bool continuation;    // several records in the last bar's period continue it
    std::int32_t wholeUnits[2];
    std::int32_t wholeUnitCount;  // a single record in one of these units replaces the last bar
    bool strictDayBar;            // day bar accepted only when less than an hour away
};

namespace {

void SetChanged(std::int32_t* firstChanged, std::int32_t index) {
    if (firstChanged) *firstChanged = index;
}

}  // namespace

bool CZQKLineSeries::SamePeriod(const PeriodRule& rule, std::int64_t a, std::int64_t b) const {
    if (rule.unit == ZQPeriodWeek) return IsSameWeek(a, b);
    int ya = 0, ma = 0, yb = 0, mb = 0;
    if (!ZQLocalTime::YearMonth(a, ya, ma) || !ZQLocalTime::YearMonth(b, yb, mb)) return false;
    return ya == yb && (rule.unit == ZQPeriodYear || ma == mb);
}

std::int32_t CZQKLineSeries::NumberAfter(const PeriodRule& rule, const ZQKLineBar* previous,
                                         const ZQKLineRecord& r) const {
    switch (rule.unit) {
    case ZQPeriodMonth: return previous ? previous->number + 1 : 0;
    case ZQPeriodQuarter: {
        int year = 0, month = 0;
        return ZQLocalTime::YearMonth(r.tradingDay, year, month) ? month / 3 : 0;
    }
    default:  // week and year: ordinal within the same period as the bar before
        return previous && SamePeriod(rule, previous->tradingDay, r.tradingDay) ? previous->number + 1 : 0;
    }
}

void CZQKLineSeries::AggregateWeek(const ZQKLineRecord* r, std::int32_t n, std::int32_t* firstChanged,
                                   std::int32_t dataUnit) {
    static const PeriodRule rule{ZQPeriodWeek, true, true, {ZQPeriodWeek, ZQPeriodWeek}, 1, false};
    AggregatePeriod(rule, r, n, firstChanged, dataUnit);
}

void CZQKLineSeries::AggregateMonth(const ZQKLineRecord* r, std::int32_t n, std::int32_t* firstChanged,
                                    std::int32_t dataUnit) {
    static const PeriodRule rule{ZQPeriodMonth, true, true, {ZQPeriodMonth, ZQPeriodMonth}, 1, false};
    AggregatePeriod(rule, r, n, firstChanged, dataUnit);
}

void CZQKLineSeries::AggregateQuarter(const ZQKLineRecord* r, std::int32_t n, std::int32_t* firstChanged,
                                      std::int32_t dataUnit) {
    // One bar per month, numbered with its quarter; a quarter factory feeds months.
    static const PeriodRule rule{ZQPeriodQuarter, false, true, {ZQPeriodMonth, ZQPeriodQuarter}, 2, false};
    AggregatePeriod(rule, r, n, firstChanged, dataUnit);
}

void CZQKLineSeries::AggregateYear(const ZQKLineRecord* r, std::int32_t n, std::int32_t* firstChanged,
                                   std::int32_t dataUnit) {
    static const PeriodRule rule{ZQPeriodYear, false, false, {0, 0}, 0, true};
    AggregatePeriod(rule, r, n, firstChanged, dataUnit);
}

void CZQKLineSeries::AggregatePeriod(const PeriodRule& rule, const ZQKLineRecord* r, std::int32_t n,
                                     std::int32_t* firstChanged, std::int32_t dataUnit) {
    const ZQKLineRecord& r0 = r[0];
    const ZQKLineRecord& rn = r[n - 1];
    const bool wholeRecord = std::find(rule.wholeUnits, rule.wholeUnits + rule.wholeUnitCount, dataUnit) !=
                             rule.wholeUnits + rule.wholeUnitCount;
    auto appendFrom = [&](std::int32_t from) {
        for (std::int32_t j = from; j < n; ++j) bars_.Append(ZQKLineBar(r[j], NumberAfter(rule, bars_.Last(), r[j])));
    };

    if (rule.singleBarReset && n > 1 && bars_.Count() == 1) {
        const std::int64_t t = bars_.Last()->time;
        if (r0.time <= t && t <= rn.time) bars_.Clear();  // history covering a bar built live
    }

    if (bars_.Empty() || (!SamePeriod(rule, bars_.Last()->tradingDay, r0.tradingDay) &&
                          (rule.unit == ZQPeriodYear ? r0.time > bars_.Last()->time
                                                     : r0.tradingDay > bars_.Last()->tradingDay))) {
        SetChanged(firstChanged, bars_.EndIndex());
        appendFrom(0);
        // A live record that opens a period is where that period's volume counts from.
        if (n == 1 && !wholeRecord) lastRecord_ = r0;
        return;
    }

    ZQKLineBar& first = *bars_.First();
    bool frontMerge = SamePeriod(rule, first.tradingDay, rn.tradingDay);
    if (rule.unit == ZQPeriodYear) frontMerge = frontMerge && rn.time <= first.time && dataUnit == ZQPeriodYear;
    if (frontMerge) {
        const bool later = first.time <= rn.time;
        if (!later) first.open = rn.open;
        if (later) first.close = rn.close;
        first.high = std::max(first.high, rn.high);
        first.low = std::min(first.low, rn.low);
        first.time = std::max(first.time, rn.time);
        std::vector<ZQKLineBar> older;
        older.reserve(static_cast<std::size_t>(n - 1));
        for (std::int32_t j = 0; j + 1 < n; ++j) older.push_back(ZQKLineBar(r[j], 0));
        bars_.Prepend(older);
        if (rule.unit == ZQPeriodMonth) {
            for (std::int32_t p = 0; p < bars_.Count(); ++p) bars_.AtPosition(static_cast<std::size_t>(p)).number = p;
        } else {
            for (std::int32_t p = 0; p < n && p < bars_.Count(); ++p) {
                ZQKLineBar& b = bars_.AtPosition(static_cast<std::size_t>(p));
                b.number = NumberAfter(rule, p > 0 ? &bars_.AtPosition(static_cast<std::size_t>(p - 1)) : nullptr, b);
            }
        }
        SetChanged(firstChanged, bars_.BeginIndex());
        return;
    }

    ZQKLineBar& last = *bars_.Last();
    if (!SamePeriod(rule, last.tradingDay, r0.tradingDay)) return;  // older than the last period
    if (n > 1) {
        if (!rule.continuation) return;
        SetChanged(firstChanged, bars_.EndIndex() - 1);
        last.Record() = r0;
        appendFrom(1);
        return;
    }

    if (r0.time < last.time) return;
    last.close = r0.close;
    last.time = r0.time;
    last.tradingDay = r0.tradingDay;
    last.secondCount = r0.secondCount;
    last.high = std::max(last.high, r0.high);
    last.low = std::min(last.low, r0.low);
    if (wholeRecord) {
        last.Record() = r0;
        return;
    }
    AdvanceLiveVolume(rule, last, r0);
}

void CZQKLineSeries::AdvanceLiveVolume(const PeriodRule& rule, ZQKLineBar& last, const ZQKLineRecord& r) {
    bool known = false;
    std::int64_t delta = 0;
    if (lastRecord_.volume != 0) {
        known = true;
        // The running total starts anew with each trading day.
        delta = SameTradingDay(lastRecord_.tradingDay, r.tradingDay) ? std::int64_t{r.volume} - lastRecord_.volume
                                                                     : std::int64_t{r.volume};
    } else if (const ZQKLineBar* day = GetSeriesStore()->FindOrCreate(instrumentId_, ZQPeriodDay)->LastBar()) {
        // The day bar, when close in time, holds what the period already counted.
        const std::int64_t apart = std::llabs(last.time - day->time);
        if (rule.strictDayBar ? apart < 3600 : apart <= 3600) {
            known = true;
            delta = std::int64_t{r.volume} - day->volume;
        }
    }
    if (known && delta > 0) last.volume = ZQPixel::Clamp(last.volume + delta);
    lastRecord_ = r;
}
