// The exchanges' clock for the example hosts: wall-clock times at UTC+8 (the
// chart library keys days, hours and minutes on it), and the machine's zone
// pinned there, since the library reads weekdays and months in local time.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

namespace ZQExample {

// Days since 1970-01-01 of a proleptic Gregorian date.
inline std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Seconds since 1970 of a wall-clock time at UTC+8.
inline std::int64_t Beijing(int y, int m, int d, int hh = 0, int mm = 0) {
    return DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) * 86400 + hh * 3600 + mm * 60 - 28800;
}

// t at UTC+8 through a strftime pattern.
inline std::string Format(std::int64_t t, const char* pattern) {
    const std::time_t shifted = static_cast<std::time_t>(t + 28800);
    std::tm tm{};
#if defined(_WIN32)
    gmtime_s(&tm, &shifted);
#else
    gmtime_r(&shifted, &tm);
#endif
    char text[64];
    std::strftime(text, sizeof text, pattern, &tm);
    return text;
}

// A Shanghai terminal.
inline void PinZone() {
#if defined(_WIN32)
    _putenv_s("TZ", "CST-8");
    _tzset();
#else
    setenv("TZ", "CST-8", 1);
    tzset();
#endif
}

}  // namespace ZQExample
