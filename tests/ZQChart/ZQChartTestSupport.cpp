/*
 * Sets the program's time zone before the tests run and builds their input: timestamps, bar
 * records and instrument ids. Timestamps come from day arithmetic alone, so they do not depend on
 * that zone. The id counter is shared by all callers in the program.
 */
#include "ZQChartTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace ZQChartTest {

namespace {

// Chart tests run at UTC+8 without daylight saving; the rules that depend on
// daylight saving follow the exchange id, not this zone.
class PinnedZone : public ::testing::Environment {
public:
    void SetUp() override {
#if defined(_WIN32)
        _putenv_s("TZ", "CST-8");
        _tzset();
#else
        setenv("TZ", "CST-8", 1);
        tzset();
#endif
    }
};

// GoogleTest takes ownership of the environment and deletes it.
const ::testing::Environment* const pinnedZone = ::testing::AddGlobalTestEnvironment(new PinnedZone);

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years start in March here, so January and February count with the year before and the leap
    // day falls at a year's end.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::int64_t Bj(int year, int month, int day, int hour, int minute, int second) {
    // 1970-01-01 08:00 gives 0 * 86400 + 28800 - 28800 = 0.
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
           hour * 3600 + minute * 60 + second - 28800;
}

ZQKLineRecord Rec(std::int64_t time, std::int64_t tradingDay, double open, double high, double low,
                  double close, std::int32_t volume) {
    ZQKLineRecord r{};
    r.open = open;
    r.high = high;
    r.low = low;
    r.close = close;
    r.volume = volume;
    r.time = time;
    r.tradingDay = tradingDay;
    return r;
}

std::string NewInstrument(const char* tag) {
    static int next = 0;
    return std::string(tag) + "#" + std::to_string(++next);
}

}  // namespace ZQChartTest
