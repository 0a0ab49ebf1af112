// Axes, factories and attachments torn down in every order: nothing freed
// twice, nothing left pointing at what went (run under ASan to see the latter).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "ZQChartHost.h"

using ZQChartTest::Bj;
using ZQChartTest::ChartHost;
using ZQChartTest::Tick;

namespace {

std::vector<ZQKLineRecord> Evening(double price, int from = 0, int to = 20) {
    std::vector<ZQKLineRecord> r;
    for (int m = from; m < to; ++m) r.push_back(Tick(Bj(2026, 1, 6, 21, m), Bj(2026, 1, 7), price + m, 10 * (m + 1)));
    return r;
}

using ChartLifetimeTest = ChartHost;

// Every axis export given a handle that names no axis: nothing done, 0 or null.
void ExpectNoAxis(CZQCoordinateAxis* axis) {
    ZQCoordinateAxisSetMinBarSize(axis, 1);
    ZQCoordinateAxisSetLength(axis, 1);
    ZQCoordinateAxisSetBarSize(axis, 1);
    ZQCoordinateAxisSetAutoZoom(axis);
    ZQCoordinateAxisScroll(axis, 1);
    EXPECT_EQ(ZQCoordinateAxisGetBarSize(axis), 0);
    EXPECT_EQ(ZQCoordinateAxisSize(axis), 0);
    EXPECT_EQ(ZQCoordinateAxisGetScale(axis), 0.0);
    EXPECT_EQ(ZQCoordinateAxisGetValueByPx(axis, 1), 0.0);
    EXPECT_EQ(ZQCoordinateAxisGetPxByValue(axis, 1.0), 0);
    EXPECT_EQ(ZQCoordinateAxisGetCoordinate(axis, 0), nullptr);
    EXPECT_EQ(ZQCoordinateAxisGetCoordinateByPx(axis, 0), nullptr);
}

// A's candlestick on its own time axis TA and B's value axis VB; B's on A's
// axis VA as both time and value axis; B's axis TB drawn on by nobody.
TEST_F(ChartLifetimeTest, DestroyingAxesAndFactoriesInEveryOrder) {
    enum Object { A, B, TA, VA, TB, VB, kObjects };
    std::array<int, kObjects> order = {A, B, TA, VA, TB, VB};
    int runs = 0;
    do {
        CZQKLineFactory* f[2] = {Make(1, ZQPeriodMinute), Make(1, ZQPeriodMinute)};
        CZQCoordinateAxis* axis[kObjects] = {};
        axis[TA] = ZQCoordinateAxisCreate(f[0], 300);
        axis[VA] = ZQCoordinateAxisCreate(f[0], 200);
        axis[TB] = ZQCoordinateAxisCreate(f[1], 300);
        axis[VB] = ZQCoordinateAxisCreate(f[1], 200);
        const int owner[kObjects] = {-1, -1, A, A, B, B};
        ZQSetIndicatorAxis(ZQIndicatorGetCandlestick(f[0]), axis[TA], axis[VB]);
        ZQSetIndicatorAxis(ZQIndicatorGetCandlestick(f[1]), axis[VA], axis[VA]);
        ZQCoordinateAxisSetAutoZoom(axis[VA]);
        ZQCoordinateAxisSetAutoZoom(axis[VB]);
        Feed(f[0], Evening(100), ZQPeriodMinute);
        Feed(f[1], Evening(5000), ZQPeriodMinute);

        bool alive[kObjects] = {true, true, true, true, true, true};
        int minute = 19;  // the bars so far end at minute 19
        for (int o : order) {
            if (o == A || o == B) {
                ZQFactoryDestory(f[o]);
                Forget(f[o]);
                alive[o] = false;
                for (int a = TA; a < kObjects; ++a)
                    if (owner[a] == o) alive[a] = false;  // its axes went with it
            } else if (alive[o]) {
                const int other = owner[o] == A ? B : A;
                if (alive[other]) ZQCoordinateAxisDestroy(f[other], axis[o]);  // not its axis: ignored
                EXPECT_GT(ZQCoordinateAxisSize(axis[o]), 0);
                ZQCoordinateAxisDestroy(f[owner[o]], axis[o]);
                ZQCoordinateAxisDestroy(f[owner[o]], axis[o]);  // already gone: ignored
                alive[o] = false;
            }
            // What is left keeps working.
            ++minute;
            for (int k : {A, B}) {
                if (!alive[k]) continue;
                Feed(f[k], Evening(k == A ? 100 : 5000, minute, minute + 1), ZQPeriodMinute);
                IZQChartIndicator* c = ZQIndicatorGetCandlestick(f[k]);
                EXPECT_EQ(ZQIndicatorGetCandlestickData(c, -1000), nullptr);
                const ZQCandleStickData* newest = ZQIndicatorGetCandlestickByUpdateTime(c, Bj(2026, 1, 6, 21, minute));
                ASSERT_NE(newest, nullptr);
                EXPECT_EQ(newest->close, (k == A ? 100 : 5000) + minute);
            }
            for (int a = TA; a < kObjects; ++a) {
                if (!alive[a]) continue;
                ZQCoordinateAxisScroll(axis[a], 1);
                ZQCoordinateAxisSetLength(axis[a], 250 + minute);
            }
        }
        ++runs;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(runs, 720);
}

struct LeaveCase {
    const char* name;
    bool reattach;  // to axes of its own, else detached from both
};

class ChartLeaveAxisTest : public ChartHost, public ::testing::WithParamInterface<LeaveCase> {};

// An indicator that moves away from an axis, or is detached, is no longer
// drawn there: the axis stops fitting it, and its later destruction leaves
// nothing behind on the axis.
TEST_P(ChartLeaveAxisTest, AnAxisLeftNoLongerHoldsTheIndicator) {
    CZQKLineFactory* a = Make(1, ZQPeriodMinute);
    CZQKLineFactory* b = Make(1, ZQPeriodMinute);
    CZQCoordinateAxis* ta = ZQCoordinateAxisCreate(a, 300);
    CZQCoordinateAxis* va = ZQCoordinateAxisCreate(a, 200);
    ZQCoordinateAxisSetAutoZoom(va);
    ZQSetIndicatorAxis(ZQIndicatorGetCandlestick(a), ta, va);
    ZQSetIndicatorAxis(ZQIndicatorGetCandlestick(b), ta, va);
    Feed(a, Evening(100), ZQPeriodMinute);
    Feed(b, Evening(5000), ZQPeriodMinute);
    ASSERT_GT(ZQCoordinateAxisGetValueByPx(va, 200), 5019);  // the top of the axis

    if (GetParam().reattach) {
        CZQCoordinateAxis* tb = ZQCoordinateAxisCreate(b, 300);
        CZQCoordinateAxis* vb = ZQCoordinateAxisCreate(b, 200);
        ZQSetIndicatorAxis(ZQIndicatorGetCandlestick(b), tb, vb);
    } else {
        ZQSetIndicatorAxis(ZQIndicatorGetCandlestick(b), nullptr, nullptr);
    }
    EXPECT_LT(ZQCoordinateAxisGetValueByPx(va, 200), 1000);
    ZQFactoryDestory(b);
    Forget(b);
    // A's axes are used without reaching the destroyed candlestick.
    ZQCoordinateAxisScroll(ta, -30);
    ZQCoordinateAxisSetMinBarSize(va, 25);
    Feed(a, Evening(100, 20, 21), ZQPeriodMinute);
    EXPECT_LT(ZQCoordinateAxisGetValueByPx(va, 200), 1000);
}

INSTANTIATE_TEST_SUITE_P(Ways, ChartLeaveAxisTest,
                         ::testing::Values(LeaveCase{"Reattached", true}, LeaveCase{"Detached", false}),
                         [](const ::testing::TestParamInfo<LeaveCase>& i) { return std::string(i.param.name); });

TEST_F(ChartLifetimeTest, HistoryRequestsStopWithTheirTimeAxis) {
    CZQKLineFactory* f = Make(1, ZQPeriodMinute);
    CZQCoordinateAxis* t = ZQCoordinateAxisCreate(f, 300);
    IZQChartIndicator* c = ZQIndicatorGetCandlestick(f);
    ZQSetIndicatorAxis(c, t, t);
    Feed(f, Evening(100), ZQPeriodMinute);
    ZQCoordinateAxisDestroy(f, t);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, -1000), nullptr);
    EXPECT_TRUE(Backward().empty());
    // A new time axis brings them back.
    CZQCoordinateAxis* again = ZQCoordinateAxisCreate(f, 300);
    ZQSetIndicatorAxis(c, again, again);
    EXPECT_EQ(ZQIndicatorGetCandlestickData(c, -1000), nullptr);
    EXPECT_EQ(Backward().size(), 1u);
}

TEST_F(ChartLifetimeTest, AxisHandlesWithoutAnAxisAreHarmless) {
    CZQKLineFactory* f = Make(1, ZQPeriodMinute);
    EXPECT_EQ(ZQCoordinateAxisCreate(f, 0), nullptr);
    EXPECT_EQ(ZQCoordinateAxisCreate(nullptr, 100), nullptr);
    ZQCoordinateAxisDestroy(f, nullptr);
    ZQCoordinateAxisDestroy(nullptr, nullptr);
    ZQSetIndicatorAxis(nullptr, nullptr, nullptr);
    ExpectNoAxis(nullptr);
}

// Handles the host keeps after destroying what they name: every export that
// takes a factory or an axis checks it against those that exist, so a second
// ZQFactoryDestory frees nothing twice and a destroyed axis reads as none.
TEST_F(ChartLifetimeTest, DestroyedFactoriesAndAxesAreRefused) {
    CZQKLineFactory* keep = Make(1, ZQPeriodMinute);
    CZQKLineFactory* gone = Make(1, ZQPeriodMinute);
    CZQCoordinateAxis* axis = ZQCoordinateAxisCreate(keep, 300);
    ZQCoordinateAxisSetBarSize(axis, 10);
    CZQCoordinateAxis* old = ZQCoordinateAxisCreate(keep, 300);
    ZQCoordinateAxisDestroy(keep, old);
    ZQFactoryDestory(gone);
    Forget(gone);
    ZQFactoryDestory(gone);
    ZQCoordinateAxisDestroy(keep, old);

    ZQFactoryCallback table2{};
    ZQFactorySetCallback(gone, &table2);
    ZQFactorySetOpenCloseTime(gone, ZQChartTest::kNight, "SHFE");
    const std::vector<ZQKLineRecord> bars = Evening(10);
    ZQFactoryUpdateMarketData(gone, bars.data(), static_cast<std::int32_t>(bars.size()), ZQPeriodMinute);
    ZQSetFactoryPreiodUnit(gone, 5, ZQPeriodMinute);
    EXPECT_EQ(ZQCoordinateAxisCreate(gone, 100), nullptr);
    ZQCoordinateAxisDestroy(gone, axis);
    EXPECT_EQ(ZQIndicatorGetCandlestick(gone), nullptr);
    EXPECT_EQ(ZQIndicatorCreateMovingAverage(gone, nullptr, nullptr, 5, ZQPriceClose, nullptr), nullptr);
    ZQIndicatorDestory(gone, ZQIndicatorGetCandlestick(keep));

    ZQSetIndicatorAxis(ZQIndicatorGetCandlestick(keep), old, axis);
    ExpectNoAxis(old);
    // What exists still works.
    EXPECT_EQ(ZQCoordinateAxisGetBarSize(axis), 10);
    Feed(keep, bars, ZQPeriodMinute);
    EXPECT_EQ(Candles(keep, FirstIndex(keep)).size(), bars.size());
}

// A grid entry per bar of an axis of INT32_MAX pixels would take gigabytes:
// longer axes are capped at creation and refused later.
TEST_F(ChartLifetimeTest, AxisLengthsAreCapped) {
    CZQKLineFactory* f = Make(1, ZQPeriodMinute);
    CZQCoordinateAxis* axis = ZQCoordinateAxisCreate(f, 2147483647);
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(ZQCoordinateAxisSize(axis), 1048576 / 30 + 1);
    ZQCoordinateAxisSetBarSize(axis, 1);
    EXPECT_EQ(ZQCoordinateAxisSize(axis), 1048577);
    ZQCoordinateAxisSetLength(axis, 1000);
    ZQCoordinateAxisSetLength(axis, 1048577);
    ZQCoordinateAxisSetLength(axis, 2147483647);
    EXPECT_EQ(ZQCoordinateAxisSize(axis), 1001);
    ZQCoordinateAxisSetLength(axis, 1048576);
    EXPECT_EQ(ZQCoordinateAxisSize(axis), 1048577);
}

}  // namespace
