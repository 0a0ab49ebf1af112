// The coordinate axis on its own, with hand-fed indicators: grids, pixel
// conversions, auto zoom, scrolling and the indicator lists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

#include "ZQChartStubIndicator.h"
#include "ZQCoordinateAxis.h"

using ZQChartTest::StubIndicator;

namespace {

std::vector<std::int32_t> Pixels(const CZQCoordinateAxis& a) {
    std::vector<std::int32_t> out;
    for (const ZQAxisCoordinate& c : a.Coordinates()) out.push_back(c.pixel);
    return out;
}

std::vector<double> Values(const CZQCoordinateAxis& a) {
    std::vector<double> out;
    for (const ZQAxisCoordinate& c : a.Coordinates()) out.push_back(c.value);
    return out;
}

std::vector<std::int32_t> Indexes(const CZQCoordinateAxis& a) {
    std::vector<std::int32_t> out;
    for (const ZQAxisCoordinate& c : a.Coordinates()) out.push_back(c.index);
    return out;
}

// The grid invariant every rebuild keeps.
void ExpectInvariant(const CZQCoordinateAxis& a) {
    // The grid has to cover the axis with no bar to spare: the first entry lies less than one bar
    // left of pixel 0 or on it, the last less than one bar short of the length or on it. With
    // length 100 and bars of 30, a last entry at 90 passes because 70 < 90 <= 100. A failed ASSERT
    // leaves this helper but not the calling test.
    const std::vector<ZQAxisCoordinate>& g = a.Coordinates();
    ASSERT_FALSE(g.empty());
    EXPECT_GT(g.front().pixel, -a.GetBarSize());
    EXPECT_LE(g.front().pixel, 0);
    EXPECT_GT(g.back().pixel, a.Length() - a.GetBarSize());
    EXPECT_LE(g.back().pixel, a.Length());
    for (std::size_t i = 1; i < g.size(); ++i) {
        EXPECT_EQ(g[i].pixel - g[i - 1].pixel, a.GetBarSize());
        EXPECT_EQ(g[i].index - g[i - 1].index, 1);
    }
}

// ---- grids ----------------------------------------------------------------------

struct NewAxisCase {
    std::int32_t length;
    std::vector<std::int32_t> pixels;
};

std::ostream& operator<<(std::ostream& os, const NewAxisCase& c) { return os << "length " << c.length; }

class NewAxisTest : public ::testing::TestWithParam<NewAxisCase> {};

// A new axis has one value unit per pixel, so value and pixel agree and the scale is 1. Index 3
// therefore sits at pixel 90 with value 90.
TEST_P(NewAxisTest, GridFromPixelZeroThirtyApart) {
    CZQCoordinateAxis a(GetParam().length);
    EXPECT_EQ(Pixels(a), GetParam().pixels);
    for (const ZQAxisCoordinate& c : a.Coordinates()) {
        EXPECT_EQ(c.index * 30, c.pixel);
        EXPECT_EQ(c.value, static_cast<double>(c.pixel));
    }
    EXPECT_EQ(a.GetBarSize(), 30);
    EXPECT_EQ(a.GetScale(), 1.0);
}

// Lengths 90 and 30 end exactly on a grid line, which still gets an entry; length 1 has room for
// the one at pixel 0 alone.
INSTANTIATE_TEST_SUITE_P(Lengths, NewAxisTest,
                         ::testing::Values(NewAxisCase{100, {0, 30, 60, 90}}, NewAxisCase{90, {0, 30, 60, 90}},
                                           NewAxisCase{1, {0}}, NewAxisCase{30, {0, 30}}));

// Index -1 asks for the last entry, and an index equal to the size gives null. The pixel lookup
// takes the nearest entry, with the halfway pixel going right: 14 belongs to entry 0 and 15 to
// entry 1. Past the last entry at 90 the half bar ends at 104, so 105 finds nothing, while -20
// still gives the first entry. In the table, -1 stands for null.
TEST(CoordinateAxisTest, CoordinateLookups) {
    CZQCoordinateAxis a(100);
    EXPECT_EQ(a.GetCoordinate(-1), &a.Coordinates().back());
    EXPECT_EQ(a.GetCoordinate(0), &a.Coordinates().front());
    EXPECT_EQ(a.GetCoordinate(a.Size()), nullptr);
    struct { std::int32_t px; std::int32_t entry; } cases[] = {{-20, 0}, {14, 0}, {15, 1}, {104, 3}, {105, -1}};
    for (const auto& c : cases) {
        const ZQAxisCoordinate* e = a.GetCoordinateByPx(c.px);
        if (c.entry < 0) {
            EXPECT_EQ(e, nullptr) << c.px;
        } else {
            EXPECT_EQ(e, &a.Coordinates()[static_cast<std::size_t>(c.entry)]) << c.px;
        }
    }
}

TEST(CoordinateAxisTest, SetBarSizeKeepsTheLastEntryAndRebuildsLeftwards) {
    CZQCoordinateAxis a(100);
    // Copied by value, since the rebuild below may replace the entries that a reference would
    // point at.
    const ZQAxisCoordinate last = a.Coordinates().back();  // {3, 90, 90}
    a.SetBarSize(20);
    EXPECT_EQ(a.Coordinates().back().pixel, last.pixel);
    EXPECT_EQ(a.Coordinates().back().index, last.index);
    EXPECT_EQ(Pixels(a), (std::vector<std::int32_t>{-10, 10, 30, 50, 70, 90}));
    EXPECT_EQ(Indexes(a), (std::vector<std::int32_t>{-2, -1, 0, 1, 2, 3}));
    // The scale is value per pixel. A bar still spans 30 units but is now 20 pixels wide, giving
    // 1.5.
    EXPECT_DOUBLE_EQ(a.GetScale(), 30.0 / 20);
    ExpectInvariant(a);
    // A bar size of zero is refused and the earlier 20 stays.
    a.SetBarSize(0);
    EXPECT_EQ(a.GetBarSize(), 20);
}

// The newest entry keeps its distance from the right edge: 100 - 90 and 150 - 140 are both 10.
// Setting the same length again moves nothing.
TEST(CoordinateAxisTest, GrowingMovesTheGridRightAndFillsLowerIndexes) {
    CZQCoordinateAxis a(100);
    a.SetLength(100);
    EXPECT_EQ(Pixels(a), (std::vector<std::int32_t>{0, 30, 60, 90}));
    a.SetLength(150);
    // Every old entry moved 50 pixels right; lower indexes fill the left end.
    EXPECT_EQ(Pixels(a), (std::vector<std::int32_t>{-10, 20, 50, 80, 110, 140}));
    EXPECT_EQ(Indexes(a), (std::vector<std::int32_t>{-2, -1, 0, 1, 2, 3}));
    ExpectInvariant(a);
}

TEST(CoordinateAxisTest, ScrollAnyDistanceKeepsTheGridWhole) {
    // The deltas range from a bar and a half to both ends of int32, so a scroll that overflowed,
    // or that stopped short of covering the axis, would break the invariant.
    for (std::int32_t delta : {45, -45, 100000, std::numeric_limits<std::int32_t>::max(),
                               std::numeric_limits<std::int32_t>::min()}) {
        CZQCoordinateAxis a(100);
        a.Scroll(delta);
        ExpectInvariant(a);
        // The entry at pixel p still names the index the old lattice put there.
        const ZQAxisCoordinate& c = a.Coordinates().front();
        EXPECT_EQ((std::int64_t{c.index} * 30 + delta - c.pixel) % 30, 0) << delta;
    }
    CZQCoordinateAxis a(100);
    // The old entries move to 45, 75, 105 and 135. The last two lie beyond length 100 and drop
    // out, and indexes -1 and -2 come in at 15 and -15. Values stay tied to their indexes, 30 per
    // index.
    a.Scroll(45);
    EXPECT_EQ(Pixels(a), (std::vector<std::int32_t>{-15, 15, 45, 75}));
    EXPECT_EQ(Indexes(a), (std::vector<std::int32_t>{-2, -1, 0, 1}));
    EXPECT_EQ(Values(a), (std::vector<double>{-60, -30, 0, 30}));
}

// An index before the grid is extrapolated at 30 pixels per index, so -2 lands at -60. An index
// after the last entry is refused and leaves px alone, which the odd starting value 7 makes
// visible.
TEST(CoordinateAxisTest, PixelOfIndexPlacesEarlierIndexesOffTheLeftEdge) {
    CZQCoordinateAxis a(100);  // indexes 0..3 at 0, 30, 60, 90
    std::int32_t px = 7;
    EXPECT_TRUE(a.PixelOfIndex(2, px));
    EXPECT_EQ(px, 60);
    EXPECT_TRUE(a.PixelOfIndex(-2, px));
    EXPECT_EQ(px, -60);
    px = 7;
    EXPECT_FALSE(a.PixelOfIndex(4, px));
    EXPECT_EQ(px, 7);
}

// ---- auto zoom ---------------------------------------------------------------------------

class AutoZoomFixture : public ::testing::Test {
protected:
    // One indicator of the kind over the time axis's visible indexes 0..3.
    StubIndicator& Draw(ZQAxisRangeKind kind, double max, double min) {
        // Stubs are held by pointer, so a returned reference stays valid when a later Draw makes
        // the vector grow. The first stub drawn is also first in the value axis's list, and its
        // kind decides how the range is aligned.
        stubs.push_back(std::make_unique<StubIndicator>(kind));
        StubIndicator& s = *stubs.back();
        s.Fill(0, 4, max, min);
        s.SetAxis(&time, &value);
        time.Attach(&s);
        value.Attach(&s);
        return s;
    }

    // Both axes are declared ahead of the stubs because members are destroyed in reverse order,
    // and a dying indicator takes itself off the lists of its axes.
    CZQCoordinateAxis time{100};
    CZQCoordinateAxis value{300};
    std::vector<std::unique_ptr<StubIndicator>> stubs;  // destroyed before the axes
};

struct KindCase {
    ZQAxisRangeKind kind;
    std::int32_t pixelOf3480;
};

class AutoZoomKindTest : public AutoZoomFixture, public ::testing::WithParamInterface<KindCase> {};

// The range of 40 over at most 300 / 30 = 10 bars gives a raw step of 4, rounded up to 5. Eight
// steps of 5 share 300 pixels at 37 each, which uses 296 and leaves 4. The kind decides how many
// of those 4 go below the minimum: none, half or all of them.
TEST_P(AutoZoomKindTest, LeftoverPixelsFollowTheFirstIndicatorsKind) {
    Draw(GetParam().kind, 3520, 3480);
    value.SetAutoZoom();
    EXPECT_EQ(value.GetBarSize(), 37);
    EXPECT_EQ(value.ValuePerBar(), 5.0);
    EXPECT_EQ(value.GetScale(), 5.0 / 37);
    EXPECT_EQ(value.GetPxByValue(3480), GetParam().pixelOf3480);
    ExpectInvariant(value);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AutoZoomKindTest,
                         ::testing::Values(KindCase{ZQAxisRangeKind::MinAligned, 0}, KindCase{ZQAxisRangeKind::Centred, 2},
                                           KindCase{ZQAxisRangeKind::MaxAligned, 4}));

TEST_F(AutoZoomFixture, CentredRangeGrid) {
    StubIndicator& s = Draw(ZQAxisRangeKind::Centred, 3520, 3480);
    value.SetAutoZoom();
    // The minimum 3480 sits at pixel 2, so one more entry, 3475 at -35, is needed to reach the
    // left edge. The value 3500 is four bars above the minimum: 2 + 4 * 37 = 150.
    EXPECT_EQ(Pixels(value), (std::vector<std::int32_t>{-35, 2, 39, 76, 113, 150, 187, 224, 261, 298}));
    EXPECT_EQ(Values(value).front(), 3475.0);
    EXPECT_EQ(Values(value).back(), 3520.0);
    EXPECT_EQ(value.GetPxByValue(3500), 150);
    EXPECT_NEAR(value.GetValueByPx(150), 3500.0, 1e-9);
    // The zoom placed the records of the visible candles.
    EXPECT_GT(s.At(0).placed, 0);
    EXPECT_GT(s.At(3).placed, 0);
}

// Equal maximum and minimum leave no range to divide, so each side moves out by 5 of 100. The
// range 95 to 105 gives a raw step of 1, and the next round step strictly above it is 2.
TEST_F(AutoZoomFixture, FlatRangeIsWidenedByFivePercent) {
    Draw(ZQAxisRangeKind::Centred, 100, 100);
    value.SetAutoZoom();
    EXPECT_EQ(value.ValuePerBar(), 2.0);
    EXPECT_EQ(value.GetPxByValue(95), 0);
    EXPECT_EQ(value.GetPxByValue(105), 300);
}

// The stub is attached but has no records, so there is no range to fit. Bar size and step stay at
// the 30 of a new axis.
TEST_F(AutoZoomFixture, NoDataGivesZeroAtPixelZeroWithTheEarlierStep) {
    stubs.push_back(std::make_unique<StubIndicator>());
    stubs.back()->SetAxis(&time, &value);
    value.Attach(stubs.back().get());
    value.SetAutoZoom();
    EXPECT_EQ(value.Coordinates().front().pixel, 0);
    EXPECT_EQ(value.Coordinates().front().value, 0.0);
    EXPECT_EQ(value.ValuePerBar(), 30.0);
    EXPECT_EQ(value.GetBarSize(), 30);
}

struct BadRangeCase {
    const char* name;
    double max, min;
};

std::ostream& operator<<(std::ostream& os, const BadRangeCase& c) { return os << c.name; }

class BadRangeTest : public AutoZoomFixture, public ::testing::WithParamInterface<BadRangeCase> {};

// A bar whose high lies below its low, or a NaN or infinite price, must end in
// the fallback grid instead of a search for a step that never ends.
TEST_P(BadRangeTest, FallsBackToTheMinimumSpacingGrid) {
    // The stub passes these values on unchecked, so rejecting them is left to the axis.
    Draw(ZQAxisRangeKind::Centred, GetParam().max, GetParam().min);
    value.SetAutoZoom();
    EXPECT_EQ(value.GetBarSize(), 30);
    EXPECT_EQ(value.ValuePerBar(), 30.0);
    EXPECT_EQ(value.Coordinates().front().pixel, 0);
    EXPECT_EQ(value.Coordinates().front().value, 0.0);
    ExpectInvariant(value);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The first case makes a range of -20. In the others a NaN or an infinity carries over into the
// difference of maximum and minimum.
INSTANTIATE_TEST_SUITE_P(Ranges, BadRangeTest,
                         ::testing::Values(BadRangeCase{"HighBelowLow", 90, 110}, BadRangeCase{"NaNHigh", kNaN, 100},
                                           BadRangeCase{"NaNLow", 100, kNaN}, BadRangeCase{"InfiniteHigh", kInf, 100},
                                           BadRangeCase{"BothInfinite", kInf, -kInf}));

// The scale is 1, so the pixel would equal the value. Converting a double outside int32 to an
// integer is undefined in C++, hence the limits at both ends and 0 for NaN.
TEST(CoordinateAxisTest, PixelConversionsSaturate) {
    CZQCoordinateAxis a(100);
    EXPECT_EQ(a.GetPxByValue(kNaN), 0);
    EXPECT_EQ(a.GetPxByValue(1e300), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(a.GetPxByValue(-1e300), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(a.GetPxByValue(kInf), std::numeric_limits<std::int32_t>::max());
}

// The outputs start with four different odd values, so a refused call that wrote to one of them
// would show. The refusals are, in turn, a range of zero, a length of 20 too short for one bar of
// 30, a minimum bar size of 0, and a difference of 2e308 that overflows to infinity.
TEST(CoordinateAxisTest, CalcValueGridRefusesWhatHasNoGrid) {
    std::int32_t bar = 11, first = 12;
    double step = 13, value0 = 14;
    EXPECT_FALSE(CZQCoordinateAxis::CalcValueGrid(300, 30, bar, step, first, value0, 100, 100, ZQAxisRangeKind::Centred));
    EXPECT_FALSE(CZQCoordinateAxis::CalcValueGrid(20, 30, bar, step, first, value0, 200, 100, ZQAxisRangeKind::Centred));
    EXPECT_FALSE(CZQCoordinateAxis::CalcValueGrid(300, 0, bar, step, first, value0, 200, 100, ZQAxisRangeKind::Centred));
    EXPECT_FALSE(CZQCoordinateAxis::CalcValueGrid(300, 30, bar, step, first, value0, 1e308, -1e308, ZQAxisRangeKind::Centred));
    // A finite range so wide that its power of ten is not a double: one grid step
    // of the axis would overflow, and the search for it must not run forever.
    EXPECT_FALSE(CZQCoordinateAxis::CalcValueGrid(30, 30, bar, step, first, value0, 1.5e308, 0, ZQAxisRangeKind::Centred));
    EXPECT_EQ(bar, 11);
    EXPECT_EQ(first, 12);
    EXPECT_EQ(step, 13);
    EXPECT_EQ(value0, 14);
    // A negative minimum: the first value is truncated toward zero, above it.
    ASSERT_TRUE(CZQCoordinateAxis::CalcValueGrid(300, 30, bar, step, first, value0, 7, -13, ZQAxisRangeKind::MinAligned));
    EXPECT_EQ(step, 5.0);  // raw step 2 is not above 2: the next of 1, 2, 5
    EXPECT_EQ(value0, -10.0);
    // The range of 20 takes 4 steps of 5, and 300 / 4 = 75 pixels each.
    EXPECT_EQ(bar, 75);
    // The minimum -13 sits at pixel 0, so -10 lies 3 units above it: 3 / 5 * 75 = 45.
    EXPECT_EQ(first, 45);
}

// The fit decides the bar size while auto zoom is on, so the 10 is dropped and the grid keeps its
// 37.
TEST_F(AutoZoomFixture, SetBarSizeIsIgnoredWhileAutoZoomIsOn) {
    Draw(ZQAxisRangeKind::Centred, 3520, 3480);
    value.SetAutoZoom();
    const std::vector<std::int32_t> before = Pixels(value);
    value.SetBarSize(10);
    EXPECT_EQ(value.GetBarSize(), 37);
    EXPECT_EQ(Pixels(value), before);
}

// Both indicators share the value axis, but each one's visible range has to come from its own time
// axis. The fit then covers 3400 to 3600. Had b been read over indexes 0..3, its 8000 to 9000
// would have stretched the grid.
TEST_F(AutoZoomFixture, SharedValueAxisTakesEachIndicatorOverItsOwnTimeAxis) {
    CZQCoordinateAxis otherTime(100);
    otherTime.Scroll(-300);  // shows indexes 10..13
    StubIndicator& a = Draw(ZQAxisRangeKind::Centred, 3520, 3480);
    // Declared after otherTime, so it is destroyed first and can still detach from that axis; the
    // fixture's value axis outlives both.
    StubIndicator b;
    b.Fill(0, 4, 9000, 8000);   // not visible on its own time axis
    b.Fill(10, 4, 3600, 3400);  // visible
    b.SetAxis(&otherTime, &value);
    otherTime.Attach(&b);
    value.Attach(&b);
    value.SetAutoZoom();
    EXPECT_LE(value.Coordinates().front().value, 3400.0);
    EXPECT_GE(value.Coordinates().back().value, 3580.0);
    EXPECT_LT(value.Coordinates().back().value, 8000.0);
    // The logged ranges include their last index: four visible bars give 0 to 3.
    EXPECT_EQ(a.updates.back(), std::make_pair(0, 3));
    EXPECT_EQ(b.updates.back(), std::make_pair(10, 13));
}

// The stranger was never attached, so the list keeps its one indicator. The extra entry in the
// update log shows that the re-fit ran all the same. Null is accepted too.
TEST_F(AutoZoomFixture, RemovingAnIndicatorNotDrawnOnlyRefitsTheOthers) {
    StubIndicator& s = Draw(ZQAxisRangeKind::Centred, 3520, 3480);
    value.SetAutoZoom();
    StubIndicator stranger;
    const std::size_t before = s.updates.size();
    value.RemoveIndicator(&stranger);
    EXPECT_GT(s.updates.size(), before);
    EXPECT_EQ(value.Indicators().size(), 1u);
    value.RemoveIndicator(nullptr);
}

TEST_F(AutoZoomFixture, RefreshRangeUpdatesTheVisibleRangeOrOnlyRefits) {
    StubIndicator& s = Draw(ZQAxisRangeKind::Centred, 3520, 3480);
    // Drops whatever attaching may have logged, so the counts below belong to RefreshRange alone.
    s.updates.clear();
    time.RefreshRange(0, 3);
    ASSERT_EQ(s.updates.size(), 1u);
    EXPECT_EQ(s.updates[0], std::make_pair(0, 3));
    s.updates.clear();
    // The grid ends at index 3, yet the range is passed on as given and not cut to it.
    time.RefreshRange(2, 10);
    EXPECT_EQ(s.updates[0], std::make_pair(2, 10));
    s.updates.clear();
    time.RefreshRange(-5, 10);  // wider on both sides than the grid: only a re-fit
    EXPECT_TRUE(s.updates.empty());
}

// ---- the indicator interface --------------------------------------------------------------

TEST(IndicatorInterfaceTest, DefaultsAndMaxMin) {
    // An indicator without records reports no value and no range, and leaves the caller's
    // variables as they were.
    StubIndicator s;
    double v = 7;
    EXPECT_FALSE(s.GetValue(0, v));
    EXPECT_EQ(v, 7);
    EXPECT_EQ(s.GetCount(), 0);
    s.OnIndicatorRemoved(&s);

    double max = 1, min = -1;
    EXPECT_FALSE(s.GetMaxMin(0, 10, max, min));
    EXPECT_EQ(max, 1);
    EXPECT_EQ(min, -1);
    // One record at index 5 within 0..10, so the indexes without a record must be skipped. The
    // earlier min of -1 is below 8, and the result 8 shows that the first record found replaces
    // the old values instead of widening them.
    s.Fill(5, 1, 12, 8);
    EXPECT_TRUE(s.GetMaxMin(0, 10, max, min));
    EXPECT_EQ(max, 12);
    EXPECT_EQ(min, 8);
    // A range whose begin lies after its end holds nothing, even though index 5 is between the
    // two.
    EXPECT_FALSE(s.GetMaxMin(10, 0, max, min));
}

// Placing a record takes a time axis for one direction and a value axis for the other. With one of
// them null no record is touched, and with both set the end index 2 is included.
TEST(IndicatorInterfaceTest, UpdateCoordinatesNeedsBothAxes) {
    CZQCoordinateAxis time(100);
    StubIndicator s;
    s.Fill(0, 3, 1, 0);
    s.SetAxis(&time, nullptr);
    s.UpdateCoordinates(0, 2);
    EXPECT_EQ(s.At(0).placed, 0);
    s.SetAxis(&time, &time);
    s.UpdateCoordinates(0, 2);
    EXPECT_EQ(s.At(2).placed, 1);
    // One axis in both roles is forgotten in both.
    s.RemoveAxis(&time);
    EXPECT_EQ(s.GetTimeAxis(), nullptr);
    EXPECT_EQ(s.GetValueAxis(), nullptr);
}

TEST(IndicatorInterfaceTest, DestructionLeavesBothAxes) {
    CZQCoordinateAxis time(100), value(100);
    {
        StubIndicator never;  // no axes: touches none
    }
    auto s = std::make_unique<StubIndicator>();
    s->SetAxis(&time, &value);
    time.Attach(s.get());
    value.Attach(s.get());
    // A second Attach is refused, so the indicator is listed once and a single removal clears it.
    EXPECT_FALSE(time.Attach(s.get()));
    // Destroyed while both axes are still alive, as the destructor reaches into their lists.
    s.reset();
    EXPECT_TRUE(time.Indicators().empty());
    EXPECT_TRUE(value.Indicators().empty());
}

}  // namespace
