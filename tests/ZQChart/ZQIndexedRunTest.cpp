// The index-with-offset run under the bar list, the candles and every
// indicator's records, and the round step of the value grids.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "ZQIndexedRun.h"
#include "ZQRoundStep.h"

namespace {

std::vector<int> Values(const CZQIndexedRun<int>& run) { return std::vector<int>(run.begin(), run.end()); }

TEST(IndexedRunTest, IndexesHandedOutKeepNamingTheirElementsAsOlderOnesArrive) {
    CZQIndexedRun<int> run;
    EXPECT_EQ(run.At(0), nullptr);
    EXPECT_EQ(run.First(), nullptr);
    for (int v : {10, 11, 12}) run.Append(v);
    int* eleven = run.At(1);
    ASSERT_NE(eleven, nullptr);

    // Batches oldest first, then one at a time, many times over: the storage
    // moves now and then, the indexes never.
    std::vector<int> expected = {10, 11, 12};
    for (int batch = 0; batch < 50; ++batch) {
        const std::vector<int> older = {-2 * batch - 2, -2 * batch - 1};
        run.Prepend(older);
        expected.insert(expected.begin(), older.begin(), older.end());
        run.PushFront(-1000 - batch);
        expected.insert(expected.begin(), -1000 - batch);
    }
    ASSERT_EQ(Values(run), expected);
    EXPECT_EQ(run.Count(), 153);
    EXPECT_EQ(run.BeginIndex(), -150);
    EXPECT_EQ(run.EndIndex(), 3);
    EXPECT_EQ(*run.At(0), 10);
    EXPECT_EQ(*run.At(2), 12);
    EXPECT_EQ(*run.At(-1), -1);
    EXPECT_EQ(*run.At(-150), -1049);
    EXPECT_EQ(run.At(-151), nullptr);
    EXPECT_EQ(run.At(3), nullptr);
    EXPECT_EQ(*run.First(), -1049);
    EXPECT_EQ(*run.Last(), 12);
}

TEST(IndexedRunTest, EndsComeOffAndClearKeepsNothing) {
    CZQIndexedRun<int> run;
    for (int v : {1, 2, 3, 4}) run.Append(v);
    run.PushFront(0);
    run.RemoveFirst();  // the 0 again: index 0 still names the 1
    EXPECT_EQ(run.BeginIndex(), 0);
    EXPECT_EQ(*run.At(0), 1);
    run.RemoveFirst();
    EXPECT_EQ(run.BeginIndex(), 1);
    EXPECT_EQ(*run.At(1), 2);
    run.RemoveLast();
    EXPECT_EQ(Values(run), (std::vector<int>{2, 3}));
    EXPECT_EQ(run.EndIndex(), 3);

    run.Clear();
    EXPECT_TRUE(run.Empty());
    EXPECT_EQ(run.BeginIndex(), 0);
    EXPECT_EQ(run.EndIndex(), 0);
    EXPECT_EQ(run.At(1), nullptr);
    run.RemoveFirst();  // on an empty run: nothing
    run.RemoveLast();
    EXPECT_EQ(run.Offset(), 0);
    run.Append(7);
    EXPECT_EQ(*run.At(0), 7);
}

TEST(IndexedRunTest, OffsetAndEndIndexSaturateInsideInt32) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    CZQIndexedRun<int> run;
    run.Append(5);
    run.Append(6);
    run.SetOffset(std::int64_t{-kMax} - 10);  // the newest element pushed to the top
    EXPECT_EQ(run.Offset(), -kMax);
    EXPECT_EQ(run.BeginIndex(), kMax);
    EXPECT_EQ(run.EndIndex(), kMax);
    EXPECT_EQ(*run.At(kMax), 5);
    run.SetOffset(std::int64_t{kMax} + 10);
    EXPECT_EQ(run.Offset(), kMax);
    EXPECT_EQ(run.BeginIndex(), -kMax);
    run.PushFront(4);  // cannot go lower: the offset stays at its bound
    EXPECT_EQ(run.Offset(), kMax);
}

struct StepCase {
    double raw;
    double step;  // 0: no step
};

TEST(RoundStepTest, FirstOfOneTwoFiveTenTimesThePowerStrictlyAboveRaw) {
    const StepCase cases[] = {
        {25.0, 50.0}, {20.0, 50.0}, {1.0, 2.0},   {0.3, 0.5},  {0.07, 0.1}, {7.0, 10.0},
        {1.5, 2.0},   {123.0, 200.0}, {3e5, 5e5}, {0.0, 0.0}, {-3.0, 0.0}, {NAN, 0.0},
        {INFINITY, 0.0}, {1.7e308, 0.0},
    };
    for (const StepCase& c : cases) {
        double step = -1.0;
        const bool found = ZQRoundStep(c.raw, step);
        if (c.step == 0.0) {
            EXPECT_FALSE(found) << c.raw;
            EXPECT_EQ(step, -1.0) << c.raw;
        } else {
            EXPECT_TRUE(found) << c.raw;
            EXPECT_DOUBLE_EQ(step, c.step) << c.raw;
        }
    }
}

}  // namespace
