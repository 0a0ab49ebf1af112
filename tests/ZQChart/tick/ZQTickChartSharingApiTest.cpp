// Charts of one instrument share its trading day: every chart shows the
// store's records at their own minutes whichever chart fed them, a new day
// seen through one empties all of them, and a later chart with a text that
// does not read leaves the calendar to the others. A night session that runs
// past midnight, or from Friday into Monday, stays one trading day; day-count
// and length changes leave each point at its minute.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZQTickTestSupport.h"

using ZQChartTest::Bj;
using ZQChartTest::NewInstrument;
using namespace ZQTickTest;

namespace {

// Two days shown, so that minutes put in front of the first load are on the axis too.
void SetLengths(CZQTickChart* c) {
    ZQSetTickChartDayCount(c, 2);
    ZQSetTimeAxisLength(c, 1035);
    ZQSetPriceAxisLength(c, 300);
    ZQSetVolumeAxisLength(c, 100);
    ZQSetPositionAxisLength(c, 120);
}

// The chart shows minutes [from, to) of the day, minute `from` at index
// `firstIndex`, each point just as a chart made now on the same instrument shows it.
void ExpectShows(CZQTickChart* c, const std::string& id, const std::vector<ZQTickMarketData>& day, int from, int to,
                 std::int32_t firstIndex) {
    const std::vector<ZQTickDisplayPoint> points = Points(c);
    ASSERT_EQ(points.size(), static_cast<std::size_t>(to - from));
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].index, firstIndex + static_cast<std::int32_t>(i)) << i;
        EXPECT_EQ(points[i].time, day[from + i].time) << i;
        EXPECT_EQ(points[i].price, day[from + i].price) << i;
    }
    TickChart fresh = MakeChart(id);
    SetLengths(fresh.get());
    const std::vector<ZQTickDisplayPoint> expected = Points(fresh.get());
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) EXPECT_TRUE(SamePoint(points[i], expected[i])) << i;
}

struct Step {
    int chart;  // 0 or 1
    bool bulk;  // else one last record per minute
    int from, to;
};

struct ShareCase {
    std::string name;
    std::vector<Step> steps;
};

std::ostream& operator<<(std::ostream& os, const ShareCase& c) { return os << c.name; }

std::vector<ShareCase> ShareCases() {
    std::vector<ShareCase> cases = {
        {"BulkThroughOneLastThroughTheOther", {{0, true, 0, 60}, {1, false, 60, 80}, {0, false, 80, 90}}},
        {"OlderMinutesThroughTheOther", {{0, true, 30, 60}, {1, true, 0, 30}, {0, false, 60, 61}, {1, false, 61, 62}}},
        // More writes than the store keeps a note of while one chart looks away.
        {"ManyWritesWhileOneLooksAway", {{1, true, 0, 10}, {0, false, 10, 70}}},
    };
    ShareCase alternate{"AlternateLastRecords", {{0, true, 0, 10}}};
    for (int k = 10; k < 40; ++k) {
        alternate.steps.push_back({k % 2, false, k, k + 1});
        alternate.steps.push_back({1 - k % 2, false, k, k + 1});  // the same minute again through the other
    }
    cases.push_back(alternate);
    return cases;
}

class TickChartSharingTest : public ::testing::TestWithParam<ShareCase> {};

TEST_P(TickChartSharingTest, EveryChartShowsTheStoresRecordsAtTheirMinutes) {
    const std::string id = NewInstrument("share");
    TickChart charts[] = {MakeChart(id), MakeChart(id)};
    for (TickChart& c : charts) SetLengths(c.get());
    const std::vector<ZQTickMarketData> day = Day(kNight, 2026, 1, 8, 0, 345);
    int from = 345, to = 0;
    for (const Step& step : GetParam().steps) {
        CZQTickChart* c = charts[step.chart].get();
        if (step.bulk) {
            Feed(c, std::vector<ZQTickMarketData>(day.begin() + step.from, day.begin() + step.to));
        } else {
            for (int k = step.from; k < step.to; ++k) ZQUpdateMarketLastData(c, &day[k]);
        }
        from = std::min(from, step.from);
        to = std::max(to, step.to);
        const std::int32_t firstIndex = from - GetParam().steps[0].from;
        for (int which = 0; which < 2; ++which) {
            SCOPED_TRACE("after minutes " + std::to_string(step.from) + ".." + std::to_string(step.to) +
                         " through chart " + std::to_string(step.chart) + ", chart " + std::to_string(which));
            ExpectShows(charts[which].get(), id, day, from, to, firstIndex);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TickChartSharingTest, ::testing::ValuesIn(ShareCases()),
                         [](const ::testing::TestParamInfo<ShareCase>& i) { return i.param.name; });

TEST(TickChartSharingApiTest, ANewDaySeenThroughOneEmptiesAll) {
    const std::string id = NewInstrument("newday");
    TickChart a = MakeChart(id), b = MakeChart(id);
    SetLengths(a.get());
    SetLengths(b.get());
    const std::vector<ZQTickMarketData> thursday = Day(kNight, 2026, 1, 8, 0, 345);
    const std::vector<ZQTickMarketData> friday = Day(kNight, 2026, 1, 9, 0, 345);
    Feed(a.get(), std::vector<ZQTickMarketData>(thursday.begin(), thursday.begin() + 200));
    ExpectShows(b.get(), id, thursday, 0, 200, 0);

    Feed(a.get(), std::vector<ZQTickMarketData>(friday.begin(), friday.begin() + 20));
    ExpectShows(b.get(), id, friday, 0, 20, 0);
    ExpectShows(a.get(), id, friday, 0, 20, 0);

    // Monday's first record through b empties both (and is dropped); a bulk
    // load through a starts the day for both.
    const std::vector<ZQTickMarketData> monday = Day(kNight, 2026, 1, 12, 0, 345);
    ZQUpdateMarketLastData(b.get(), &monday[0]);
    EXPECT_EQ(ZQGetTimeAxisData(a.get(), 0), nullptr);
    EXPECT_EQ(ZQGetTimeAxisData(b.get(), 0), nullptr);
    Feed(a.get(), std::vector<ZQTickMarketData>(monday.begin(), monday.begin() + 5));
    ZQUpdateMarketLastData(b.get(), &monday[5]);
    ExpectShows(a.get(), id, monday, 0, 6, 0);
    ExpectShows(b.get(), id, monday, 0, 6, 0);
}

TEST(TickChartSharingApiTest, ALaterChartWithABadTextKeepsTheCalendar) {
    for (const char* bad : {"09:00-10:15,9-10", "garbage", ","}) {
        SCOPED_TRACE(bad);
        const std::string id = NewInstrument("calendar");
        TickChart a = MakeChart(id, kDayOnly);
        const std::vector<ZQTickMarketData> day = Day(kDayOnly, 2026, 1, 8, 0, 30);
        Feed(a.get(), std::vector<ZQTickMarketData>(day.begin(), day.begin() + 10));
        TickChart b = MakeChart(id, bad);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(ZQGetTimeBarCount(b.get()), -1);
        EXPECT_EQ(ZQGetTimeAxisData(b.get(), 0), nullptr);
        for (int k = 10; k < 30; ++k) ZQUpdateMarketLastData(b.get(), &day[k]);
        const std::vector<ZQTickDisplayPoint> points = Points(a.get());
        ASSERT_EQ(points.size(), 30u);
        for (int k = 0; k < 30; ++k) EXPECT_EQ(points[k].time, day[k].time) << k;
    }
}

TEST(TickChartSharingApiTest, NightSessionsKeepTheirTradingDayAcrossMidnightAndTheWeekend) {
    const struct {
        const char* sessions;
        int day;          // of January 2026
        int bulk, total;  // minutes loaded at once, then one at a time up to total
        int nextDay;      // the trading day whose first record starts a new one
    } cases[] = {
        {kPastMidnight, 8, 178, 260, 9},    // Wednesday 21:00 past Thursday 00:00
        {kPastMidnight, 12, 170, 405, 13},  // Friday 21:00 past Saturday 00:00, then Monday morning
        {kNight, 12, 100, 345, 13},         // Friday evening, then Monday morning
        {kNight, 8, 0, 345, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sessions) + " day " + std::to_string(c.day));
        const std::string id = NewInstrument("night");
        TickChart chart = MakeChart(id, c.sessions);
        const std::vector<ZQTickMarketData> day = Day(c.sessions, 2026, 1, c.day, 0, c.total + 1);
        Feed(chart.get(), std::vector<ZQTickMarketData>(day.begin(), day.begin() + std::max(c.bulk, 1)));
        for (int k = std::max(c.bulk, 1); k <= c.total; ++k) ZQUpdateMarketLastData(chart.get(), &day[k]);
        ZQSetTimeAxisLength(chart.get(), 3 * c.total);
        const std::vector<ZQTickDisplayPoint> points = Points(chart.get());
        ASSERT_EQ(points.size(), static_cast<std::size_t>(c.total + 1));
        for (int k = 0; k <= c.total; ++k) EXPECT_EQ(points[k].time, day[k].time) << k;

        const std::vector<ZQTickMarketData> next = Day(c.sessions, 2026, 1, c.nextDay, 0, 1);
        ZQUpdateMarketLastData(chart.get(), &next[0]);
        EXPECT_EQ(ZQGetTimeAxisData(chart.get(), 0), nullptr);
    }
}

TEST(TickChartSharingApiTest, DayCountAndLengthChangesLeaveEachPointAtItsMinute) {
    const struct {
        bool days;
        std::int32_t value;
    } changes[] = {{true, 2}, {false, 2070}, {true, 3}, {true, 5}, {false, 700}, {true, 1}, {true, 2}, {true, 1}};
    TickChart chart = MakeChart(NewInstrument("place"), kNight);
    ZQSetTimeAxisLength(chart.get(), 1035);
    const std::vector<ZQTickMarketData> day = Day(kNight, 2026, 1, 8, 0, 346);
    Feed(chart.get(), day);  // the whole day, its close included
    std::int32_t days = 1, length = 1035;
    for (const auto& change : changes) {
        SCOPED_TRACE((change.days ? "days " : "length ") + std::to_string(change.value));
        if (change.days) {
            ZQSetTickChartDayCount(chart.get(), change.value);
            days = change.value;
        } else {
            ZQSetTimeAxisLength(chart.get(), change.value);
            length = change.value;
        }
        ASSERT_EQ(ZQGetTimeBarCount(chart.get()), days * 345);
        const float ppm = static_cast<float>(length) / static_cast<float>(days * 345);
        const std::vector<ZQTickDisplayPoint> points = Points(chart.get());
        ASSERT_EQ(points.size(), day.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const ZQTickDisplayPoint& p = points[i];
            EXPECT_EQ(p.index, static_cast<std::int32_t>(i));
            EXPECT_EQ(ZQGetTimeAxisValueByPixel(chart.get(), p.x + ppm / 2), (days - 1) * 345 + p.index) << i;
            EXPECT_EQ(p.yPrice, ZQGetPriceAxisPixelByValue(chart.get(), p.price)) << i;
        }
        // Today ends at the axis's end.
        EXPECT_FLOAT_EQ(points.back().x, static_cast<float>(length));
    }
}

}  // namespace
