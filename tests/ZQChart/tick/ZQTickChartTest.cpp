// The tick chart from the inside: the time axis's pixels per minute, points
// that stay in place through day-count and length changes (today the last
// day), y values of every point recomputed, no points without minutes, the data
// source mirroring the shared store index for index, and the fields the
// constructor cuts to size.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZQTickChart.h"
#include "ZQTickTestSupport.h"

using ZQTickTest::Day;
using ZQTickTest::kDayOnly;
using ZQTickTest::kNight;

namespace {

struct ChartDeleter {
    void operator()(CZQTickChart* c) const { delete c; }
};
using Chart = std::unique_ptr<CZQTickChart, ChartDeleter>;

// The default argument is evaluated on each call, so a chart made without an id gets its own
// instrument and store. Pass one id twice to make two charts share a store.
Chart Make(const char* sessions, const std::string& id = ZQChartTest::NewInstrument("tick")) {
    Chart c(CZQTickChart::Create(id.c_str(), sessions, "text8", 10.0, 0, 1, 1));
    EXPECT_NE(c, nullptr);
    return c;
}

void Feed(CZQTickChart& c, const std::vector<ZQTickMarketData>& records) {
    c.UpdateMarketData(records.data(), static_cast<std::int32_t>(records.size()));
}

// The time axis as the chart's settings say it must be: every point at the x
// of its minute position, the points contiguous and covering the axis with at
// most one minute beyond either end, and every y from the value axes.
void ExpectLaidOut(CZQTickChart& c, std::int32_t days, std::int32_t length) {
    const CZQTickTimeAxis& time = c.TimeAxis();
    const std::int32_t mpd = time.MinutesPerDay();
    // Written as a plain float division because the next check compares exactly. With 225 minutes
    // a day, a length of 450 gives 2 pixels a minute for one day and 1 for two.
    const float ppm = static_cast<float>(length) / static_cast<float>(days * mpd);
    ASSERT_EQ(time.PixelsPerMinute(), ppm);
    ASSERT_EQ(time.MinutePositions(), days * mpd);
    const std::vector<ZQTickDisplayPoint>& points = time.Points();
    ASSERT_FALSE(points.empty());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ZQTickDisplayPoint& p = points[i];
        SCOPED_TRACE("point " + std::to_string(i) + " index " + std::to_string(p.index));
        EXPECT_EQ(p.index, points[0].index + static_cast<std::int32_t>(i));
        // Index 0 sits at the start of the last day shown, and negative indexes run back into the
        // days before it. With 225 minutes a day, two days and 1 pixel a minute, index -30 lies at
        // (225 - 30) * 1 = 195.
        EXPECT_FLOAT_EQ(p.x, static_cast<float>((days - 1) * mpd + p.index) * ppm);
        const ZQTickChartItem* item = c.Indicator().ItemAt(p.index);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(p.time, item->data.time);
        // Each y is compared exactly with a fresh conversion of the point's own value, so a y left
        // over from an earlier range or axis length fails here.
        EXPECT_EQ(p.yPrice, static_cast<float>(c.PriceAxis().PixelOf(p.price)));
        EXPECT_EQ(p.yAveragePrice, static_cast<float>(c.PriceAxis().PixelOf(p.averagePrice)));
        EXPECT_EQ(p.yVolume, static_cast<float>(c.VolumeAxis().PixelOf(p.volume)));
        EXPECT_EQ(p.yOpenInterest, static_cast<float>(c.PositionAxis().PixelOf(p.openInterest)));
    }
    const ZQTickDisplayPoint& first = points.front();
    const ZQTickDisplayPoint& last = points.back();
    // The two checks on the first point work as a pair: it may lie at most one minute left of the
    // axis, and if it starts inside the axis, there must be no older record that could have filled
    // the space.
    EXPECT_GE(first.x, -ppm);
    EXPECT_TRUE(first.x <= 0.0f || !c.Indicator().ItemAt(first.index - 1)) << first.x;
    EXPECT_LE(last.x, static_cast<float>(length) + ppm);
    EXPECT_TRUE(last.x >= static_cast<float>(length) || !c.Indicator().ItemAt(last.index + 1)) << last.x;
}

// The day-only text has 225 minutes and the night text 345, so 1035 pixels over three night days
// give 1035 / 1035 = 1, and 690 over four give 690 / 1380 = 0.5.
TEST(TickTimeAxisTest, PixelsPerMinuteOfLengthAndDays) {
    const struct {
        const char* sessions;
        std::int32_t length, days;
        float ppm;
    } cases[] = {
        {kDayOnly, 100, 1, 100.0f / 225.0f}, {kDayOnly, 450, 1, 2.0f}, {kDayOnly, 450, 2, 1.0f},
        {kNight, 1035, 1, 3.0f},             {kNight, 1035, 3, 1.0f},  {kNight, 690, 4, 0.5f},
    };
    for (const auto& c : cases) {
        Chart chart = Make(c.sessions);
        chart->SetTimeAxisLength(c.length);
        chart->SetDayCount(c.days);
        EXPECT_EQ(chart->TimeAxis().PixelsPerMinute(), c.ppm) << c.sessions << " " << c.length << " " << c.days;
        EXPECT_EQ(chart->TimeAxis().MinutePositionOf(c.ppm * 7.5f), 7);
    }
}

struct Change {
    bool days;  // else the length
    std::int32_t value;
};

// Each sequence runs on a fresh chart and both grows and shrinks the minute width, so points have
// to enter and leave the axis without shifting the others.
TEST(TickTimeAxisTest, DayCountAndLengthChangesKeepEveryPointInPlace) {
    const std::vector<std::vector<Change>> sequences = {
        {{true, 2}, {true, 1}},
        {{true, 2}, {true, 3}, {true, 5}, {true, 1}},  // today stays the last day
        {{false, 900}, {true, 2}, {false, 450}, {true, 3}, {false, 1800}, {true, 1}},
        {{true, 3}, {true, 2}, {false, 333}, {true, 4}},
    };
    for (const std::vector<Change>& sequence : sequences) {
        Chart chart = Make(kDayOnly);
        chart->SetTimeAxisLength(450);
        // The day loaded from 09:30 and then its first half hour: indexes -30 to 195.
        Feed(*chart, Day(kDayOnly, 2026, 1, 8, 30, 226));
        // These thirty minutes are older than the first load, so they take indexes -30 to -1 and
        // index 0 stays at 09:30. With one day shown they lie left of the axis.
        Feed(*chart, Day(kDayOnly, 2026, 1, 8, 0, 30));
        std::int32_t days = 1, length = 450;
        ExpectLaidOut(*chart, days, length);
        for (const Change& change : sequence) {
            SCOPED_TRACE(std::string(change.days ? "days " : "length ") + std::to_string(change.value));
            if (change.days) {
                chart->SetDayCount(change.value);
                days = change.value;
            } else {
                chart->SetTimeAxisLength(change.value);
                length = change.value;
            }
            ExpectLaidOut(*chart, days, length);
            // A later feed finds the points where it left them.
            chart->UpdateMarketLastData(Day(kDayOnly, 2026, 1, 8, 195, 196)[0]);
            // The record just fed is minute 195 of the day, index 195 - 30 = 165. It exists
            // already, so a point is overwritten and none is added.
            ExpectLaidOut(*chart, days, length);
        }
    }
}

TEST(TickTimeAxisTest, EarlierMinutesFillThePreviousDaysWhenShown) {
    Chart chart = Make(kDayOnly);
    chart->SetTimeAxisLength(450);
    Feed(*chart, Day(kDayOnly, 2026, 1, 8, 30, 100));
    Feed(*chart, Day(kDayOnly, 2026, 1, 8, 0, 30));
    EXPECT_EQ(chart->TimeAxis().Points().front().index, 0);
    chart->SetDayCount(2);
    // The second day halves the width to 1 pixel a minute and moves index 0 to pixel 225, which
    // makes room for the thirty older records already stored.
    EXPECT_EQ(chart->TimeAxis().Points().front().index, -30);
    EXPECT_FLOAT_EQ(chart->TimeAxis().Points().front().x, 195.0f);
}

TEST(TickTimeAxisTest, EveryPointGetsItsYIncludingTheClosingMinute) {
    Chart chart = Make(kDayOnly);
    chart->SetTimeAxisLength(450);
    Feed(*chart, Day(kDayOnly, 2026, 1, 8, 0, 226));  // 09:00 to the 15:00 close
    ASSERT_EQ(chart->TimeAxis().Points().size(), 226u);
    // The close is the 226th record, at index 225, and 225 * 2 pixels put it exactly at the axis's
    // end.
    EXPECT_EQ(chart->TimeAxis().Points().back().x, 450.0f);
    for (std::uint32_t px : {300u, 777u}) {
        chart->SetValueAxisLength(chart->PriceAxis(), px);
        chart->SetValueAxisLength(chart->VolumeAxis(), px + 1);
        chart->SetValueAxisLength(chart->PositionAxis(), px + 2);
        ExpectLaidOut(*chart, 1, 450);
    }
    // A record that widens the price range moves every y, the close's included.
    chart->UpdateMarketLastData(ZQTickTest::Tick(ZQTickTest::SessionMinute(kDayOnly, 2026, 1, 8, 225), 3900, 3010, 5,
                                                 1));
    EXPECT_EQ(chart->PriceAxis().MaxValue(), 3900);
    ExpectLaidOut(*chart, 1, 450);
}

// The first text reads but adds up to 0 minutes, which makes the pixels per minute infinite or not
// a number. The other two do not read and count as -1, which makes the width negative. Feeding,
// resizing and a new day count must cope with both.
TEST(TickTimeAxisTest, NoPointsWhileAMinuteHasNoPositivePixels) {
    for (const char* sessions : {"09:00-09:00", "0900-1015", "09:00-10:15-11:00"}) {
        Chart chart = Make(sessions);
        Feed(*chart, Day(kDayOnly, 2026, 1, 8, 0, 20));
        chart->SetTimeAxisLength(500);
        chart->SetDayCount(3);
        chart->UpdateMarketLastData(Day(kDayOnly, 2026, 1, 8, 20, 21)[0]);
        EXPECT_TRUE(chart->TimeAxis().Points().empty()) << sessions;
        EXPECT_FALSE(std::isfinite(chart->TimeAxis().PixelsPerMinute()) && chart->TimeAxis().PixelsPerMinute() > 0)
            << sessions;
        EXPECT_GE(chart->Indicator().Items().Count(), 20) << sessions;  // the records are still there
    }
}

TEST(TickTimeAxisTest, DayCountsBelowOneOrPastInt32AreIgnored) {
    Chart chart = Make(kNight);
    chart->SetDayCount(2);
    // 345 minutes times 6224590 days is 2147483550, which fits an int32; one day more does not.
    // The lowest int32 is spelled as a subtraction because 2147483648 is a literal of a wider type
    // and the list needs a single type.
    for (std::int32_t days : {0, -1, -2147483647 - 1, 2147483647 / 345 + 1, 2147483647}) {
        chart->SetDayCount(days);
        EXPECT_EQ(chart->DayCount(), 2) << days;
        EXPECT_EQ(chart->TimeAxis().MinutePositions(), 690) << days;
    }
    chart->SetDayCount(2147483647 / 345);
    EXPECT_EQ(chart->TimeAxis().MinutePositions(), 2147483647 / 345 * 345);
}

TEST(TickChartTest, TheDataSourceMirrorsTheStoreWhicheverChartFedIt) {
    const std::string id = ZQChartTest::NewInstrument("mirror");
    Chart a = Make(kDayOnly, id);
    Chart b = Make(kDayOnly, id);
    // Minute 30 of the day becomes index 0, so the four feeds write indexes 0 to 9, then 10, then
    // -5 to -1, then 11.
    Feed(*a, Day(kDayOnly, 2026, 1, 8, 30, 40));
    b->UpdateMarketLastData(Day(kDayOnly, 2026, 1, 8, 40, 41)[0]);
    Feed(*b, Day(kDayOnly, 2026, 1, 8, 25, 30));
    a->UpdateMarketLastData(Day(kDayOnly, 2026, 1, 8, 41, 42)[0]);
    Chart late = Make(kDayOnly, id);  // first looks at a store with records in front
    for (CZQTickChart* c : {a.get(), b.get(), late.get()}) {
        // A chart's items may lag behind writes made through another chart, so each chart catches
        // up before its items are compared with the store.
        c->CatchUp();
        const CZQIndexedRun<ZQTickMarketData>& records = c->Store().Records();
        const CZQIndexedRun<ZQTickChartItem>& items = c->Indicator().Items();
        ASSERT_EQ(items.BeginIndex(), -5);
        ASSERT_EQ(items.EndIndex(), 12);
        for (std::int32_t i = items.BeginIndex(); i < items.EndIndex(); ++i) {
            EXPECT_EQ(items.At(i)->index, i);
            EXPECT_EQ(items.At(i)->valid, 1);
            EXPECT_EQ(items.At(i)->data.time, records.At(i)->time);
            EXPECT_EQ(items.At(i)->data.price, records.At(i)->price);
        }
    }
}

TEST(TickChartTest, TextsAreCutToTheirFields) {
    // An id keeps 31 characters and the parameter text 8. The store goes by the cut id, not the
    // one passed in.
    const std::string id(40, 'k');
    Chart chart(CZQTickChart::Create(id.c_str(), kDayOnly, "twelve chars", 1.5, 0, 0, 0));
    ASSERT_NE(chart, nullptr);
    EXPECT_STREQ(chart->ParamText(), "twelve c");
    EXPECT_EQ(std::string(chart->InstrumentId()), id.substr(0, 31));
    EXPECT_EQ(chart->Store().InstrumentId(), id.substr(0, 31));
    EXPECT_EQ(chart->PriceMargin(), 1.5);
    EXPECT_EQ(chart->SessionText(), kDayOnly);

    // Another id with the same first 31 characters shares the store.
    Chart twin(CZQTickChart::Create((id + "zz").c_str(), kDayOnly, "x", 0, 0, 0, 0));
    EXPECT_EQ(&twin->Store(), &chart->Store());

    chart->SetParam("short", 42.0, 7);
    EXPECT_STREQ(chart->ParamText(), "short");
    EXPECT_EQ(chart->FallbackPrice(), 42.0);
    EXPECT_EQ(chart->ParamValue(), 7);
    // With a null text the fallback price stays at 42, although 1.0 is passed along.
    chart->SetParam(nullptr, 1.0, 1);
    EXPECT_EQ(chart->FallbackPrice(), 42.0);
    int host = 0;
    chart->SetCallback(&host);
    EXPECT_EQ(chart->HostCallback(), &host);
}

}  // namespace
