// The tick chart's value axes: even and round-step layouts with their ticks,
// ranges kept symmetric around a centre, the ranges and lengths that are
// refused (the last layout stays whole), and the scale after a symmetry change.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ZQTickValueAxis.h"

namespace {

struct TickValue {
    float pixel;
    double value;
};

// One layout to check: the settings and the range asked for, then everything the axis must report.
// laidMax and laidMin differ from max and min only where symmetry widens the range. The ticks run
// upwards from pixel 0 at laidMin, so there is one more of them than tickCount, which counts the
// spacings.
struct LayoutCase {
    std::string name;
    std::int32_t mode;
    std::uint32_t length;
    bool symmetric;
    double centre;
    double max, min;  // asked for
    double laidMax, laidMin;
    std::int32_t tickCount;
    float spacing;
    double pixelsPerUnit, step;
    std::vector<TickValue> ticks;
};

// Lets GoogleTest print a failing case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const LayoutCase& c) { return os << c.name; }

// Value step of the 300 pixel even case: spacings of 50 pixels at 30 pixels per unit, about 1.667.
const double kThird = 50.0 / 30.0;

// Expected numbers are worked out by hand. For example, EvenSymmetricWidensTheShorterSide asks for
// 3020 to 3110 around 3050: the sides are 30 and 60, the longer one counts for both, and the range
// becomes 2990 to 3110. Over 300 pixels that is 2.5 pixels per unit, so six spacings of 50 pixels
// are worth 20 each.
std::vector<LayoutCase> LayoutCases() {
    return {
        {"EvenTwoSteps", 0, 100, false, 5, 10, 0, 10, 0, 2, 50, 10, 5, {{0, 0}, {50, 5}, {100, 10}}},
        {"EvenSearchesAnEvenCount", 0, 300, false, 5, 10, 0, 10, 0, 6, 50, 30, kThird,
         {{0, 0}, {50, kThird}, {100, 2 * kThird}, {150, 3 * kThird}, {200, 4 * kThird}, {250, 5 * kThird}, {300, 10}}},
        // The centre plays no part without symmetry: a price range far from it lays out.
        {"EvenAwayFromTheCentre", 0, 100, false, 5, 3100, 3000, 3100, 3000, 2, 50, 1, 50,
         {{0, 3000}, {50, 3050}, {100, 3100}}},
        {"EvenSymmetricWidensTheShorterSide", 0, 300, true, 3050, 3110, 3020, 3110, 2990, 6, 50, 2.5, 20,
         {{0, 2990}, {50, 3010}, {100, 3030}, {150, 3050}, {200, 3070}, {250, 3090}, {300, 3110}}},
        {"EvenSymmetricBelow", 0, 100, true, 3050, 3060, 3000, 3100, 3000, 2, 50, 1, 50,
         {{0, 3000}, {50, 3050}, {100, 3100}}},
        {"RoundStep", 1, 100, false, 5, 3100, 3000, 3100, 3000, 2, 50, 1, 50, {{0, 3000}, {50, 3050}, {100, 3100}}},
        // 2 x 10 is not above 20: the step is 50 and 80 takes two of them.
        {"RoundStepStrictlyAboveTheRaw", 1, 100, false, 5, 80, 0, 80, 0, 2, 50, 1, 50, {{0, 0}, {50, 50}, {100, 100}}},
        {"RoundStepTwo", 1, 250, false, 5, 10, 0, 10, 0, 5, 50, 25, 2,
         {{0, 0}, {50, 2}, {100, 4}, {150, 6}, {200, 8}, {250, 10}}},
        {"RoundStepStartsAtTheMinimum", 1, 100, false, 5, 3093, 3007, 3093, 3007, 2, 50, 1, 50,
         {{0, 3007}, {50, 3057}, {100, 3107}}},
        {"RoundStepSymmetric", 1, 100, true, 3050, 3100, 3020, 3100, 3000, 2, 50, 1, 50,
         {{0, 3000}, {50, 3050}, {100, 3100}}},
        {"ModeIsTheLowByte", 256, 100, false, 5, 3100, 3000, 3100, 3000, 2, 50, 1, 50,
         {{0, 3000}, {50, 3050}, {100, 3100}}},
    };
}

class TickValueAxisLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Symmetry has to be set before the range, because switching it on collapses the current range
// onto the centre. A case added here also needs a laid range of at least 7 units if the last round
// trip is to stay inside it.
TEST_P(TickValueAxisLayoutTest, RangeGivesScaleAndTicks) {
    const LayoutCase& c = GetParam();
    CZQTickValueAxis axis(c.mode);
    axis.SetAxisLength(c.length);
    axis.SetCentreSymmetry(c.symmetric, c.centre);
    ASSERT_TRUE(axis.SetRange(c.max, c.min));
    EXPECT_DOUBLE_EQ(axis.MaxValue(), c.laidMax);
    EXPECT_DOUBLE_EQ(axis.MinValue(), c.laidMin);
    EXPECT_EQ(axis.TickCount(), c.tickCount);
    EXPECT_FLOAT_EQ(axis.Spacing(), c.spacing);
    EXPECT_DOUBLE_EQ(axis.PixelsPerUnit(), c.pixelsPerUnit);
    EXPECT_NEAR(axis.Step(), c.step, 1e-9);
    // Fatal on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(axis.Ticks().size(), c.ticks.size());
    for (std::size_t i = 0; i < c.ticks.size(); ++i) {
        EXPECT_FLOAT_EQ(axis.Ticks()[i].pixel, c.ticks[i].pixel) << i;
        EXPECT_NEAR(axis.Ticks()[i].value, c.ticks[i].value, 1e-9) << i;
    }
    // Compared without tolerance, unlike the other ticks. An even number of spacings gives an odd
    // number of ticks, so the middle one exists: with six spacings it is index 3 of 7, at pixel
    // 150 for the centre 3050. Round-step layouts are left out of this check.
    if (c.symmetric && c.mode == 0) {  // the middle tick is the centre exactly
        const ZQTickAxisTick& middle = axis.Ticks()[axis.Ticks().size() / 2];
        EXPECT_EQ(middle.value, c.centre);
        EXPECT_EQ(middle.pixel, static_cast<float>((c.centre - axis.MinValue()) * axis.PixelsPerUnit()));
    }
    EXPECT_DOUBLE_EQ(axis.PixelOf(c.laidMin), 0.0);
    // The top of the range need not lie at the full axis length. In RoundStepStartsAtTheMinimum
    // 3093 lies at pixel 86, while the last tick is at pixel 100 and stands for 3107, above the
    // maximum.
    EXPECT_DOUBLE_EQ(axis.PixelOf(c.laidMax), (c.laidMax - c.laidMin) * c.pixelsPerUnit);
    EXPECT_DOUBLE_EQ(axis.ValueOf(axis.PixelOf(c.laidMin + 7)), c.laidMin + 7);
}

// The case name becomes part of the test name, so it must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Cases, TickValueAxisLayoutTest, ::testing::ValuesIn(LayoutCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& i) { return i.param.name; });

// No setter is called here: a new axis already has a length of 100 pixels and a usable layout in
// either mode. The other tests rely on that length when they set only a range.
TEST(TickValueAxisTest, ConstructionLaysOutZeroToTen) {
    for (std::int32_t mode : {0, 1}) {
        CZQTickValueAxis axis(mode);
        ASSERT_EQ(axis.Ticks().size(), 3u) << mode;
        EXPECT_EQ(axis.Ticks()[1].pixel, 50.0f);
        EXPECT_EQ(axis.Ticks()[1].value, 5.0);
        EXPECT_EQ(axis.Ticks()[2].value, 10.0);
        EXPECT_EQ(axis.PixelsPerUnit(), 10.0);
    }
}

// Copy of all that a layout determines, held by value so that later calls on the axis cannot alter
// it. Ticks are stored as pairs because pairs compare with ==, which lets two whole lists be
// checked at once.
struct Snapshot {
    double max, min, ppu, step;
    float spacing;
    std::vector<std::pair<float, double>> ticks;
};

Snapshot Take(const CZQTickValueAxis& a) {
    Snapshot s{a.MaxValue(), a.MinValue(), a.PixelsPerUnit(), a.Step(), a.Spacing(), {}};
    for (const ZQTickAxisTick& t : a.Ticks()) s.ticks.emplace_back(t.pixel, t.value);
    return s;
}

// Compares exactly, as a kept layout must hold the same numbers and not merely close ones. Pass
// rangeToo as false where the call may move the minimum and maximum but must leave scale and ticks
// alone.
void ExpectSame(const Snapshot& a, const Snapshot& b, bool rangeToo) {
    if (rangeToo) {
        EXPECT_EQ(a.max, b.max);
        EXPECT_EQ(a.min, b.min);
    }
    EXPECT_EQ(a.ppu, b.ppu);
    EXPECT_EQ(a.step, b.step);
    EXPECT_EQ(a.spacing, b.spacing);
    EXPECT_EQ(a.ticks, b.ticks);
}

TEST(TickValueAxisTest, RefusedRangesChangeNothing) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        // Empty, reversed, not a number and infinite ranges. In the last pair both ends are
        // finite, but their difference of 2e308 overflows a double.
        double max, min;
    } refused[] = {{100, 100}, {90, 100}, {nan, 3000}, {3100, nan}, {inf, 3000}, {3100, -inf}, {1e308, -1e308}};
    for (std::int32_t mode : {0, 1}) {
        for (bool symmetric : {false, true}) {
            CZQTickValueAxis axis(mode);
            axis.SetCentreSymmetry(symmetric, 3050);
            ASSERT_TRUE(axis.SetRange(3100, 3000));
            const Snapshot before = Take(axis);
            for (const auto& r : refused) {
                EXPECT_FALSE(axis.SetRange(r.max, r.min)) << r.max << " " << r.min;
                ExpectSame(Take(axis), before, true);
            }
        }
    }
    // A centre so far out that the widened range is no finite number.
    CZQTickValueAxis axis(0);
    axis.SetCentreSymmetry(true, 3050);
    ASSERT_TRUE(axis.SetRange(3100, 3000));
    const Snapshot before = Take(axis);
    axis.SetCentreSymmetry(true, 1.7e308);
    // A second snapshot is needed because setting the centre has already moved the range. The
    // refused call must leave this collapsed range as it is, while scale and ticks still match the
    // first snapshot. The distance from the centre to the asked minimum would be 3.4e308, beyond a
    // double.
    const Snapshot collapsed = Take(axis);
    EXPECT_FALSE(axis.SetRange(3100, -1.7e308));
    ExpectSame(Take(axis), collapsed, true);
    ExpectSame(Take(axis), before, false);
}

// A false result has two meanings. Ranges refused outright leave the axis untouched, but here the
// new minimum and maximum are taken over and only the scale and ticks stay from the last layout
// that worked.
TEST(TickValueAxisTest, AFiniteRangeThatCannotBeLaidOutKeepsTheLastLayout) {
    for (std::int32_t mode : {0, 1}) {
        CZQTickValueAxis axis(mode);
        ASSERT_TRUE(axis.SetRange(3100, 3000));
        const Snapshot before = Take(axis);
        EXPECT_FALSE(axis.SetRange(3000 + 1e-9, 3000));  // narrower than the axis can show
        ExpectSame(Take(axis), before, false);
        EXPECT_EQ(axis.MinValue(), 3000);
        EXPECT_EQ(axis.MaxValue(), 3000 + 1e-9);
    }
    CZQTickValueAxis even(0);
    const Snapshot before = Take(even);
    // Twice 1e12 over the default 100 pixels gives 5e-11 pixels per unit.
    EXPECT_FALSE(even.SetRange(1e12, -1e12));  // under 1e-10 pixels per unit
    ExpectSame(Take(even), before, false);
}

TEST(TickValueAxisTest, LengthsBelowTwoSpacingsOrAboveInt32AreIgnored) {
    for (std::int32_t mode : {0, 1}) {
        CZQTickValueAxis axis(mode);
        ASSERT_TRUE(axis.SetRange(3100, 3000));
        // 49 is the last length that is too short and 0x80000000 is the first that no longer fits
        // a signed 32-bit integer.
        for (std::uint32_t px : {0u, 40u, 49u, 0x80000000u, 0xffffffffu}) {
            axis.SetAxisLength(px);
            EXPECT_EQ(axis.Length(), 100) << px;
            EXPECT_EQ(axis.Ticks().size(), 3u) << px;
        }
        // An accepted length lays out the held range at once, without another SetRange: 100 units
        // over 50 pixels put 3100 at pixel 50.
        axis.SetAxisLength(50);
        EXPECT_EQ(axis.Length(), 50);
        EXPECT_EQ(axis.Ticks().back().pixel, 50.0f);
        EXPECT_DOUBLE_EQ(axis.PixelOf(3100), 50.0);
    }
}

TEST(TickValueAxisTest, SymmetryCollapsesTheRangeOntoTheCentreUntilTheNextRange) {
    CZQTickValueAxis axis(0);
    ASSERT_TRUE(axis.SetRange(3100, 3000));
    const Snapshot before = Take(axis);
    axis.SetCentreSymmetry(true, 3050);
    EXPECT_TRUE(axis.IsCentreSymmetric());
    EXPECT_EQ(axis.MinValue(), 3050);
    EXPECT_EQ(axis.MaxValue(), 3050);
    ExpectSame(Take(axis), before, false);
    // The scale is still 1 pixel per unit from the range of 100 over 100 pixels, but pixel 0 now
    // stands for 3050.
    EXPECT_DOUBLE_EQ(axis.PixelOf(3060), 10.0);  // the old scale from the centre
    EXPECT_DOUBLE_EQ(axis.ValueOf(10.0), 3060.0);

    axis.SetCentreSymmetry(true, std::numeric_limits<double>::quiet_NaN());  // ignored
    EXPECT_EQ(axis.Centre(), 3050);
    // The sides around 3050 are 20 and 10, so the minimum moves down to 3030. That result also
    // shows that the centre survived the ignored call.
    EXPECT_TRUE(axis.SetRange(3070, 3040));
    EXPECT_EQ(axis.MinValue(), 3030);
    EXPECT_EQ(axis.MaxValue(), 3070);

    axis.SetCentreSymmetry(false, 3050);
    EXPECT_FALSE(axis.IsCentreSymmetric());
    // The same range as before, now kept as asked: the minimum stays at 3040 instead of 3030.
    EXPECT_TRUE(axis.SetRange(3070, 3040));
    EXPECT_EQ(axis.MinValue(), 3040);
}

}  // namespace
