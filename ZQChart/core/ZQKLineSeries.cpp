/*
 * Moves bars in both directions between the host and one series. AddRecords screens a batch into
 * kept_ and hands the survivors to the aggregator picked by unit_; GetBar asks the host for more
 * when a lookup runs past the newest bar. Minute and hour series need InitSessions first, since
 * the calendar in sessions_ decides which of their records count. The same calendar supplies bar
 * numbers, week comparisons and period ranges.
 */
#include "ZQKLineSeries.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "ZQKLineFactory.h"
#include "ZQLocalTime.h"
#include "ZQPixel.h"


CZQKLineSeries::CZQKLineSeries(std::string instrumentId, std::int32_t unit)
    : unit_(unit), instrumentId_(std::move(instrumentId)) {}

bool CZQKLineSeries::IsValidRecord(const ZQKLineRecord& r) {
    return r.time >= kFirstValidTime && r.time <= kLastValidTime && r.tradingDay >= kFirstValidTime &&
           r.tradingDay <= kLastValidTime;
}

bool CZQKLineSeries::AddRecords(const ZQKLineRecord* records, std::int32_t count,
                                std::int32_t* firstChanged, std::int32_t dataUnit) {
    if (count <= 0) return true;
    if (!records) return false;
    const bool sessionFiltered = unit_ == ZQPeriodMinute || unit_ == ZQPeriodHour;
    kept_.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        const ZQKLineRecord& r = records[i];
        if (!IsValidRecord(r)) continue;
        if (sessionFiltered) {
            // Tested only once a valid record turns up, so a batch of nothing but out-of-range
            // records returns true even without a calendar.
            if (!sessions_.HasSessions()) {
                kept_.clear();
                return false;
            }
            if (!sessions_.IsInSession(r.time)) continue;
        }
        kept_.push_back(r);
    }
    // The week to year aggregators read r[0] and r[n - 1] unconditionally, so an empty batch must
    // not reach them.
    if (!kept_.empty()) {
        const ZQKLineRecord* r = kept_.data();
        const auto n = static_cast<std::int32_t>(kept_.size());
        switch (unit_) {
        case ZQPeriodMinute: AggregateMinute(r, n, firstChanged); break;
        case ZQPeriodDay: AggregateDay(r, n, firstChanged); break;
        case ZQPeriodWeek: AggregateWeek(r, n, firstChanged, dataUnit); break;
        case ZQPeriodMonth: AggregateMonth(r, n, firstChanged, dataUnit); break;
        case ZQPeriodQuarter: AggregateQuarter(r, n, firstChanged, dataUnit); break;
        case ZQPeriodYear: AggregateYear(r, n, firstChanged, dataUnit); break;
        case ZQPeriodHour: AggregateHour(r, n, firstChanged); break;
        default: break;  // unit 0 keeps no bars
        }
    }
    kept_.clear();
    return true;
}

ZQKLineBar* CZQKLineSeries::GetBar(std::int32_t index, CZQKLineFactory* factory,
                                   const ZQFactoryCallback* callback, std::int32_t periodCount) {
    if (ZQKLineBar* bar = bars_.At(index)) return bar;
    const std::int64_t position = std::int64_t{index} + bars_.Offset();
    const std::int64_t count = bars_.Count();
    if (!factory || !callback || count == 0 || position < count) return nullptr;
    const std::int64_t missing = position - count + 1;  // up to and including index
    // With offset 0, 500 bars and one period, index 500 gives missing 1 and want 200, and
    // requestedUpTo_ becomes 699. Lookups of 501 to 699 then return null without a request, and
    // 700 asks again if the bars have not arrived.
    const std::int32_t want = ZQPixel::Clamp(std::max(std::int64_t{200} * periodCount, missing));
    if (index <= requestedUpTo_) return nullptr;
    // Noted before the call, so a host that answers from inside it is not asked twice.
    requestedUpTo_ = ZQPixel::Clamp(std::int64_t{index} - 1 + want);
    // Quarter bars are built one per month, so the host is asked for months.
    const std::int32_t unit = unit_ == ZQPeriodQuarter ? ZQPeriodMonth : unit_;
    CZQHostCallScope::RequestBars(callback->requestKLineData, factory, instrumentId_.c_str(), unit,
                                  bars_.Last()->time, want, 0);
    return nullptr;
}

bool CZQKLineSeries::InitSessions(const char* sessions, const char* exchangeId) {
    if (!sessions || !exchangeId || *sessions == '\0') return false;
    const bool parsed = sessions_.ParseSessions(sessions, exchangeId);
    if (*exchangeId != '\0') exchangeId_ = exchangeId;
    return parsed;
}

bool CZQKLineSeries::PeriodRange(std::int64_t time, std::int64_t& start, std::int64_t& end,
                                 std::int32_t hourIndex) const {
    switch (unit_) {
    case ZQPeriodDay: return sessions_.GetDayRange(time, start, end);
    case ZQPeriodWeek: return sessions_.GetWeekRange(time, start, end);
    case ZQPeriodMonth:
    case ZQPeriodQuarter:
    case ZQPeriodYear: return sessions_.GetMonthRange(time, start, end);
    case ZQPeriodHour: return sessions_.GetHourRange(time, start, end, hourIndex);
    default: return false;
    }
}

std::int32_t CZQKLineSeries::BarNumber(std::int64_t time, std::int32_t unit) const {
    if ((unit != ZQPeriodMinute && unit != ZQPeriodHour) || time <= 0) return 0;
    const std::int64_t elapsed = sessions_.GetSessionSecondsBefore(time);
    // At 10:00 on a UTC+8 machine, with a first session from 09:00 to 10:15, 3600 seconds have
    // elapsed: minute 60 or hour 1.
    return static_cast<std::int32_t>(unit == ZQPeriodMinute ? elapsed / 60 : elapsed / 3600);
}

bool CZQKLineSeries::IsSameWeek(std::int64_t a, std::int64_t b) const {
    const std::int64_t ra = sessions_.GetWeekReferenceTime(a);
    const std::int64_t rb = sessions_.GetWeekReferenceTime(b);
    std::tm tm{};
    if (!ZQLocalTime::FromSeconds(ra, tm)) return false;
    const std::int64_t dayStart = CZQTradingSessions::DayStart(ra);
    // For a reference on Wednesday (3), lo lies two days back on Monday and hi five days ahead on
    // the next Monday. Only a's reference sets the window, so swapping the arguments can change
    // the answer when one falls on a Sunday.
    const std::int64_t lo = dayStart - (tm.tm_wday - 1) * std::int64_t{86400};
    const std::int64_t hi = dayStart + (8 - tm.tm_wday) * std::int64_t{86400};
    return lo <= rb && rb < hi;
}
