// Factory and candlestick internals the exports do not reach yet: indicators
// the factory owns besides the candlestick, the look-back they raise, and
// building on an empty candlestick.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ZQCandleStickIndicator.h"
#include "ZQChartStubIndicator.h"
#include "ZQChartTestSupport.h"
#include "ZQCoordinateAxis.h"
#include "ZQKLineFactory.h"
#include "ZQKLineSeries.h"

using ZQChartTest::Bj;
using ZQChartTest::NewInstrument;
using ZQChartTest::Tick;

namespace {

const char* const kNight = "21:00-23:00,09:00-10:15,10:30-11:30,13:30-15:00";

struct Asked {
    std::int64_t time;
    std::int32_t count;
};
std::vector<Asked> asked;

void Record(CZQKLineFactory*, const char*, std::int32_t, std::int64_t time, std::int32_t count, std::int32_t backward) {
    if (backward == 1) asked.push_back({time, count});
}

// A minute chart of 100 one-minute candles at indexes 0..99 on a time axis
// showing 100, with the slowest indicator needing 20 candles.
class LookBackTest : public ::testing::Test {
protected:
    void SetUp() override {
        asked.clear();
        f = CZQKLineFactory::Create(NewInstrument("lookback").c_str(), 1, ZQPeriodMinute);
        f->SetCallback(&table);
        f->SetOpenCloseTime(kNight, "SHFE");
        time = f->CreateAxis(2970);
        ASSERT_EQ(time->Size(), 100);
        c = f->Candlestick();
        CZQKLineFactory::SetIndicatorAxis(c, time, time);
        std::vector<ZQKLineRecord> bars;
        for (int m = 0; m < 100; ++m) bars.push_back(Tick(Bj(2026, 1, 6, 21, 0) + m * 60, Bj(2026, 1, 7), 10.0 + m));
        f->UpdateMarketData(bars.data(), 100, ZQPeriodMinute);
        ASSERT_EQ(c->GetBeginIndex(), 0);
        ASSERT_EQ(c->RequestBase(), 0);
        c->RaiseLookBack(20);
        c->RaiseLookBack(5);  // never falls
        ASSERT_EQ(c->LookBack(), 20);
    }
    void TearDown() override { CZQKLineFactory::Destroy(f); }

    ZQFactoryCallback table{&Record};
    CZQKLineFactory* f = nullptr;
    CZQCoordinateAxis* time = nullptr;
    CZQCandleStickIndicator* c = nullptr;
};

struct LookBackCase {
    std::int32_t index;
    std::int32_t count;  // 0: no request
};

class LookBackCaseTest : public LookBackTest, public ::testing::WithParamInterface<LookBackCase> {};

TEST_P(LookBackCaseTest, RequestSizeAndReach) {
    c->RequestHistory(GetParam().index);
    if (GetParam().count == 0) {
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(c->RequestBase(), 0);
        return;
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].count, GetParam().count);
    EXPECT_EQ(asked[0].time, Bj(2026, 1, 6, 21, 0) - 30);
    EXPECT_EQ(c->RequestBase(), -GetParam().count);
    EXPECT_EQ(c->RequestCount(), 1);
    // Outstanding now: nothing more is asked, before or after the first candle.
    c->RequestHistory(GetParam().index - 1);
    c->RequestHistory(5);
    EXPECT_EQ(asked.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Indexes, LookBackCaseTest,
                         ::testing::Values(LookBackCase{-5, 101}, LookBackCase{-90, 110}, LookBackCase{30, 101},
                                           LookBackCase{40, 101}, LookBackCase{41, 0}, LookBackCase{0, 0}));

// The largest period count, look-back and distance an int32 allows: the bars
// asked for saturate at the largest count instead of overflowing on the way.
TEST(HistoryRequestTest, HugeCountsSaturate) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    asked.clear();
    ZQFactoryCallback table{&Record};
    CZQKLineFactory* f = CZQKLineFactory::Create(NewInstrument("huge").c_str(), kMax, ZQPeriodMinute);
    f->SetCallback(&table);
    f->SetOpenCloseTime(kNight, "SHFE");
    CZQCoordinateAxis* time = f->CreateAxis(100);
    for (int i = 0; i < 29; ++i) time->Scroll(std::numeric_limits<std::int32_t>::min());  // indexes near 2^31
    CZQCandleStickIndicator* c = f->Candlestick();
    CZQKLineFactory::SetIndicatorAxis(c, time, time);
    const ZQKLineRecord bar = Tick(Bj(2026, 1, 6, 21, 0), Bj(2026, 1, 7), 10.0);
    f->UpdateMarketData(&bar, 1, ZQPeriodMinute);
    ASSERT_EQ(c->Count(), 1);
    ASSERT_GT(c->GetBeginIndex(), 2000000000);
    c->RaiseLookBack(kMax);
    c->RequestHistory(std::numeric_limits<std::int32_t>::min());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].count, kMax);
    EXPECT_EQ(c->RequestBase(), c->GetBeginIndex() - 1);
    CZQKLineFactory::Destroy(f);
}

TEST_F(LookBackTest, TheHistoryAxisIsForgottenWithTheAxis) {
    EXPECT_EQ(c->HistoryAxis(), time);
    f->DestroyAxis(time);
    EXPECT_EQ(c->HistoryAxis(), nullptr);
    EXPECT_EQ(c->GetTimeAxis(), nullptr);
    c->RequestHistory(-5);
    EXPECT_TRUE(asked.empty());
}

TEST(CandleBuildTest, NothingIsBuiltAroundAMissingBar) {
    CZQKLineFactory* f = CZQKLineFactory::Create(NewInstrument("build").c_str(), 5, ZQPeriodMinute);
    CZQCandleStickIndicator* c = f->Candlestick();
    std::int32_t low = 0, high = 0;
    EXPECT_FALSE(c->BuildCandles(0, 1, low, high));
    EXPECT_EQ(c->Count(), 0);
    EXPECT_EQ(c->GetEndIndex(), 0);
    CZQKLineFactory::Destroy(f);
}

// A time axis scrolled to the top of the index range: the newest candle's end
// index saturates instead of wrapping round below its begin index.
TEST(CandleBuildTest, IndexesAtTheTopOfTheRangeStayOrdered) {
    CZQKLineFactory* f = CZQKLineFactory::Create(NewInstrument("top").c_str(), 1, ZQPeriodMinute);
    f->SetOpenCloseTime(kNight, "SHFE");
    CZQCoordinateAxis* time = f->CreateAxis(100);
    for (int i = 0; i < 31; ++i) time->Scroll(std::numeric_limits<std::int32_t>::min());
    ASSERT_EQ(time->Coordinates().back().index, std::numeric_limits<std::int32_t>::max());
    CZQCandleStickIndicator* c = f->Candlestick();
    CZQKLineFactory::SetIndicatorAxis(c, time, time);
    const ZQKLineRecord bar = Tick(Bj(2026, 1, 6, 21, 0), Bj(2026, 1, 7), 10.0);
    f->UpdateMarketData(&bar, 1, ZQPeriodMinute);
    ASSERT_EQ(c->Count(), 1);
    EXPECT_GT(c->GetEndIndex(), c->GetBeginIndex());
    EXPECT_NE(c->GetData(c->GetBeginIndex()), nullptr);
    // A candle after it has no end index of its own: it stays the top.
    const ZQKLineRecord next = Tick(Bj(2026, 1, 6, 21, 1), Bj(2026, 1, 7), 11.0);
    f->UpdateMarketData(&next, 1, ZQPeriodMinute);
    ASSERT_EQ(c->Count(), 2);
    EXPECT_EQ(c->GetEndIndex(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(c->GetData(c->GetBeginIndex())->data.close, 10.0);
    CZQKLineFactory::Destroy(f);
}

// Another indicator of the factory: drawn on its axes, cleared whenever the
// candles it stands on are rebuilt or the data goes, deleted with the factory.
TEST(FactoryIndicatorTest, TheFactoryOwnsAndClearsItsIndicators) {
    const std::string id = NewInstrument("owned");
    CZQKLineFactory* f = CZQKLineFactory::Create(id.c_str(), 5, ZQPeriodDay);
    f->SetOpenCloseTime("09:00-15:00", "SHFE");
    CZQCoordinateAxis* time = f->CreateAxis(300);
    CZQCoordinateAxis* value = f->CreateAxis(200);
    bool destroyed = false;
    auto* stub = new ZQChartTest::StubIndicator(ZQAxisRangeKind::Centred, f, &destroyed);
    stub->SetAxis(time, value);
    f->AddIndicator(stub, time, value);
    EXPECT_TRUE(time->Contains(stub));
    EXPECT_TRUE(value->Contains(stub));
    EXPECT_EQ(f->Indicators().back(), stub);
    EXPECT_EQ(f->TimeAxes().count(time), 1u);

    std::vector<ZQKLineRecord> days;
    for (int d = 12; d <= 16; ++d) days.push_back(Tick(Bj(2026, 1, d, 15), Bj(2026, 1, d), d));
    f->UpdateMarketData(days.data() + 3, 2, ZQPeriodDay);
    EXPECT_EQ(stub->clears, 0);
    f->UpdateMarketData(days.data(), 3, ZQPeriodDay);  // renumbers the bars under the candles
    EXPECT_EQ(stub->clears, 1);
    CZQKLineFactory::ClearMarketData(id.c_str(), ZQPeriodDay);
    EXPECT_EQ(stub->clears, 2);
    EXPECT_FALSE(destroyed);
    CZQKLineFactory::Destroy(f);
    EXPECT_TRUE(destroyed);
}

}  // namespace
