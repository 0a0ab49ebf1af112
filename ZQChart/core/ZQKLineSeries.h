// The bar series of one instrument and period unit, shared by every factory of
// that pair through the series store. It filters the host's records, merges them
// into bars with the aggregator of its unit, and asks the host for newer bars
// when a lookup reaches past its newest one. Single-threaded, no locks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZQChart.h"
#include "ZQKLineBar.h"
#include "ZQLocalTime.h"
#include "ZQTradingSessions.h"

class CZQKLineSeries {
public:
    // Records outside [kFirstValidTime, kLastValidTime] (1980..2050 at UTC+8),
    // in time or trading day, are dropped.
    static constexpr std::int64_t kFirstValidTime = 315504000;
    static constexpr std::int64_t kLastValidTime = 2524579200;

    CZQKLineSeries(std::string instrumentId, std::int32_t unit);

    // Merges a batch (oldest first) into the bars. Minute and hour series keep
    // only records inside a session and refuse the batch (false, no change)
    // while their calendar has no sessions. *firstChanged receives the index of
    // the first changed bar where the aggregation names one, else is left alone.
    // dataUnit is the unit the host gave the batch in.
    bool AddRecords(const ZQKLineRecord* records, std::int32_t count, std::int32_t* firstChanged,
                    std::int32_t dataUnit);

    // The bar at index, or null. An index at or past the end index of a
    // non-empty series asks the host, through callback, for at least
    // 200 x periodCount bars newer than the newest bar, once per index range.
    ZQKLineBar* GetBar(std::int32_t index, CZQKLineFactory* factory = nullptr,
                       const ZQFactoryCallback* callback = nullptr, std::int32_t periodCount = 1);

    // Reads the host's session text into the calendar. Null texts are refused;
    // an empty session text leaves the calendar alone, since the series is
    // shared with factories that did get sessions. A non-empty exchange id is kept.
    bool InitSessions(const char* sessions, const char* exchangeId);

    // Inclusive bounds of the period of the series' unit that holds time: for
    // units 2 to 6 time is a bar's trading day, for unit 7 its bar time and
    // hourIndex its hour number. False for the minute and other units.
    bool PeriodRange(std::int64_t time, std::int64_t& start, std::int64_t& end,
                     std::int32_t hourIndex) const;
    // Minute (unit 1) or hour (unit 7) of session time before time in its
    // trading day; 0 for other units.
    std::int32_t BarNumber(std::int64_t time, std::int32_t unit) const;
    // Both moments on the same calendar day at UTC+8.
    static bool SameTradingDay(std::int64_t a, std::int64_t b) {
        return ZQLocalTime::Utc8Day(a) == ZQLocalTime::Utc8Day(b);
    }
    // b lies in the trading week of a: Monday 00:00 to the next Monday 00:00 at
    // UTC+8 of a's reference date (a Sunday selects the following week).
    bool IsSameWeek(std::int64_t a, std::int64_t b) const;
    static bool IsValidRecord(const ZQKLineRecord& r);

    ZQKLineBar* FirstBar() { return bars_.First(); }
    ZQKLineBar* LastBar() { return bars_.Last(); }
    void RemoveFirstBar() { bars_.RemoveFirst(); }
    // Bars and base only: the calendar, ids and the highest requested index stay.
    void Clear() { bars_.Clear(); }

    std::int32_t Unit() const { return unit_; }
    const std::string& InstrumentId() const { return instrumentId_; }
    const std::string& ExchangeId() const { return exchangeId_; }
    std::int32_t Base() const { return bars_.Offset(); }
    std::int32_t Count() const { return bars_.Count(); }
    std::int32_t BeginIndex() const { return bars_.BeginIndex(); }
    std::int32_t EndIndex() const { return bars_.EndIndex(); }
    std::int32_t RequestedUpTo() const { return requestedUpTo_; }
    const ZQKLineRecord& LastRecord() const { return lastRecord_; }
    const CZQTradingSessions& Sessions() const { return sessions_; }
    CZQTradingSessions& Sessions() { return sessions_; }
    CZQKLineBarList& Bars() { return bars_; }

private:
    struct PeriodRule;

    void AggregateMinute(const ZQKLineRecord* r, std::int32_t n, std::int32_t* firstChanged);
    void AggregateHour(const ZQKLineRecord* r, std::int32_t n, std::int32_t* firstChanged);
    void AggregateDay(const ZQKLineRecord* r, std::int32_t n, std::int32_t* firstChanged);
    void AggregateWeek(const ZQKLineRecord* r, std::int32_t n, std::int32_t* firstChanged,
                       std::int32_t dataUnit);
    void AggregateMonth(const ZQKLineRecord* r, std::int32_t n, std::int32_t* firstChanged,
                        std::int32_t dataUnit);
    void AggregateQuarter(const ZQKLineRecord* r, std::int32_t n, std::int32_t* firstChanged,
                          std::int32_t dataUnit);
    void AggregateYear(const ZQKLineRecord* r, std::int32_t n, std::int32_t* firstChanged,
                       std::int32_t dataUnit);
    void AggregatePeriod(const PeriodRule& rule, const ZQKLineRecord* r, std::int32_t n,
                         std::int32_t* firstChanged, std::int32_t dataUnit);

    // Minute and hour batches that would leave a whole session unit missing next
    // to the bars on the same trading day.
    bool LeavesGap(const ZQKLineRecord* r, std::int32_t n, std::int32_t unit) const;
    ZQKLineBar NumberedBar(const ZQKLineRecord& r, std::int32_t unit) const {
        return ZQKLineBar(r, BarNumber(r.time, unit));
    }
    bool SamePeriod(const PeriodRule& rule, std::int64_t a, std::int64_t b) const;
    std::int32_t NumberAfter(const PeriodRule& rule, const ZQKLineBar* previous,
                             const ZQKLineRecord& r) const;
    void RenumberDays();
    void AdvanceLiveVolume(const PeriodRule& rule, ZQKLineBar& last, const ZQKLineRecord& r);

    std::int32_t unit_;
    std::string instrumentId_;
    std::string exchangeId_;
    CZQKLineBarList bars_;
    std::int32_t requestedUpTo_ = 0;
    ZQKLineRecord lastRecord_{};
    CZQTradingSessions sessions_;
    std::vector<ZQKLineRecord> kept_;  // scratch of AddRecords, reused to spare allocations
};
