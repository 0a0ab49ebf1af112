// Trading-session calendar of one instrument: the host's trading-hours text
// ("21:00-23:00,09:00-10:15,...") read into sessions of a trading day, with the
// one-hour daylight-saving moves of the US and European exchange sets, and the
// in-session test, session hours and bar period ranges built on them.
//
// Session times are seconds from midnight of the trading day's calendar date at
// UTC+8; a negative time lies on the evening before, so the list ascends. The
// text describes the hours in force when it was parsed: on a day whose
// daylight-saving state differs, the exchange's sessions move by one hour.
// A plain value: no I/O, no locks, single-threaded like the rest of the library.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ZQLocalTime.h"

struct ZQTradingSession {
    std::int64_t start;  // opening, inclusive
    std::int64_t end;    // closing, exclusive
};

class CZQTradingSessions {
public:
    CZQTradingSessions() = default;

    // Replaces the exchange id and the sessions. Null texts are refused and
    // change nothing. An empty text (or one starting with ",") gives no
    // sessions and true; reading stops at an empty part. A part that does not
    // read as "%d:%d-%d:%d" returns false at once, leaving the parts read before
    // it (without the evening move) and the earlier hour segments, night flag and
    // daylight-saving state at parsing.
    bool ParseSessions(const char* sessions, const char* exchangeId);

    // The sessions of t's day, moved by the daylight-saving offset of t.
    std::vector<ZQTradingSession> GetSessionsOfDay(std::int64_t t) const;
    // 0 when summer time is in force at t for the calendar's exchange, else 1.
    std::int32_t GetDaylightSavingState(std::int64_t t) const;
    // What GetSessionsOfDay adds to every session of t's day: -3600, 0 or +3600.
    std::int64_t GetDaylightSavingOffset(std::int64_t t) const;

    bool IsInSession(std::int64_t t) const;
    // Session seconds of t's trading day before t (local time of day); a time
    // after the day's last close counts toward the next trading day. 0 without
    // sessions. Minute and hour numbers of bars and tick indexes derive from it.
    std::int64_t GetSessionSecondsBefore(std::int64_t t) const;
    // Whole session hours before t in its trading day.
    std::int32_t GetHourIndex(std::int64_t t) const;

    void BuildHourSegments();

    // Inclusive bounds of the bar period that holds t. hourIndex -1 takes the
    // hour of t. False without sessions, without such an hour, or when a local
    // conversion fails; the outputs then mean nothing.
    bool GetHourRange(std::int64_t t, std::int64_t& start, std::int64_t& end,
                      std::int32_t hourIndex = -1) const;
    bool GetDayRange(std::int64_t t, std::int64_t& start, std::int64_t& end) const;
    bool GetWeekRange(std::int64_t t, std::int64_t& start, std::int64_t& end) const;
    bool GetMonthRange(std::int64_t t, std::int64_t& start, std::int64_t& end) const;

    // t moved to the date whose week t's trading belongs to: sessions opening
    // before noon of the previous day make Monday's trading part of the week before.
    std::int64_t GetWeekReferenceTime(std::int64_t t) const;

    static bool IsUsExchange(const char* id);
    static bool IsEuropeanExchange(const char* id);
    // Days of t's local month; 0 when t cannot be converted.
    static std::int32_t GetDaysInMonth(std::int64_t t);
    static bool IsLeapYear(std::int64_t year);

    // UTC+8 midnight that begins t's calendar day.
    static std::int64_t DayStart(std::int64_t t) { return t - ZQLocalTime::Utc8(t) % 86400; }

    const std::vector<ZQTradingSession>& Sessions() const { return sessions_; }
    bool HasSessions() const { return !sessions_.empty(); }
    bool IsNightSession() const { return nightSession_; }
    const std::string& ExchangeId() const { return exchangeId_; }
    std::int32_t ParseDaylightSavingState() const { return parseDstState_; }
    // Segment k covers the k-th 3600 s of session time, spanning any break inside it.
    const std::map<std::int32_t, ZQTradingSession>& HourSegments() const { return hourSegments_; }

private:
    enum class DstRule { None, Us, European };

    // s (seconds from midnight) lies in a session that opens the evening before.
    bool StartsInNightSession(std::int64_t s) const;

    std::vector<ZQTradingSession> sessions_;
    std::int32_t parseDstState_ = 1;
    std::string exchangeId_;
    std::map<std::int32_t, ZQTradingSession> hourSegments_;
    bool nightSession_ = false;
    DstRule dstRule_ = DstRule::None;  // follows exchangeId_
};
