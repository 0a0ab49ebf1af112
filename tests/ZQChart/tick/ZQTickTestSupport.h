// Shared pieces of the tick chart tests: minute records, the session texts and
// their minutes at UTC+8, and a fixture that runs one test's body under UTC.
// Public header only: the tests of the shared library use it too.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ZQChart.h"
#include "ZQChartTestSupport.h"

namespace ZQTickTest {

constexpr const char* kDayOnly = "09:00-10:15,10:30-11:30,13:30-15:00";             // 225 minutes
constexpr const char* kNight = "21:00-23:00,09:00-10:15,10:30-11:30,13:30-15:00";  // 345 minutes
constexpr const char* kPastMidnight = "21:00-02:30,09:00-10:15";                    // 405 minutes

inline ZQTickMarketData Tick(std::int64_t time, double price, double averagePrice = 0.0, std::int32_t volume = 0,
                             std::int32_t openInterest = 0) {
    ZQTickMarketData r{};
    r.time = time;
    r.price = price;
    r.averagePrice = averagePrice;
    r.volume = volume;
    r.openInterest = openInterest;
    return r;
}

struct Session {
    int hour, minute, length;
    bool evening;  // opens on the evening before the trading day (Friday for a Monday)
};

inline std::vector<Session> SessionsOf(const char* text) {
    if (std::strcmp(text, kNight) == 0) return {{21, 0, 120, true}, {9, 0, 75, false}, {10, 30, 60, false}, {13, 30, 90, false}};
    if (std::strcmp(text, kPastMidnight) == 0) return {{21, 0, 330, true}, {9, 0, 75, false}};
    return {{9, 0, 75, false}, {10, 30, 60, false}, {13, 30, 90, false}};
}

// Time of session minute k (0 = the first session's opening) of the trading
// day y-m-d at UTC+8; k at the day's minute count is the last close.
inline std::int64_t SessionMinute(const char* text, int y, int m, int d, int k) {
    const std::int64_t day = ZQChartTest::Bj(y, m, d);
    const int weekday = static_cast<int>(((day + 28800) / 86400 + 4) % 7);  // 0 = Sunday
    const std::int64_t evening = day - (weekday == 1 ? 3 : 1) * 86400;
    const std::vector<Session> sessions = SessionsOf(text);
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const Session& s = sessions[i];
        if (k < s.length || i + 1 == sessions.size())
            return (s.evening ? evening : day) + s.hour * 3600 + s.minute * 60 + std::int64_t{k} * 60;
        k -= s.length;
    }
    return 0;
}

// Minutes [from, to) of a trading day with prices, average prices, volumes and
// open interests that differ from minute to minute.
inline std::vector<ZQTickMarketData> Day(const char* text, int y, int m, int d, int from, int to) {
    std::vector<ZQTickMarketData> records;
    for (int k = from; k < to; ++k)
        records.push_back(Tick(SessionMinute(text, y, m, d, k), 3000 + (k * 7) % 23, 3005 + (k * 3) % 5,
                               10 + (k * 13) % 40, 50000 + k * 3));
    return records;
}

inline void SetZone(const char* tz) {
#if defined(_WIN32)
    _putenv_s("TZ", tz);
    _tzset();
#else
    setenv("TZ", tz, 1);
    tzset();
#endif
}

// The body runs with the machine's zone at UTC; the pinned UTC+8 comes back after.
class UtcZoneTest : public ::testing::Test {
protected:
    void SetUp() override { SetZone("UTC0"); }
    void TearDown() override { SetZone("CST-8"); }
};

// ---- through the exports ------------------------------------------------------------------

struct ChartDeleter {
    void operator()(CZQTickChart* c) const { ZQDestoryTickChart(c); }
};
using TickChart = std::unique_ptr<CZQTickChart, ChartDeleter>;

// Price axis even, volume and open interest in round steps.
inline TickChart MakeChart(const std::string& id, const char* sessions = kNight, double priceMargin = 10.0,
                           std::int32_t priceMode = 0, std::int32_t volumeMode = 1, std::int32_t positionMode = 1) {
    return TickChart(ZQCreateTickChart(id.c_str(), sessions, "text8", priceMargin, priceMode, volumeMode, positionMode));
}

inline void Feed(CZQTickChart* c, const std::vector<ZQTickMarketData>& records) {
    ZQUpdateMarketData(c, records.data(), static_cast<std::int32_t>(records.size()));
}

inline std::vector<ZQTickDisplayPoint> Points(CZQTickChart* c) {
    std::vector<ZQTickDisplayPoint> points;
    while (const ZQTickDisplayPoint* p = ZQGetTimeAxisData(c, static_cast<std::int32_t>(points.size())))
        points.push_back(*p);
    return points;
}

using TickGetter = const ZQTickAxisTick* (*)(CZQTickChart*, std::int32_t);

inline std::vector<ZQTickAxisTick> Ticks(TickGetter get, CZQTickChart* c) {
    std::vector<ZQTickAxisTick> ticks;
    while (const ZQTickAxisTick* t = get(c, static_cast<std::int32_t>(ticks.size()))) ticks.push_back(*t);
    return ticks;
}

// The significant fields of two points.
inline bool SamePoint(const ZQTickDisplayPoint& a, const ZQTickDisplayPoint& b) {
    return a.time == b.time && a.price == b.price && a.volume == b.volume && a.averagePrice == b.averagePrice &&
           a.openInterest == b.openInterest && a.index == b.index && a.x == b.x &&
           a.yAveragePrice == b.yAveragePrice && a.yPrice == b.yPrice && a.yVolume == b.yVolume &&
           a.yOpenInterest == b.yOpenInterest;
}

}  // namespace ZQTickTest
