// The chart library's only bridge to the machine's time zone. Weekdays, months,
// years and local midnights go through here; day, hour and minute keys use the
// fixed UTC+8 offset below instead and never call it.
#pragma once

#include <cstdint>
#include <ctime>

namespace ZQLocalTime {

// The exchanges' own clock (UTC+8, no daylight saving): day, hour and minute
// keys of bars are taken on it whatever the machine's zone.
constexpr std::int64_t kUtc8Offset = 28800;

// Seconds since 1970 moved onto the UTC+8 clock; divided by 86400, 3600 or 60
// (toward zero) it gives the day, hour or minute key.
constexpr std::int64_t Utc8(std::int64_t t) { return t + kUtc8Offset; }
constexpr std::int64_t Utc8Day(std::int64_t t) { return Utc8(t) / 86400; }

// Broken-down local time of t (tm_year since 1900, tm_mon 0-11, tm_wday 0 = Sunday).
// False when the platform cannot represent t.
bool FromSeconds(std::int64_t t, std::tm& out);

// Inverse: the instant of a local wall-clock time. Out-of-range fields are
// normalised (31 February becomes early March); the daylight-saving flag is
// recomputed for the date named. False when the platform rejects it.
bool ToSeconds(const std::tm& local, std::int64_t& out);

// Seconds since local midnight (hour x 3600 + minute x 60 + second).
inline bool SecondsOfDay(std::int64_t t, std::int64_t& out) {
    std::tm tm{};
    if (!FromSeconds(t, tm)) return false;
    out = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    return true;
}

// Local year (since 1900) and month (0-11) of t.
inline bool YearMonth(std::int64_t t, int& year, int& month) {
    std::tm tm{};
    if (!FromSeconds(t, tm)) return false;
    year = tm.tm_year;
    month = tm.tm_mon;
    return true;
}

// Local midnight of t's date.
inline bool Midnight(std::int64_t t, std::int64_t& out) {
    std::tm tm{};
    if (!FromSeconds(t, tm)) return false;
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    return ToSeconds(tm, out);
}

}  // namespace ZQLocalTime
