// The tick chart through its exports: null arguments, the value ranges a
// refresh asks for, points at the pixels the axes report, the price axis
// symmetric around a pre-close, non-finite prices, out-of-range settings and
// conversions, session texts without minutes, and the machine's clock in the
// minute of a record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ZQTickTestSupport.h"

using ZQChartTest::Bj;
using ZQChartTest::NewInstrument;
using namespace ZQTickTest;

namespace {

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
// A float, because the pixel arguments it is passed to are floats.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Calls the exports with a null chart first: setters must return quietly, number getters answer 0
// and record getters null. Then a real chart gets null data, which must leave its points and its
// fallback price as they were.
TEST(TickChartApiTest, NullArgumentsDoNothing) {
    CZQTickChart* none = nullptr;
    const ZQTickMarketData record = Tick(Bj(2026, 1, 8, 9, 0), 3000);
    // The callback setter only needs some non-null host address here; the value is not used.
    int host = 0;
    ZQDestoryTickChart(none);
    ZQSetCallback(none, &host);
    ZQUpdateMarketData(none, &record, 1);
    ZQUpdateMarketLastData(none, &record);
    ZQSetTickChartParam(none, "p", 1.0, 1);
    ZQSetTickChartDayCount(none, 2);
    ZQSetPriceAxisLength(none, 300);
    ZQSetVolumeAxisLength(none, 300);
    ZQSetPositionAxisLength(none, 300);
    ZQSetTimeAxisLength(none, 300);
    ZQSetPriceAxisCenterSymmetry(none, 3000, 1);
    ZQSetVolumeAxisCenterSymmetry(none, 3000, 1);
    ZQSetPositionAxisCenterSymmetry(none, 3000, 1);
    EXPECT_EQ(ZQGetPriceAxisValueByPixel(none, 5), 0.0);
    EXPECT_EQ(ZQGetVolumeAxisValueByPixel(none, 5), 0);
    EXPECT_EQ(ZQGetPositionAxisValueByPixel(none, 5), 0);
    EXPECT_EQ(ZQGetTimeAxisValueByPixel(none, 5), 0);
    EXPECT_EQ(ZQGetPriceAxisPixelByValue(none, 5), 0.0f);
    EXPECT_EQ(ZQGetVolumeAxisPixelByValue(none, 5), 0.0f);
    EXPECT_EQ(ZQGetPositionAxisPixelByValue(none, 5), 0.0f);
    EXPECT_EQ(ZQGetPriceBarCount(none), 0);
    EXPECT_EQ(ZQGetVolumeBarCount(none), 0);
    EXPECT_EQ(ZQGetPositionBarCount(none), 0);
    EXPECT_EQ(ZQGetTimeBarCount(none), 0);
    EXPECT_EQ(ZQGetPriceAxisData(none, 0), nullptr);
    EXPECT_EQ(ZQGetVolumeAxisData(none, 0), nullptr);
    EXPECT_EQ(ZQGetPositionAxisData(none, 0), nullptr);
    EXPECT_EQ(ZQGetTimeAxisData(none, 0), nullptr);

    // A real chart given null records or a null text: nothing changes.
    TickChart chart = MakeChart(NewInstrument("null"));
    Feed(chart.get(), Day(kNight, 2026, 1, 8, 0, 30));
    // A copy taken before the null calls, to compare with the points read afterwards.
    const std::vector<ZQTickDisplayPoint> points = Points(chart.get());
    // The count of 5 claims records that the null pointer does not have, so the pointer has to be
    // checked apart from the count.
    ZQUpdateMarketData(chart.get(), nullptr, 5);
    ZQUpdateMarketLastData(chart.get(), nullptr);
    ASSERT_EQ(Points(chart.get()).size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) EXPECT_TRUE(SamePoint(Points(chart.get())[i], points[i]));

    TickChart empty = MakeChart(NewInstrument("null"));
    ZQSetTickChartParam(empty.get(), nullptr, 500, 1);  // the fallback price stays 0
    // Setting the parameter alone lays out nothing, so this call with the symmetry switched off
    // forces a refresh. With a fallback of 0 the flat range 0..0 is opened downwards by 10, hence
    // -10; with 500 it starts at 490.
    ZQSetPriceAxisCenterSymmetry(empty.get(), 0, 0);
    EXPECT_EQ(ZQGetPriceAxisData(empty.get(), 0)->value, -10.0);
    ZQSetTickChartParam(empty.get(), "p", 500, 1);
    ZQSetPriceAxisCenterSymmetry(empty.get(), 0, 0);
    EXPECT_EQ(ZQGetPriceAxisData(empty.get(), 0)->value, 490.0);
}

TEST(TickChartApiTest, CreateRefusesMissingTexts) {
    const std::string id = NewInstrument("create");
    // Each row spoils one text, once as null and once as empty, and keeps the other two valid, so
    // a refusal can only come from that text.
    const struct {
        const char *id, *sessions, *text8;
    } refused[] = {{nullptr, kNight, "t"}, {"", kNight, "t"},         {id.c_str(), nullptr, "t"},
                   {id.c_str(), "", "t"},  {id.c_str(), kNight, nullptr}, {id.c_str(), kNight, ""}};
    for (const auto& c : refused)
        EXPECT_EQ(ZQCreateTickChart(c.id, c.sessions, c.text8, 1, 0, 0, 0), nullptr)
            << (c.id ? c.id : "null") << " / " << (c.sessions ? c.sessions : "null") << " / "
            << (c.text8 ? c.text8 : "null");
    // The control case: the same id with all three texts present does make a chart, so the
    // refusals above are not due to the id.
    TickChart chart(ZQCreateTickChart(id.c_str(), kNight, "t", 1, 0, 0, 0));
    EXPECT_NE(chart, nullptr);
}

// ---- value ranges -------------------------------------------------------------------------

struct RangeCase {
    // Also becomes the test's name in gtest, so it must be unique and hold only letters, digits
    // and underscores.
    std::string name;
    const char* idTag;  // with '&': a spread
    // Goes in through ZQSetTickChartParam; 0 leaves the chart without a useful fallback price.
    double fallback;
    std::vector<ZQTickMarketData> records;  // none: refreshed by the symmetry call
    // There is no volume minimum here, since the volume axis is expected to start at 0 in each
    // case.
    double priceMin, priceMax, volumeMax, openInterestMin, openInterestMax;
};

// Lets gtest print a failing case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const RangeCase& c) { return os << c.name; }

// Flat ranges are widened at the low end only: price 3000 alone gives 2990..3000, and open
// interest 100 gives 99..100. A volume maximum of 0 becomes 1. With no records the fallback 2990
// gives 2980..2990, and open interest 0 gives -1..0.
std::vector<RangeCase> RangeCases() {
    // The values after the time in Tick are price, average price, volume and open interest. In the
    // case with averages 3012 and 2999.5 the averages alone set both ends, as the prices 3000 and
    // 3001 lie between them.
    const std::int64_t t0 = Bj(2026, 1, 8, 9, 0), t1 = t0 + 60;
    return {
        {"ZeroPricesTakeTheFallback", "plain", 2990, {Tick(t0, 0, 0, 0, 500), Tick(t1, 0, 0, 0, 500)},
         2980, 2990, 1, 499, 500},
        {"ASpreadCountsZeroAveragePrices", "a&b", 2990, {Tick(t0, -5, 0, 7, 10), Tick(t1, 3, 0, 3, 20)},
         -5, 3, 7, 10, 20},
        {"AFlatPriceLosesTheMargin", "plain", 0, {Tick(t0, 3000, 0, 4, 100)}, 2990, 3000, 4, 99, 100},
        {"ANonZeroAveragePriceCounts", "plain", 0, {Tick(t0, 3000, 3012, 4, 100), Tick(t1, 3001, 2999.5, 9, 90)},
         2999.5, 3012, 9, 90, 100},
        {"ASpreadHasNoFallback", "x&", 2990, {Tick(t0, -5, -5, 2, 1)}, -15, -5, 2, 0, 1},
        {"NoRecords", "plain", 2990, {}, 2980, 2990, 1, -1, 0},
    };
}

// Holds no state; it exists so that TEST_P has a suite to attach the cases to.
class TickChartRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(TickChartRangeTest, RefreshAsksTheAxesForTheRecordsRanges) {
    const RangeCase& c = GetParam();
    TickChart chart = MakeChart(NewInstrument(c.idTag), kDayOnly, 10.0, 0, 0, 0);  // even: the ends are the range
    ZQSetTickChartParam(chart.get(), "param", c.fallback, 0);
    // An update with a count of 0 does not refresh, so the case without records needs another call
    // that does. The symmetry call with its switch at 0 refreshes without changing the range.
    if (c.records.empty()) {
        ZQSetPriceAxisCenterSymmetry(chart.get(), 0, 0);
    } else {
        Feed(chart.get(), c.records);
    }
    const std::vector<ZQTickAxisTick> price = Ticks(ZQGetPriceAxisData, chart.get());
    const std::vector<ZQTickAxisTick> volume = Ticks(ZQGetVolumeAxisData, chart.get());
    const std::vector<ZQTickAxisTick> position = Ticks(ZQGetPositionAxisData, chart.get());
    // A size check before front and back are read, as both are undefined on an empty vector.
    ASSERT_GE(price.size(), 3u);
    EXPECT_DOUBLE_EQ(price.front().value, c.priceMin);
    EXPECT_DOUBLE_EQ(price.back().value, c.priceMax);
    ASSERT_GE(volume.size(), 3u);
    EXPECT_EQ(volume.front().value, 0.0);
    EXPECT_DOUBLE_EQ(volume.back().value, c.volumeMax);
    ASSERT_GE(position.size(), 3u);
    EXPECT_DOUBLE_EQ(position.front().value, c.openInterestMin);
    EXPECT_DOUBLE_EQ(position.back().value, c.openInterestMax);
    // The counts a host would loop over must agree with the ticks that were actually collected.
    EXPECT_EQ(ZQGetPriceBarCount(chart.get()), static_cast<std::int32_t>(price.size()));
    EXPECT_EQ(ZQGetVolumeBarCount(chart.get()), static_cast<std::int32_t>(volume.size()));
    EXPECT_EQ(ZQGetPositionBarCount(chart.get()), static_cast<std::int32_t>(position.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, TickChartRangeTest, ::testing::ValuesIn(RangeCases()),
                         [](const ::testing::TestParamInfo<RangeCase>& i) { return i.param.name; });

// Separates taking a record in from refreshing the axes. The low end of the price axis shows which
// calls refreshed: it stays at -10 with the old fallback 0 and moves to 2490 once the new fallback
// 2500 is used.
TEST(TickChartApiTest, ADroppedRecordStillRefreshesAnEmptyCallDoesNot) {
    TickChart chart = MakeChart(NewInstrument("dropped"), kDayOnly);
    std::vector<ZQTickMarketData> zeros = {Tick(Bj(2026, 1, 8, 9, 0), 0), Tick(Bj(2026, 1, 8, 9, 1), 0)};
    Feed(chart.get(), zeros);
    EXPECT_EQ(ZQGetPriceAxisData(chart.get(), 0)->value, -10.0);
    ZQSetTickChartParam(chart.get(), "param", 2500, 0);  // takes part from the next refresh on
    EXPECT_EQ(ZQGetPriceAxisData(chart.get(), 0)->value, -10.0);
    // The pointer is valid, so the counts 0 and -3 alone make these calls do nothing. If either
    // refreshed, the next check would see 2490.
    ZQUpdateMarketData(chart.get(), zeros.data(), 0);
    ZQUpdateMarketData(chart.get(), zeros.data(), -3);
    EXPECT_EQ(ZQGetPriceAxisData(chart.get(), 0)->value, -10.0);
    const ZQTickMarketData ahead = Tick(Bj(2026, 1, 8, 9, 3), 0);  // two minutes ahead: dropped
    ZQUpdateMarketLastData(chart.get(), &ahead);
    // Still two points, so the record was not stored, yet the price axis below has moved: 2500
    // less the margin of 10.
    EXPECT_EQ(Points(chart.get()).size(), 2u);
    EXPECT_EQ(ZQGetPriceAxisData(chart.get(), 0)->value, 2490.0);
}

// ---- points and pixels -------------------------------------------------------------------

TEST(TickChartApiTest, PointsSitAtThePixelsTheAxesReport) {
    TickChart chart = MakeChart(NewInstrument("points"), kNight, 10.0, 0, 1, 1);
    // The night session text has 345 minutes, and 1035 / 345 = 3 exactly, so the x positions below
    // can be compared without a tolerance.
    ZQSetTimeAxisLength(chart.get(), 1035);  // 3 px a minute
    ZQSetPriceAxisLength(chart.get(), 400);
    ZQSetVolumeAxisLength(chart.get(), 120);
    ZQSetPositionAxisLength(chart.get(), 150);
    std::vector<ZQTickMarketData> day = Day(kNight, 2026, 1, 8, 0, 251);
    // The first 200 minutes go in as one block and the other 51 one at a time, so both ways of
    // feeding must end in the same layout.
    Feed(chart.get(), std::vector<ZQTickMarketData>(day.begin(), day.begin() + 200));
    for (std::size_t k = 200; k < day.size(); ++k) ZQUpdateMarketLastData(chart.get(), &day[k]);
    // Changed in the local copy as well, so the loop below compares against the corrected price.
    // The point count must stay 251: the correction replaces a minute and adds none.
    day[100].price = 3100;  // a late correction of an older minute
    ZQUpdateMarketLastData(chart.get(), &day[100]);

    const std::vector<ZQTickDisplayPoint> points = Points(chart.get());
    ASSERT_EQ(points.size(), day.size());
    const std::vector<ZQTickAxisTick> price = Ticks(ZQGetPriceAxisData, chart.get());
    // Bounds rather than equalities, since the outer ticks may lie beyond the data.
    EXPECT_LE(price.front().value, 3000);
    EXPECT_GE(price.back().value, 3100);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ZQTickDisplayPoint& p = points[i];
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_EQ(p.index, static_cast<std::int32_t>(i));
        EXPECT_EQ(p.time, day[i].time);
        EXPECT_EQ(p.price, day[i].price);
        EXPECT_EQ(p.averagePrice, day[i].averagePrice);
        EXPECT_EQ(p.volume, day[i].volume);
        EXPECT_EQ(p.openInterest, day[i].openInterest);
        EXPECT_EQ(p.x, 3.0f * static_cast<float>(i));
        // Half a minute's width is added to hit the middle of the minute. Point 10 starts at x =
        // 30, and 31.5 / 3 = 10.5 gives minute 10 whichever way rounding at an edge would fall.
        EXPECT_EQ(ZQGetTimeAxisValueByPixel(chart.get(), p.x + 1.5f), static_cast<std::int32_t>(i));
        // Exact equality is meant: points and exported conversions must use the same layout, so a
        // point kept from an older range would fail here.
        EXPECT_EQ(p.yPrice, ZQGetPriceAxisPixelByValue(chart.get(), p.price));
        EXPECT_EQ(p.yAveragePrice, ZQGetPriceAxisPixelByValue(chart.get(), p.averagePrice));
        EXPECT_EQ(p.yVolume, ZQGetVolumeAxisPixelByValue(chart.get(), p.volume));
        EXPECT_EQ(p.yOpenInterest, ZQGetPositionAxisPixelByValue(chart.get(), p.openInterest));
        EXPECT_GE(p.yPrice, 0.0f);
        EXPECT_LE(p.yPrice, 400.0f);
        // The pixel is a float, so going back to a price loses some digits and needs a tolerance.
        EXPECT_NEAR(ZQGetPriceAxisValueByPixel(chart.get(), p.yPrice), p.price, 1e-3);
        // The result is an integer and pixels grow with the value. The small push upwards keeps a
        // rounding error just below a whole volume from giving one less.
        EXPECT_EQ(ZQGetVolumeAxisValueByPixel(chart.get(), p.yVolume + 0.01f), p.volume);
    }
    // Counts the minutes of the session, not the 251 points filled so far.
    EXPECT_EQ(ZQGetTimeBarCount(chart.get()), 345);
}

TEST(TickChartApiTest, PriceAxisSymmetricAroundThePreClose) {
    // Both tick layouts are run on the same data; the checks differ where mode 1 may put its last
    // tick past the range.
    for (std::int32_t mode : {0, 1}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        TickChart chart = MakeChart(NewInstrument("symmetric"), kNight, 10.0, mode, 1, 1);
        ZQSetPriceAxisLength(chart.get(), 300);
        Feed(chart.get(), Day(kNight, 2026, 1, 8, 0, 120));  // prices 3000..3022, averages 3005..3009
        // The farther end decides the half width: 3040 - 3000 = 40 against 3022 - 3040 = -18, so
        // the axis runs from 3000 to 3080.
        ZQSetPriceAxisCenterSymmetry(chart.get(), 3040, 1);
        std::vector<ZQTickAxisTick> ticks = Ticks(ZQGetPriceAxisData, chart.get());
        ASSERT_GE(ticks.size(), 3u);
        EXPECT_DOUBLE_EQ(ticks.front().value, 3000);
        if (mode == 0) {
            // An odd number of ticks is needed for one of them to sit exactly on the centre.
            ASSERT_EQ(ticks.size() % 2, 1u);
            EXPECT_EQ(ticks[ticks.size() / 2].value, 3040);
            EXPECT_FLOAT_EQ(ticks[ticks.size() / 2].pixel, ZQGetPriceAxisPixelByValue(chart.get(), 3040));
            EXPECT_DOUBLE_EQ(ticks.back().value, 3080);
        } else {
            EXPECT_GE(ticks.back().value, 3080);
        }
        // The symmetry call alone must move the points too, with no new record fed.
        for (const ZQTickDisplayPoint& p : Points(chart.get()))
            EXPECT_EQ(p.yPrice, ZQGetPriceAxisPixelByValue(chart.get(), p.price));
        // The symmetry stays for later feeds.
        const ZQTickMarketData high = Tick(ZQTickTest::SessionMinute(kNight, 2026, 1, 8, 120), 3050);
        // 3050 is only 10 above the centre, less than the 40 below it, so a symmetric axis does
        // not change. Had the symmetry been lost, the pixel check below would fail.
        ZQUpdateMarketLastData(chart.get(), &high);
        ticks = Ticks(ZQGetPriceAxisData, chart.get());
        EXPECT_DOUBLE_EQ(ticks.front().value, 3000);
        // With 3000 at pixel 0, the centre lies halfway to 3080, so its pixel doubled is that of
        // 3080.
        EXPECT_DOUBLE_EQ(ZQGetPriceAxisPixelByValue(chart.get(), 3040) * 2, ZQGetPriceAxisPixelByValue(chart.get(), 3080));
        // Only the low byte switches it on: 256 is off.
        ZQSetPriceAxisCenterSymmetry(chart.get(), 3040, 256);
        // 256 is 0x100, whose low byte is 0. The range falls back to the data alone, 3000..3050.
        ticks = Ticks(ZQGetPriceAxisData, chart.get());
        EXPECT_DOUBLE_EQ(ticks.front().value, 3000);
        if (mode == 0) {
            EXPECT_DOUBLE_EQ(ticks.back().value, 3050);
        }
    }
}

// A NaN or infinite price must not reach the price axis: its ticks stay as they were, while the
// volume axis follows the same record. A finite record for that minute then brings the price axis
// back to life.
TEST(TickChartApiTest, NonFinitePricesKeepTheLastPriceLayout) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // First, middle and last record, so a bad value is met at the start of the range scan, inside
    // it and at its end.
    for (std::size_t where : {0u, 10u, 19u}) {
        for (int field = 0; field < 3; ++field) {
            SCOPED_TRACE("record " + std::to_string(where) + " field " + std::to_string(field));
            TickChart chart = MakeChart(NewInstrument("finite"), kNight);
            std::vector<ZQTickMarketData> day = Day(kNight, 2026, 1, 8, 0, 20);
            Feed(chart.get(), day);
            const std::vector<ZQTickAxisTick> before = Ticks(ZQGetPriceAxisData, chart.get());
            ZQTickMarketData bad = day[where];
            // A volume that stands out, to prove that the call was processed and not refused as a
            // whole; the axis rounds 999 up to 1000.
            bad.volume = 999;
            if (field == 0) bad.price = nan;
            if (field == 1) bad.price = -inf;
            if (field == 2) bad.averagePrice = inf;
            // The last record goes through the single update, the others through a full feed, so
            // both ways in are covered.
            if (where == 19) {
                ZQUpdateMarketLastData(chart.get(), &bad);
            } else {
                day[where] = bad;
                Feed(chart.get(), day);
            }
            const std::vector<ZQTickAxisTick> after = Ticks(ZQGetPriceAxisData, chart.get());
            ASSERT_EQ(after.size(), before.size());
            for (std::size_t i = 0; i < after.size(); ++i) {
                // Pixels and values are both compared exactly: the old layout must be kept, not
                // worked out again to something close.
                EXPECT_EQ(after[i].pixel, before[i].pixel);
                EXPECT_EQ(after[i].value, before[i].value);
            }
            EXPECT_DOUBLE_EQ(Ticks(ZQGetVolumeAxisData, chart.get()).back().value, 1000);  // volumes still count
            // Replaces the bad record in the same minute. For records 0 and 10 this is a
            // correction of an older minute, and the new top of 4000 shows that no non-finite
            // value is left in the range.
            bad.price = 4000;
            bad.averagePrice = 3005;
            ZQUpdateMarketLastData(chart.get(), &bad);
            EXPECT_DOUBLE_EQ(Ticks(ZQGetPriceAxisData, chart.get()).back().value, 4000);
        }
    }
}

// Each bad setting must leave the earlier one in force, not reset it or clamp it. The checks
// therefore read values that depend on the setting made before.
TEST(TickChartApiTest, OutOfRangeSettingsAreIgnored) {
    TickChart chart = MakeChart(NewInstrument("settings"), kNight);
    // One pixel a minute: pixel 10.5 falls in minute 10, and the last of 50 points lies at x = 49.
    ZQSetTimeAxisLength(chart.get(), 345);
    Feed(chart.get(), Day(kNight, 2026, 1, 8, 0, 50));
    const std::vector<ZQTickAxisTick> price = Ticks(ZQGetPriceAxisData, chart.get());
    for (std::int32_t px : {0, -5, kIntMin}) {
        ZQSetTimeAxisLength(chart.get(), px);
        EXPECT_EQ(ZQGetTimeAxisValueByPixel(chart.get(), 10.5f), 10) << px;
        EXPECT_EQ(Points(chart.get()).back().x, 49.0f) << px;
    }
    // The last value is the smallest day count whose minutes overflow: 6224591 * 345 = 2147483895,
    // above the int32 maximum of 2147483647.
    for (std::int32_t days : {0, -3, kIntMin, kIntMax, kIntMax / 345 + 1}) {
        ZQSetTickChartDayCount(chart.get(), days);
        EXPECT_EQ(ZQGetTimeBarCount(chart.get()), 345) << days;
    }
    // The lengths are unsigned, so the two large values are what a negative int would become. 40
    // shows that a small positive length is ignored as well.
    for (std::uint32_t px : {0u, 40u, 0x80000000u, 0xffffffffu}) {
        ZQSetPriceAxisLength(chart.get(), px);
        ZQSetVolumeAxisLength(chart.get(), px);
        ZQSetPositionAxisLength(chart.get(), px);
        const std::vector<ZQTickAxisTick> now = Ticks(ZQGetPriceAxisData, chart.get());
        ASSERT_EQ(now.size(), price.size()) << px;
        EXPECT_EQ(now.back().pixel, 100.0f) << px;
    }
    // A usable count still gets through after all the ignored ones: 2 * 345 = 690.
    ZQSetTickChartDayCount(chart.get(), 2);
    EXPECT_EQ(ZQGetTimeBarCount(chart.get()), 690);
}

TEST(TickChartApiTest, ConversionsSaturate) {
    TickChart chart = MakeChart(NewInstrument("saturate"), kNight);
    Feed(chart.get(), Day(kNight, 2026, 1, 8, 0, 50));
    // These three share one signature, which the braced list needs to deduce a type. The price
    // getter returns a double and is not among them.
    for (auto get : {ZQGetVolumeAxisValueByPixel, ZQGetPositionAxisValueByPixel, ZQGetTimeAxisValueByPixel}) {
        // 3e38 is still a finite float but far outside int32, where a plain cast would be
        // undefined. Large values stop at the int32 limits, and NaN, which has no side to stop at,
        // gives 0.
        EXPECT_EQ(get(chart.get(), 3e38f), kIntMax);
        EXPECT_EQ(get(chart.get(), -3e38f), kIntMin);
        EXPECT_EQ(get(chart.get(), kNaN), 0);
        EXPECT_EQ(get(chart.get(), std::numeric_limits<float>::infinity()), kIntMax);
    }
    // In this direction a double too large for a float becomes an infinity of the same sign and is
    // not cut to a limit.
    EXPECT_EQ(ZQGetPriceAxisPixelByValue(chart.get(), 1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ZQGetPriceAxisPixelByValue(chart.get(), -1e300), -std::numeric_limits<float>::infinity());
    // The volume and position conversions take integers, and even the extreme ones must stay
    // within a float.
    EXPECT_TRUE(std::isfinite(ZQGetVolumeAxisPixelByValue(chart.get(), kIntMax)));
    EXPECT_TRUE(std::isfinite(ZQGetPositionAxisPixelByValue(chart.get(), kIntMin)));
}

TEST(TickChartApiTest, GettersOutOfRangeAnswerNull) {
    TickChart chart = MakeChart(NewInstrument("getters"), kNight);
    EXPECT_EQ(ZQGetTimeAxisData(chart.get(), 0), nullptr);  // no records yet
    Feed(chart.get(), Day(kNight, 2026, 1, 8, 0, 10));
    const std::int32_t points = static_cast<std::int32_t>(Points(chart.get()).size());
    ASSERT_EQ(points, 10);
    EXPECT_EQ(ZQGetTimeAxisData(chart.get(), -1), nullptr);
    EXPECT_EQ(ZQGetTimeAxisData(chart.get(), points), nullptr);
    EXPECT_EQ(ZQGetTimeAxisData(chart.get(), kIntMin), nullptr);
    // Pairs each tick getter with the count that bounds it, so one loop checks all three value
    // axes.
    const struct {
        TickGetter get;
        std::int32_t (*count)(CZQTickChart*);
    } axes[] = {{ZQGetPriceAxisData, ZQGetPriceBarCount},
                {ZQGetVolumeAxisData, ZQGetVolumeBarCount},
                {ZQGetPositionAxisData, ZQGetPositionBarCount}};
    for (const auto& a : axes) {
        const std::int32_t n = a.count(chart.get());
        ASSERT_GE(n, 3);
        // The index n - 1 must work and n must not, which pins the count to the exact end of the
        // ticks.
        EXPECT_NE(a.get(chart.get(), n - 1), nullptr);
        EXPECT_EQ(a.get(chart.get(), n), nullptr);
        EXPECT_EQ(a.get(chart.get(), -1), nullptr);
    }
}

TEST(TickChartApiTest, SessionTextsWithoutMinutesMakeAChartWithoutPoints) {
    // Two failures are told apart: a text that cannot be read gives -1, while a session that
    // closes in the minute it opens is readable and gives 0.
    const struct {
        const char* sessions;
        std::int32_t minutes;
    } cases[] = {{"09:00-10:15-11:00", -1}, {"0900-1015", -1}, {"09:00-09:00", 0}, {",", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sessions);
        TickChart chart = MakeChart(NewInstrument("nominutes"), c.sessions);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(ZQGetTimeBarCount(chart.get()), c.minutes);
        // Records with ordinary times are fed, but there is no minute to put them in, so no point
        // may appear.
        Feed(chart.get(), Day(kDayOnly, 2026, 1, 8, 0, 20));
        EXPECT_EQ(ZQGetTimeAxisData(chart.get(), 0), nullptr);
        ZQSetTickChartDayCount(chart.get(), 2);
        ZQSetTimeAxisLength(chart.get(), 600);
        // The count is a plain product with the day count, so -1 turns into -2; a caller should
        // test for a value below 1 and not for -1.
        EXPECT_EQ(ZQGetTimeBarCount(chart.get()), 2 * c.minutes);
        EXPECT_EQ(ZQGetTimeAxisData(chart.get(), 0), nullptr);
        // The result is not checked. The call only has to return, although there are no minutes to
        // share the 600 pixels among.
        ZQGetTimeAxisValueByPixel(chart.get(), 50);
        EXPECT_GE(ZQGetPriceBarCount(chart.get()), 3);  // the value axes still lay out
    }
}

// ---- the machine's clock ----------------------------------------------------------------

// Records at 17:00 and 17:01 UTC+8, which is 09:00 and 09:01 UTC: at UTC+8
// both lie after the close and count as the next day's first minute.
std::size_t PointsOfTwoEveningMinutes() {
    TickChart chart = MakeChart(NewInstrument("zone"), kDayOnly);
    const std::vector<ZQTickMarketData> first = {Tick(Bj(2026, 1, 8, 17, 0), 3000)};
    const ZQTickMarketData next = Tick(Bj(2026, 1, 8, 17, 1), 3001);
    // One record as a block and one as an update. If both fall in the same session minute the
    // second replaces the first, otherwise it is added.
    Feed(chart.get(), first);
    ZQUpdateMarketLastData(chart.get(), &next);
    const std::vector<ZQTickDisplayPoint> points = Points(chart.get());
    // Holds in either zone: the last point carries the time of the later record, whether it
    // replaced the first or follows it.
    EXPECT_EQ(points.back().time, next.time);
    return points.size();
}

// Expects the local clock to be UTC+8, where both records share the next day's first minute and
// leave one point.
TEST(TickChartApiTest, MinuteOfARecordAtUtc8) { EXPECT_EQ(PointsOfTwoEveningMinutes(), 1u); }

// A suite of its own, because gtest does not allow tests with different fixture classes under one
// suite name.
class TickChartUtcTest : public UtcZoneTest {};

// At 09:00 and 09:01 the records are two separate minutes of the day session, so the same data
// gives two points.
TEST_F(TickChartUtcTest, MinuteOfARecordFollowsTheMachinesClock) { EXPECT_EQ(PointsOfTwoEveningMinutes(), 2u); }

}  // namespace
