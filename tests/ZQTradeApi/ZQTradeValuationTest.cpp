// Market data from the host: which prices count, the revaluation of positions
// and fund to hand-computed values, the calling thread, and the steps before ready.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ZQTradeChainFixture.h"

namespace {

using namespace ZQTest;

class ValuationTest : public TradeChainTest {
protected:
    // The count taken before the push marks where this push's events begin, so events logged
    // earlier by the login steps stay out of the result. Reading the log straight after the push
    // is enough, because the callbacks run on the calling thread before PushMarketData returns.
    std::vector<std::string> EventsOfMarketData(const std::string& md) {
        const size_t mark = log.Events().size();
        PushMarketData(md);
        return NamesSince(mark);
    }
    // Copies the market part out while the books are locked, so the result stays valid after the
    // lock is released. An instrument without an entry gives an empty string.
    std::string Market(const std::string& code) {
        return Locked([&](CZQTradeBooks& b) {
            const ZQInstrumentEntry* e = b.FindInstrument(code);
            return e ? BytesOf(e->market) : std::string();
        });
    }
    // The key must name a position already in the book, since the result is dereferenced directly.
    // A key starts with the instrument and then 2 for a long or 3 for a short position, as in
    // rb2705|2|1| and rb2705|3|1|.
    double Profit(const std::string& key) {
        return Locked([&](CZQTradeBooks& b) { return b.FindPosition(key)->positionProfit; });
    }
};

struct PriceCase {
    const char* name;
    // The fallbacks stand in, in this order, when last is zero or negative.
    double last, fallback1, fallback2;
    bool valued;  // at 3530
};

class MarketPriceTest : public ValuationTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(MarketPriceTest, RevaluesRb2705OnlyForAUsablePrice) {
    LoginReady();
    const PriceCase& c = GetParam();
    const std::string md = MarketData("rb2705", c.last, c.fallback1, c.fallback2);
    // Both snapshots must be taken before the push, as they are what a refused price is measured
    // against.
    const std::string fundBefore = FundBytes();
    const std::string marketBefore = Market("rb2705");
    auto events = EventsOfMarketData(md);
    // A refused price must leave no trace: no event, the same fund, the same position, and a
    // market part that still holds the earlier record and not the pushed one.
    if (!c.valued) {
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(FundBytes(), fundBefore);
        EXPECT_EQ(Market("rb2705"), marketBefore);
        EXPECT_TRUE(SameBytes(PositionBook()[2].second, StandardPositionBook()[2].second));
        return;
    }
    EXPECT_EQ(events, (std::vector<std::string>{"OnPosition", "OnPosition", "OnFund"}));
    // On the calling thread: these are the last three events.
    auto all = log.Events();
    // The log also holds the events of the login, so the three of this push are counted back from
    // its end.
    for (size_t i = all.size() - 3; i < all.size(); ++i) EXPECT_EQ(all[i].thread, std::this_thread::get_id());
    // long 5 * (3530 - 3500) * 10, open 5 * 50 * 10; short 1 * (3550 - 3530) * 10, open 1 * 30 * 10.
    const std::vector<TestPosition> rows = StandardPositions();
    const std::string shfe = Gbk("上海期货交易所"), rb = Gbk("螺纹钢2705");
    const std::string rbLong = PositionBytes(rows[0], shfe, rb, 3530, 1500, 2500);
    const std::string rbShort = PositionBytes(rows[1], shfe, rb, 3530, 200, 300);
    // The book's order differs from that of StandardPositions: the rb2705 long and short are at 2
    // and 3 here but are rows 0 and 1 there.
    auto book = PositionBook();
    EXPECT_TRUE(SameBytes(book[2].second, rbLong));
    EXPECT_TRUE(SameBytes(book[3].second, rbShort));
    auto positions = log.Named("OnPosition");
    EXPECT_TRUE(SameBytes(positions[positions.size() - 2].bytes, rbLong));
    EXPECT_TRUE(SameBytes(positions.back().bytes, rbShort));
    FundFigures fund;
    // The fund moves by the change in profit, not by the new profit. From 3520 to 3530 the long
    // gains 5 * 10 * 10 = 500 and the short loses 1 * 10 * 10 = 100, which leaves 400 for all four
    // figures.
    fund.positionProfit += 400;
    fund.available += 400;
    fund.withdrawable += 400;
    fund.equity += 400;
    EXPECT_TRUE(SameBytes(FundBytes(), fund.Bytes()));
    EXPECT_TRUE(SameBytes(log.Named("OnFund").back().bytes, fund.Bytes()));
    // The market part is the record as pushed, with the price used in place of lastPrice.
    std::string stored = md;
    double used = 3530;
    // Offset 72 is lastPrice. In the fallback cases the pushed record has 0 or -5 there, so the
    // stored bytes must differ from the pushed ones in this field and nowhere else.
    std::memcpy(&stored[72], &used, sizeof used);
    EXPECT_TRUE(SameBytes(Market("rb2705"), stored));
}

// The standard price of rb2705 is 3520, so 3520 itself and 3520 + 5e-8 count as no movement.
// 1000000 lies just above the highest accepted price, 999999, which has its own test below. The
// refused cases have zero fallbacks, so no other price can step in for them.
INSTANTIATE_TEST_SUITE_P(
    Table, MarketPriceTest,
    ::testing::Values(PriceCase{"LastPrice", 3530, 0, 0, true}, PriceCase{"FirstFallback", 0, 3530, 0, true},
                      PriceCase{"SecondFallback", 0, 0, 3530, true},
                      PriceCase{"NegativeLastTakesAFallback", -5, 3530, 0, true},
                      PriceCase{"NoPriceAtAll", 0, 0, 0, false}, PriceCase{"OneMillion", 1000000, 0, 0, false},
                      PriceCase{"UnmovedPrice", 3520, 0, 0, false},
                      PriceCase{"MovedLessThanTheStep", 3520 + 5e-8, 0, 0, false},
                      PriceCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ValuationTest, TheLimitItselfIsAPrice) {
    LoginReady();
    // IF2703 has a single position, hence one OnPosition before OnFund. The profit expected next
    // is 2 * 996099 * 300 = 597659400, a whole number that a double holds exactly, so it can be
    // compared without a tolerance.
    EXPECT_EQ(EventsOfMarketData(MarketData("IF2703", 999999)), (std::vector<std::string>{"OnPosition", "OnFund"}));
    // 2 * (999999 - 3900) * 300
    EXPECT_EQ(Profit("IF2703|2|1|"), 2.0 * (999999 - 3900) * 300);
    auto profit = ProfitAndSum();
    EXPECT_EQ(profit.first, profit.second);
}

TEST_F(ValuationTest, TheSamePriceTwiceChangesNothingTheSecondTime) {
    LoginReady();
    // The first push moves the price from 3520 to 3530 and reports two positions and the fund.
    // That stored 3530 is then what the second push is compared with, so the second counts as
    // unmoved.
    EXPECT_EQ(EventsOfMarketData(MarketData("rb2705", 3530)).size(), 3u);
    const std::string fund = FundBytes();
    EXPECT_TRUE(EventsOfMarketData(MarketData("rb2705", 3530)).empty());
    EXPECT_EQ(FundBytes(), fund);
}

TEST_F(ValuationTest, AForeignInstrumentIsValuedAtItsCurrencyRate) {
    LoginReady();
    EXPECT_EQ(EventsOfMarketData(MarketData("GC2706", 2380)), (std::vector<std::string>{"OnPosition", "OnFund"}));
    EXPECT_EQ(Profit("GC2706|3|1|"), 28000);  // 2 * (2400 - 2380) * 100 * 7.0
    FundFigures fund;
    // The position's profit doubles from 14000 to 28000, so the fund gains the difference of
    // 14000. Adding the full 28000 would count the old profit twice.
    fund.positionProfit += 14000;
    fund.available = fund.withdrawable = fund.available + 14000;
    fund.equity += 14000;
    EXPECT_TRUE(SameBytes(FundBytes(), fund.Bytes()));
}

TEST_F(ValuationTest, AnUnknownInstrumentGetsAnEntryOfItsOwn) {
    LoginReady();
    const std::string md = MarketData("xx0001", 100);
    EXPECT_TRUE(EventsOfMarketData(md).empty());
    Locked([&](CZQTradeBooks& b) {
        const ZQInstrumentEntry* e = b.FindInstrument("xx0001");
        // The entry has no instrument record to draw on, so its 156 bytes stay zero while the
        // market part is stored in full. The test on e turns a missing entry into a failed check
        // instead of a null dereference.
        EXPECT_TRUE(e && SameBytes(BytesOf(e->record), std::string(156, '\0')));
        EXPECT_TRUE(e && SameBytes(BytesOf(e->market), md));
        EXPECT_EQ(b.instruments.size(), 5u);
        return 0;
    });
    EXPECT_TRUE(EventsOfMarketData(MarketData("", 100)).empty());  // no code: ignored
    EXPECT_EQ(Locked([](CZQTradeBooks& b) { return b.instruments.size(); }), 5u);
    // No position refers to xx0001, so a moved price raises no event, yet it still replaces the
    // stored 100, as the next line shows.
    EXPECT_EQ(EventsOfMarketData(MarketData("xx0001", 101)), std::vector<std::string>{});
    EXPECT_EQ(PayloadReader(Market("xx0001")).F64(72), 101);
    // Nothing is checked afterwards: a null record just has to come back without a crash.
    api->PushDepthMarketData(nullptr);
}

TEST_F(ValuationTest, APositionWithoutVolumeIsLeftOut) {
    LoginReady();
    // A closing buy of the whole short rb2705 position leaves it in the book at volume 0.
    TestTrade close;
    close.tradeId = 9010;
    close.instrument = "rb2705";
    close.direction = '0';
    close.offsetFlag = '1';
    close.volume = 1;
    TestTradeAfter after;
    after.openPrice = 3560;
    after.positionPrice = 3550;
    after.margin = 30000;
    after.commission = 50;
    after.closeProfit = 1200;
    after.frozenMargin = 1500;
    after.frozenCommission = 20;
    server.Push(TradeFrameBytes(MsgRtnTrade, 0, '1', TradeReturnRow(close, after)));
    // The login has already delivered one OnTrade, so the second is the closing trade pushed here.
    // Waiting for it makes sure the position is down to volume 0 before the price arrives.
    ASSERT_TRUE(log.Wait("OnTrade", 2, kChainWait));
    EXPECT_EQ(Profit("rb2705|3|1|"), 0);
    // One OnPosition, for the long, instead of the usual two. The event count is what shows that
    // the short was skipped, since a profit worked out on volume 0 would be 0 as well.
    EXPECT_EQ(EventsOfMarketData(MarketData("rb2705", 3530)), (std::vector<std::string>{"OnPosition", "OnFund"}));
    EXPECT_EQ(Profit("rb2705|3|1|"), 0);
    EXPECT_EQ(Profit("rb2705|2|1|"), 1500);
    auto profit = ProfitAndSum();
    EXPECT_EQ(profit.first, profit.second);
}

TEST_F(ValuationTest, BeforeTheFundStepOnlyThePriceIsStored) {
    LoginReady();
    // The first login gets its trade answer as usual. After the reconnect the answer is held back,
    // so the second run of the steps stops at the trade query, ahead of the fund.
    HoldAfterFirstConnection(MsgReqQryTrade, StandardTradeData().trades);
    DropLink();
    ASSERT_TRUE(server.WaitFrames(MsgReqQryTrade, 2, kChainWait));
    // The frame count above shows what reached the server. The step is read from the library
    // itself, under the lock, so that the push surely falls within the trade query.
    ASSERT_TRUE(WaitUntil([&] { return Locked([&](CZQTradeBooks&) { return api->InitStep(); }) == InitQueryTrades; },
                          kChainWait));
    EXPECT_TRUE(EventsOfMarketData(MarketData("rb2705", 3600)).empty());
    EXPECT_EQ(PayloadReader(Market("rb2705")).F64(72), 3600);
    // 5 * (3520 - 3500) * 10 = 1000; at the pushed 3600 it would have been 5000.
    EXPECT_EQ(Profit("rb2705|2|1|"), 1000);  // the previous session's position, not revalued
    Release(MsgReqQryTrade, StandardTradeData().trades);
    ASSERT_TRUE(WaitDoneLines(2));
    // Once the held answer is released and the steps finish, the fund shows the standard figures,
    // with nothing left over from the 3600 pushed in between.
    EXPECT_TRUE(SameBytes(FundBytes(), FundFigures{}.Bytes()));
}

// The host pushes market data from its own thread while the callback thread
// applies trade returns; every figure stays consistent.
TEST_F(ValuationTest, HostMarketDataAndServerPushesShareTheBooks) {
    LoginReady();
    std::atomic<bool> stop{false};
    std::thread host([&] {
        // The price runs through 3530 to 3536 and starts again, so it differs from the one before
        // by at least 1 and is not dropped as unmoved.
        for (int i = 0; !stop; ++i) PushMarketData(MarketData("rb2705", 3530 + i % 7));
    });
    TestTrade open;
    open.instrument = "rb2705";
    open.volume = 1;
    for (int i = 0; i < 40; ++i) {
        open.tradeId = 9100 + i;
        TestTradeAfter after;
        after.yesterdayVolume = 2;
        // With yesterday's 2 the volume grows from 6 after the first trade to 45 after the last,
        // so the revaluations running alongside keep meeting a changed position.
        after.todayVolume = 4 + i;
        after.openPrice = 3480;
        after.positionPrice = 3500;
        after.margin = 30000 + i;
        after.commission = 50;
        after.closeProfit = 1200;
        after.frozenMargin = 1500;
        after.frozenCommission = 20;
        server.Push(TradeFrameBytes(MsgRtnTrade, 0, '1', TradeReturnRow(open, after)));
    }
    // 41 is the login's one trade plus the 40 pushed here. The result is kept and asserted only
    // after the join: a failed ASSERT returns at once, and destroying a thread that is still
    // joinable ends the whole process.
    const bool allTrades = log.Wait("OnTrade", 41, kChainWait);
    stop = true;
    host.join();
    ASSERT_TRUE(allTrades);
    auto profit = ProfitAndSum();
    EXPECT_EQ(profit.first, profit.second);
    const ZQFundInfo f = Fund();
    // Read under a separate lock from the fund, which is sound because the host thread has ended
    // and the pushed trades have all arrived.
    const double marginExtra = Locked([](CZQTradeBooks& b) { return b.marginExtra; });
    const double equity = f.equity, available = f.available;
    // Whichever thread wrote last, the figures must fit together: equity follows from the profits
    // and commission, and available from that same equity.
    EXPECT_EQ(equity, f.staticEquity + f.closeProfit + f.positionProfit - f.commission);
    EXPECT_EQ(available, f.equity - f.margin - f.frozenMargin - f.frozenCommission - marginExtra + f.credit);
}

}  // namespace
