// Shared pieces of the chart tests: the pinned time zone (UTC+8 without daylight
// saving, set for the whole program), wall-clock times at UTC+8 computed without
// the C library, bar records and instrument ids of their own. Only the public
// header: the tests of the shared library use it too.
#pragma once

#include <cstdint>
#include <string>

#include "ZQChart.h"

namespace ZQChartTest {

// Seconds since 1970 of a wall-clock time at UTC+8.
std::int64_t Bj(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

ZQKLineRecord Rec(std::int64_t time, std::int64_t tradingDay, double open, double high, double low,
                  double close, std::int32_t volume = 0);
// A minute record whose price fields are all price.
inline ZQKLineRecord Tick(std::int64_t time, std::int64_t tradingDay, double price, std::int32_t volume = 0) {
    return Rec(time, tradingDay, price, price, price, price, volume);
}

// An instrument id no other test of the program uses; the series store lives
// as long as the process.
std::string NewInstrument(const char* tag);

}  // namespace ZQChartTest
