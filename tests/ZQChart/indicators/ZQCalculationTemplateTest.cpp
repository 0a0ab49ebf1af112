// The two calculation templates seen from inside: which records a Calc
// computes, which it keeps, and what it does when older candles arrive, on
// small indicators that log every step. Day candles 0.. of a factory without
// axes; older history takes the indexes below 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ZQChartTestSupport.h"
#include "ZQCommonAccumulationIndicator.h"
#include "ZQCommonIncrementIndicator.h"
#include "ZQKLineFactory.h"
#include "ZQStatisticalIndicators.h"

using ZQChartTest::Bj;
using ZQChartTest::NewInstrument;
using ZQChartTest::Rec;

namespace {

// value = close(i) + decay x previous: with a decay below 1 a chain started
// further back meets the stored one again.
class Chain : public CZQCommonAccumulationIndicator<CZQSingleValueIndicatorData, ZQSingleValueData> {
public:
    Chain(CZQKLineFactory* f, double decay, std::int32_t extra = 0)
        : CZQCommonAccumulationIndicator(f, nullptr, nullptr, ZQPriceClose, {}), decay_(decay), extra_(extra) {}
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override {
        ZQFoldValues(max, min, first, {RecordAt(index)->value});
    }
    std::vector<std::int32_t> steps;
    std::int32_t failAt = std::numeric_limits<std::int32_t>::min();

protected:
    bool CalcData(std::int32_t i, const ZQSingleValueData* previous, ZQSingleValueData& out,
                  const CZQPassRecords<ZQSingleValueData>&) override {
        steps.push_back(i);
        if (i == failAt || !Candle(i)) return false;
        out.value = Candle(i)->close + (previous ? decay_ * previous->value : 0);
        return true;
    }
    bool IsConverged(std::int32_t i, const ZQSingleValueData& computed) override {
        return ValueConverged(i, computed, 1e-12);
    }
    std::int32_t ExtraBars(std::int32_t) override { return extra_; }

private:
    double decay_;
    std::int32_t extra_;
};

// value = the sum of the closes of the three candles up to i.
class Window : public CZQCommonIncrementIndicator<CZQSingleValueIndicatorData, ZQSingleValueData> {
public:
    explicit Window(CZQKLineFactory* f) : CZQCommonIncrementIndicator(f, nullptr, nullptr, ZQPriceClose, {3}) {}
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override {
        ZQFoldValues(max, min, first, {RecordAt(index)->value});
    }
    std::vector<std::int32_t> steps;

protected:
    bool CalcData(std::int32_t i, ZQSingleValueData& out) override {
        steps.push_back(i);
        std::int32_t first = 0;
        if (!FullWindow(i, 3, first)) return false;
        for (std::int64_t j = first; j <= i; ++j) {
            if (!Candle(j)) return false;
            out.value += Candle(j)->close;
        }
        return true;
    }
};

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = CZQKLineFactory::Create(NewInstrument("template").c_str(), 1, ZQPeriodDay);
        factory->SetOpenCloseTime("09:00-15:00", "SHFE");
    }
    void TearDown() override { CZQKLineFactory::Destroy(factory); }

    // Calendar days from 2000-01-01 + from, each closing at its own number.
    void Feed(int from, int n) {
        std::vector<ZQKLineRecord> days;
        for (int d = from; d < from + n; ++d) {
            const std::int64_t day = Bj(2000, 1, 1) + std::int64_t{d} * 86400;
            days.push_back(Rec(day + 15 * 3600, day, d, d + 1, d - 1, d, 1));
        }
        factory->UpdateMarketData(days.data(), n, ZQPeriodDay);
    }
    void Change(int d, double close) {
        const std::int64_t day = Bj(2000, 1, 1) + std::int64_t{d} * 86400;
        const ZQKLineRecord r = Rec(day + 15 * 3600, day, close, close + 1, close - 1, close, 1);
        factory->UpdateMarketData(&r, 1, ZQPeriodDay);
    }
    CZQCandleStickIndicator* Candles() { return factory->Candlestick(); }

    CZQKLineFactory* factory = nullptr;
};

TEST_F(TemplateTest, AccumulationPassesRunToTheNewestCandleAndRecomputeOnlyTheLastRecord) {
    Feed(1000, 400);
    Chain chain(factory, 0.5);
    chain.Calc(250, 260);  // a full pass whatever the range
    EXPECT_EQ(chain.GetBeginIndex(), 0);
    EXPECT_EQ(chain.GetEndIndex(), 400);
    EXPECT_EQ(chain.steps.size(), 400u);

    Change(1399, 7);  // the newest candle changed
    chain.steps.clear();
    chain.Calc(390, 399);
    EXPECT_EQ(chain.steps, std::vector<std::int32_t>{399});
    EXPECT_DOUBLE_EQ(chain.RecordAt(399)->value, 7 + 0.5 * chain.RecordAt(398)->value);

    Feed(1400, 1);  // one new candle
    chain.steps.clear();
    chain.Calc(390, 400);
    EXPECT_EQ(chain.steps, (std::vector<std::int32_t>{399, 400}));
    EXPECT_EQ(chain.GetEndIndex(), 401);
}

TEST_F(TemplateTest, AFailingStepDiscardsTheWholePass) {
    Feed(1000, 50);
    Chain chain(factory, 0.5);
    chain.failAt = 20;
    chain.Calc(0, 49);
    EXPECT_EQ(chain.GetCount(), 0);
    chain.failAt = std::numeric_limits<std::int32_t>::min();
    chain.Calc(0, 49);
    const double before = chain.RecordAt(49)->value;
    Change(1049, 500);
    chain.failAt = 49;
    chain.Calc(45, 49);
    EXPECT_EQ(chain.RecordAt(49)->value, before);
    EXPECT_EQ(chain.GetCount(), 50);
}

TEST_F(TemplateTest, ExtraBarsMoveTheFirstRecordAndNoCandlesStoreNothing) {
    Chain empty(factory, 0.5);
    empty.Calc(0, 10);
    EXPECT_EQ(empty.GetCount(), 0);
    Feed(1000, 10);
    Chain later(factory, 0.5, 1);
    later.Calc(0, 9);
    EXPECT_EQ(later.GetBeginIndex(), 1);
    EXPECT_EQ(later.GetCount(), 9);
}

// Older candles make a full pass from the new first candle; it ends where it
// reproduces the stored chain, which then matches a chain computed at once.
TEST_F(TemplateTest, HistoryMakesAFullPassThatEndsWhereTheChainsMeet) {
    Feed(1200, 400);
    Chain chain(factory, 0.5);
    chain.Calc(0, 399);
    Feed(1000, 200);
    ASSERT_EQ(Candles()->GetBeginIndex(), -200);
    chain.steps.clear();
    chain.Calc(-200, 399);
    EXPECT_EQ(chain.GetBeginIndex(), -200);
    EXPECT_EQ(chain.GetEndIndex(), 400);
    EXPECT_LT(chain.steps.size(), 300u);  // not all 600 candles

    Chain atOnce(factory, 0.5);
    atOnce.Calc(-200, 399);
    for (std::int32_t i = -200; i < 400; ++i)
        ASSERT_NEAR(chain.RecordAt(i)->value, atOnce.RecordAt(i)->value, 1e-9) << i;

    // A chain that never meets the stored one again recomputes every candle.
    Chain sum(factory, 1.0);
    sum.Calc(0, 399);
    Feed(900, 100);
    sum.steps.clear();
    sum.Calc(-300, 399);
    EXPECT_EQ(sum.steps.size(), 700u);
}

TEST_F(TemplateTest, IncrementCalcsAddOnlyWhatIsNewAndRecomputeTheEnds) {
    Feed(1000, 10);
    Window w(factory);
    w.Calc(0, 5);  // a first calculation runs up to the newest candle
    EXPECT_EQ(w.GetBeginIndex(), 2);
    EXPECT_EQ(w.GetEndIndex(), 10);
    EXPECT_EQ(w.RecordAt(9)->value, 1007 + 1008 + 1009.0);

    w.steps.clear();
    w.Calc(5, 7);  // inside the run: only the last record again
    EXPECT_EQ(w.steps, std::vector<std::int32_t>{9});

    Feed(1010, 1);
    w.steps.clear();
    w.Calc(5, 10);
    EXPECT_EQ(w.GetEndIndex(), 11);
    EXPECT_EQ(w.steps.front(), 9);
    EXPECT_EQ(w.RecordAt(10)->value, 1008 + 1009 + 1010.0);
}

TEST_F(TemplateTest, IncrementRecordsFollowOlderCandles) {
    Feed(1000, 10);
    Window w(factory);
    w.Calc(0, 9);
    Feed(995, 5);
    w.Calc(-5, 9);
    EXPECT_EQ(w.GetBeginIndex(), -3);
    for (std::int32_t i = -3; i < 10; ++i) EXPECT_EQ(w.RecordAt(i)->value, 3.0 * (1000 + i - 1)) << i;
    w.Clear();
    EXPECT_EQ(w.GetBeginIndex(), 0);
    EXPECT_EQ(w.GetEndIndex(), 0);
    EXPECT_EQ(w.GetData(0), nullptr);
}

// A sample of one deviates from nothing: 0, not 0/0.
TEST_F(TemplateTest, StandardDeviationOfOneCandleIsZero) {
    Feed(1000, 5);
    CZQStandardDeviationIndicator one(factory, 1, ZQPriceClose);
    one.Calc(0, 4);
    ASSERT_EQ(one.GetCount(), 5);
    for (std::int32_t i = 0; i < 5; ++i) EXPECT_EQ(one.RecordAt(i)->value, 0.0) << i;
    CZQStandardDeviationIndicator three(factory, 3, ZQPriceClose);
    three.Calc(0, 4);
    EXPECT_DOUBLE_EQ(three.RecordAt(4)->value, 1.0);  // 1002, 1003, 1004
    CZQAverageDeviationIndicator mean(factory, 3, ZQPriceClose);
    mean.Calc(0, 4);
    EXPECT_DOUBLE_EQ(mean.RecordAt(4)->value, 2.0 / 3);
}

}  // namespace
