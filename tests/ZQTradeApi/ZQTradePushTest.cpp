// The server's pushes after (and during) the chain: each changes the books and
// calls the host as the standard data set's figures, worked out by hand, say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZQTradeChainFixture.h"

namespace {

using namespace ZQTest;

// A test pushes one server frame, then a logout answer whose host event marks that the push has
// been handled. EventsOf returns the names of the host events in between, and the tests compare
// them, the bytes handed to the host and the bytes kept in the books with expected records. Book
// reads go through Locked, because the callback thread changes the books. The table suites derive
// from this fixture for order returns, trades, payloads one byte short, and pushes sent while the
// login chain is held at a query.
class TradePushTest : public TradeChainTest {
protected:
    // Pushes one frame and waits until the callback thread is past it.
    void PushSettled(std::int32_t msgId, const std::string& payload) {
        // Counted before the pushes, so that the wait below is for a new marker; a test that
        // pushes several times would otherwise be satisfied by an earlier one.
        const size_t seen = log.Named("OnRspLogout").size();
        server.Push(TradeFrameBytes(msgId, 0, '1', payload));
        // The marker has to follow the push on the same connection: frames are handled in order,
        // so its event shows that the push has had its effect, even when that effect is no event
        // at all.
        server.Push(TradeFrameBytes(MsgRspLogout, 0, '1'));
        ASSERT_TRUE(log.Wait("OnRspLogout", seen + 1, kChainWait));
    }
    // Host events of one push, without the marker.
    std::vector<std::string> EventsOf(std::int32_t msgId, const std::string& payload) {
        // Events from the login and from earlier pushes lie before this mark and stay out of the
        // result.
        const size_t mark = log.Events().size();
        PushSettled(msgId, payload);
        auto names = NamesSince(mark);
        // The last name is the marker's OnRspLogout. A dropped push therefore leaves an empty
        // list.
        names.pop_back();
        return names;
    }
    // Copies the record's bytes while the lock is held, since the pointer must not be used after
    // it is released. A missing position gives an empty string, which cannot equal an expected
    // record.
    std::string Position(const std::string& key) {
        return Locked([&](CZQTradeBooks& b) {
            ZQPositionInfo* p = b.FindPosition(key);
            return p ? BytesOf(*p) : std::string();
        });
    }
};

// The caller's flags decide what the order is: offset flag '0' makes it an opening order in spite
// of the name, as the OpenMovesNoPosition case does.
TestOrder CloseOrder(char direction, char offsetFlag) {
    TestOrder o;
    o.orderId = 103;
    o.instrument = "rb2705";
    o.direction = direction;
    o.offsetFlag = offsetFlag;
    o.price = 3525;
    o.volume = 1;
    o.orderRef = "000000000003";
    return o;
}

struct OrderCase {
    const char* name;
    char direction;
    char offsetFlag;
    const char* key;  // the position whose closable volumes move, or ""
};

class OrderReturnTest : public TradePushTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(OrderReturnTest, MovesTheFrozenAmountsAndTheClosedPosition) {
    LoginReady();
    const OrderCase& c = GetParam();
    const TestOrder order = CloseOrder(c.direction, c.offsetFlag);
    // The whole standard book is the baseline, so the loop below also catches a change to a
    // position that the order should have left alone.
    const auto before = StandardPositionBook();
    // 2000 and 30 are the new frozen margin and commission. The closable volumes follow with
    // yesterday's first: 1 for yesterday and 2 for today, as the expected position below has them.
    auto events = EventsOf(MsgRtnOrder, OrderReturnRow(order, 2000, 30, 1, 2));
    const bool closes = *c.key != '\0';
    EXPECT_EQ(events, closes ? (std::vector<std::string>{"OnFund", "OnPosition", "OnOrder"})
                             : (std::vector<std::string>{"OnFund", "OnOrder"}));
    FundFigures fund;
    fund.frozenMargin = 2000;
    fund.frozenCommission = 30;
    // Only the rise in the frozen amounts is taken off: 500 of margin and 10 of commission leave
    // 95220. Taking off the full 2000 and 30 would count the earlier freeze twice.
    fund.available = fund.withdrawable = 95730 - (2000 - 1500) - (30 - 20);
    EXPECT_TRUE(SameBytes(FundBytes(), fund.Bytes()));
    EXPECT_TRUE(Locked([&](CZQTradeBooks& b) {
        return b.FindOrder(103) && SameBytes(BytesOf(*b.FindOrder(103)), OrderRow(order));
    }));
    for (auto& entry : before) {
        std::string expected = entry.second;
        // With the empty key of the opening case no entry matches, so each position must keep its
        // standard bytes.
        if (entry.first == c.key) {
            // closableVolume 3 at 173, closableToday 2 at 201, closableYesterday 1 at 205.
            PayloadReader r(entry.second);
            // Index 0 is the rb2705 long and 1 is the short. Any other key also ends at 1, so a
            // case that closes a different position needs this choice extended.
            TestPosition p = StandardPositions()[entry.first == "rb2705|2|1|" ? 0 : 1];
            p.closableToday = 2;
            p.closableYesterday = 1;
            // Both profits are read back from the earlier record, because an order return changes
            // closable volumes and not the valuation.
            expected = PositionBytes(p, Gbk("上海期货交易所"), Gbk("螺纹钢2705"), 3520, r.F64(157), r.F64(165));
            EXPECT_TRUE(SameBytes(log.Named("OnPosition").back().bytes, expected));
        }
        EXPECT_TRUE(SameBytes(Position(entry.first), expected)) << entry.first;
    }
}

// The middle part of a key is the position direction, '2' for long and '3' for short. A closing
// order acts on the opposite side: a sell moves the long, a buy moves the short.
INSTANTIATE_TEST_SUITE_P(Table, OrderReturnTest,
                         ::testing::Values(OrderCase{"SellCloseMovesTheLong", '1', '1', "rb2705|2|1|"},
                                           OrderCase{"BuyCloseTodayMovesTheShort", '0', '3', "rb2705|3|1|"},
                                           OrderCase{"OpenMovesNoPosition", '0', '0', ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fund starts from the standard figures after login, so a builder sets just the figures that
// its trade changes.
struct TradeCase {
    const char* name;
    TestTrade trade;
    TestTradeAfter after;
    const char* key;         // the position made or updated, or ""
    std::string position;    // its expected bytes
    FundFigures fund;
};

// Sells one lot to open where no IF2703 short exists, so the position has to be built from the
// trade, with its profit valued at the last known price.
TradeCase OpenShortIF() {
    TradeCase c{"OpeningSellMakesAShortPosition", {}, {}, "IF2703|3|1|", "", {}};
    c.trade.tradeId = 9002;
    c.trade.instrument = "IF2703";
    c.trade.direction = '1';
    c.trade.offsetFlag = '0';
    c.trade.price = 3905;
    c.trade.volume = 1;
    c.after.todayVolume = 9;  // a new position takes the trade's volume instead
    c.after.closableToday = 1;
    c.after.carried = 0.25;
    c.after.openPrice = c.after.positionPrice = 3905;
    c.after.margin = 31000;
    c.after.commission = 60;
    c.after.closeProfit = 1200;
    c.after.frozenMargin = 1500;
    c.after.frozenCommission = 20;
    TestPosition p;
    p.instrument = "IF2703";
    p.posDirection = '3';
    p.todayVolume = 1;
    p.carried = 0.25;
    p.closableToday = 1;
    p.openPrice = p.positionPrice = 3905;
    // Valued at IF2703's last price 3910: 300 * (3905 - 3910) * 1.
    c.position = PositionBytes(p, Gbk("中国金融期货交易所"), Gbk("沪深300指数2703"), 3910, -1500, -1500);
    // The new short adds its loss of 1500 to the standard profit, giving 19800.
    c.fund.positionProfit = 21300 - 1500;
    c.fund.margin = 31000;
    c.fund.commission = 60;
    // The terms are the changes in close profit, position profit and commission: 0, -1500 and -(60
    // - 50).
    c.fund.equity = 117750 + (0 - 1500 - 10);                            // 116240
    // Available moves with equity and also loses the 1000 by which margin rose, from 30000 to
    // 31000.
    c.fund.available = c.fund.withdrawable = 95730 + (-1510 - 1000);     // 93220
    return c;
}

TradeCase CloseSellRb() {
    TradeCase c{"ClosingSellUpdatesTheLongPosition", {}, {}, "rb2705|2|1|", "", {}};
    c.trade.tradeId = 9003;
    c.trade.instrument = "rb2705";
    c.trade.direction = '1';
    c.trade.offsetFlag = '1';
    c.trade.price = 3520;
    c.trade.volume = 1;
    // The four volumes come first, then the carried value, the prices 3480 and 3500, and last the
    // fund's margin, commission, close profit and frozen amounts. The frozen 1500 and 20 equal the
    // standard ones, so the expected fund leaves them alone.
    c.after = {2, 2, 2, 2, 0.5, 3480, 3500, 29000, 55, 1230, 1500, 20};
    TestPosition p = StandardPositions()[0];
    p.yesterdayVolume = p.todayVolume = p.closableToday = p.closableYesterday = 2;
    p.carried = 0.5;
    // 10 * 20 * 4 and 10 * 40 * 4 at rb2705's last price 3520.
    c.position = PositionBytes(p, Gbk("上海期货交易所"), Gbk("螺纹钢2705"), 3520, 800, 1600);
    // One lot less at a price difference of 20 and a multiplier of 10 takes 200 off the position
    // profit.
    c.fund.positionProfit = 21300 - 200;
    c.fund.margin = 29000;
    c.fund.commission = 55;
    c.fund.closeProfit = 1230;
    c.fund.equity = 117750 + (30 - 200 - 5);                         // 117575
    // Equity falls by 175, but the close releases 1000 of margin, so available rises by 825.
    c.fund.available = c.fund.withdrawable = 95730 + (-175 + 1000);  // 96555
    return c;
}

TradeCase CloseBuyWithoutPosition() {
    TradeCase c{"ClosingBuyWithoutAShortPositionMakesNone", {}, {}, "", "", {}};
    c.trade.tradeId = 9004;
    c.trade.instrument = "IF2703";
    c.trade.direction = '0';
    c.trade.offsetFlag = '1';
    c.trade.price = 3900;
    c.trade.volume = 1;
    // The position part is zero because there is no short to update. The fund part must still be
    // applied: margin falls by 500, close profit rises by 50 and commission by 2.
    c.after = {0, 0, 0, 0, 0, 0, 0, 29500, 52, 1250, 1500, 20};
    c.fund.margin = 29500;
    c.fund.commission = 52;
    c.fund.closeProfit = 1250;
    c.fund.equity = 117750 + (50 + 0 - 2);                         // 117798
    c.fund.available = c.fund.withdrawable = 95730 + (48 + 500);   // 96278
    return c;
}

class TradeReturnTest : public TradePushTest, public ::testing::WithParamInterface<TradeCase> {};

TEST_P(TradeReturnTest, UpdatesThePositionAndTheFund) {
    LoginReady();
    const TradeCase& c = GetParam();
    auto events = EventsOf(MsgRtnTrade, TradeReturnRow(c.trade, c.after));
    const bool touches = *c.key != '\0';
    // A trade reports the position before the fund, the reverse of an order return.
    EXPECT_EQ(events, touches ? (std::vector<std::string>{"OnPosition", "OnFund", "OnTrade"})
                              : (std::vector<std::string>{"OnFund", "OnTrade"}));
    EXPECT_TRUE(SameBytes(FundBytes(), c.fund.Bytes()));
    EXPECT_TRUE(SameBytes(log.Named("OnFund").back().bytes, c.fund.Bytes()));
    EXPECT_EQ(PayloadReader(log.Named("OnTrade").back().bytes).I32(0), c.trade.tradeId);
    if (touches) {
        EXPECT_TRUE(SameBytes(Position(c.key), c.position));
        EXPECT_TRUE(SameBytes(log.Named("OnPosition").back().bytes, c.position));
    }
    // The standard book holds four positions. The opening sell adds a fifth, while a close without
    // a matching position must not create one.
    EXPECT_EQ(PositionBook().size(), std::string(c.key) == "IF2703|3|1|" ? 5u : 4u);
    auto profit = ProfitAndSum();
    EXPECT_EQ(profit.first, profit.second);
    // A new position is valued by later market data.
    if (std::string(c.key) == "IF2703|3|1|") {
        // At 3900 the short opened at 3905 gains 300 * (3905 - 3900) * 1 = 1500, where it had lost
        // 1500 at 3910. This shows that the new position is reached by price updates and that the
        // total follows.
        PushMarketData(MarketData("IF2703", 3900));
        EXPECT_EQ(Locked([](CZQTradeBooks& b) { return b.FindPosition("IF2703|3|1|")->positionProfit; }), 1500);
        profit = ProfitAndSum();
        EXPECT_EQ(profit.first, profit.second);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TradeReturnTest,
                         ::testing::Values(OpenShortIF(), CloseSellRb(), CloseBuyWithoutPosition()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TradePushTest, CashMovementsApplyOncePerSequence) {
    LoginReady();
    FundFigures fund;
    // Taken before the first movement, since calling RiskRatio() after equity has changed would
    // give a different ratio from the one the books keep.
    fund.riskRatio = fund.RiskRatio();  // not recomputed by cash movements
    // Works on the captured fund, so the expected figures build up from step to step. Margin,
    // commission and credit take no part.
    auto move = [&](double in, double out) {
        fund.available += in - out;
        fund.withdrawable += in - out;
        fund.staticEquity += in - out;
        fund.equity += in - out;
        fund.cashIn += in;
        fund.cashOut += out;
    };
    struct Step {
        std::int32_t sequence;
        double in, out;
        bool applied;
    };
    // The second 3 repeats the sequence just applied and is dropped, but the last 3 counts again
    // because 4 came between. A sequence is thus compared with the latest one, not with a list of
    // those seen. Available goes 96730, 96730, 96230, 97230.
    const Step steps[] = {{3, 1000, 0, true}, {3, 1000, 0, false}, {4, 0, 500, true}, {3, 1000, 0, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.sequence);
        auto events = EventsOf(MsgRtnCashMovement, CashMovementRow(s.sequence, s.in, s.out));
        if (s.applied) move(s.in, s.out);
        EXPECT_EQ(events, s.applied ? std::vector<std::string>{"OnFund"} : std::vector<std::string>{});
        EXPECT_TRUE(SameBytes(FundBytes(), fund.Bytes()));
    }
}

TEST_F(TradePushTest, FundCreditMovesAvailableOnly) {
    LoginReady();
    // The push carries the new credit total, not a change: 12000 against the standard 10000 moves
    // available by 2000.
    EXPECT_EQ(EventsOf(MsgRtnFundCredit, FundCreditPushRow(12000)), std::vector<std::string>{"OnFund"});
    FundFigures fund;
    fund.credit = 12000;
    fund.available = 95730 + 2000;
    EXPECT_TRUE(SameBytes(FundBytes(), fund.Bytes()));
}

TEST_F(TradePushTest, AccountTextReplacesTheTextInEveryRecord) {
    LoginReady();
    const std::string text = Gbk("新的账户名称");
    const std::string push = AccountTextPushRow(text);
    EXPECT_EQ(EventsOf(MsgRtnAccountText, push), std::vector<std::string>{"OnAccountText"});
    EXPECT_TRUE(SameBytes(log.Named("OnAccountText")[0].bytes, push));
    FundFigures fund;
    fund.accountText = text;
    EXPECT_TRUE(SameBytes(FundBytes(), fund.Bytes()));
    // Position records carry their own copy of the account text at offset 13, so each has to be
    // rewritten, not just the fund.
    for (auto& entry : PositionBook()) EXPECT_EQ(PayloadReader(entry.second).Text(13, 32), text) << entry.first;
    // The login record belongs to the api and not to the books, yet it is read under the same lock
    // because the push rewrites it on the callback thread.
    EXPECT_EQ(Locked([&](CZQTradeBooks&) { return PayloadReader(BytesOf(api->LoginRecord())).Text(45, 32); }), text);
}

TEST_F(TradePushTest, AccountInfoNoticeAndInstrumentStatusReachTheHost) {
    LoginReady();
    const std::string info = AccountInfoRow("880002", 2.5, 8, 12);
    EXPECT_EQ(EventsOf(MsgRtnAccountInfo, info), std::vector<std::string>{"OnAccountInfo"});
    // The fields are packed without padding: 13 bytes of account, an 8-byte double at 13 and two
    // 4-byte integers make 29.
    const std::string expectedInfo = PayloadWriter(29).Text(0, 13, "880002").F64(13, 2.5).I32(21, 8).I32(25, 12);
    EXPECT_TRUE(SameBytes(log.Named("OnAccountInfo").back().bytes, expectedInfo));
    EXPECT_TRUE(SameBytes(Locked([](CZQTradeBooks& b) { return BytesOf(b.accountInfo); }), expectedInfo));

    const std::string notice(600, 'n');  // no more than 501 bytes are taken
    // An empty notice is dropped without a host event.
    EXPECT_TRUE(EventsOf(MsgRtnNotice, "").empty());
    EXPECT_EQ(EventsOf(MsgRtnNotice, notice), std::vector<std::string>{"OnNotice"});
    // The host's record has one zero byte in front of the text, so 600 bytes sent arrive as 1 +
    // 501.
    EXPECT_TRUE(SameBytes(log.Named("OnNotice").back().bytes, std::string(1, '\0') + notice.substr(0, 501)));

    const std::string status = InstrumentStatusRow("rb2705", '2');
    EXPECT_EQ(EventsOf(MsgRtnInstrumentStatus, status), std::vector<std::string>{"OnInstrumentStatus"});
    EXPECT_TRUE(SameBytes(log.Named("OnInstrumentStatus")[0].bytes, status));
    // The count is tested first because at() throws for an absent key.
    EXPECT_TRUE(Locked([&](CZQTradeBooks& b) {
        return b.instrumentStatus.count("rb2705") && SameBytes(BytesOf(b.instrumentStatus.at("rb2705")), status);
    }));
}

struct ShortCase {
    const char* name;
    std::int32_t msgId;
    std::string payload;
    // The last event of the push. A whole trade or order return may raise fund and position events
    // before it.
    const char* event;
};

class ShortPushTest : public TradePushTest, public ::testing::WithParamInterface<ShortCase> {};

// One byte short of the record is no record at all; the whole record is taken.
TEST_P(ShortPushTest, IsDroppedUntilTheRecordIsWhole) {
    LoginReady();
    const ShortCase& c = GetParam();
    const std::string fund = FundBytes();
    const auto positions = PositionBook();
    EXPECT_TRUE(EventsOf(c.msgId, c.payload.substr(0, c.payload.size() - 1)).empty());
    EXPECT_TRUE(EventsOf(c.msgId, "").empty());
    EXPECT_EQ(FundBytes(), fund);
    EXPECT_EQ(PositionBook(), positions);
    // Orders and instrument statuses together number two after login, so a short order return or
    // status that was stored anyway would raise the sum.
    EXPECT_EQ(Locked([](CZQTradeBooks& b) { return b.orders.size() + b.instrumentStatus.size(); }), 2u);
    // Sending the same payload whole shows that its length was the reason for the drop, and not
    // its content or message id.
    auto events = EventsOf(c.msgId, c.payload);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), c.event);
}

// Direction, offset flag and price stay at TestTrade's defaults; the tests that use it look at
// whether the trade is taken, not at its figures.
TestTrade OpenBuyRb() {
    TestTrade t;
    t.tradeId = 9005;
    t.instrument = "rb2705";
    t.volume = 1;
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShortPushTest,
    ::testing::Values(ShortCase{"OrderReturn", MsgRtnOrder, OrderReturnRow(CloseOrder('1', '1'), 0, 0, 0, 0), "OnOrder"},
                      ShortCase{"TradeReturn", MsgRtnTrade, TradeReturnRow(OpenBuyRb(), {}), "OnTrade"},
                      ShortCase{"CashMovement", MsgRtnCashMovement, CashMovementRow(9, 1, 0), "OnFund"},
                      ShortCase{"AccountInfo", MsgRtnAccountInfo, AccountInfoRow("880001", 1, 2, 3), "OnAccountInfo"},
                      ShortCase{"AccountText", MsgRtnAccountText, AccountTextPushRow("x"), "OnAccountText"},
                      ShortCase{"FundCredit", MsgRtnFundCredit, FundCreditPushRow(1), "OnFund"},
                      ShortCase{"InstrumentStatus", MsgRtnInstrumentStatus, InstrumentStatusRow("rb2705", '1'),
                                "OnInstrumentStatus"}),
    [](const auto& info) { return std::string(info.param.name); });

// Pushes that arrive while the chain waits at one step.
struct GateCase {
    const char* name;
    // The request that the server leaves unanswered, which stops the chain at that step.
    std::int32_t heldQuery;
    std::vector<std::string> cash, order, trade;  // host events of each push
};

class PushGateTest : public TradePushTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(PushGateTest, WaitsForTheStepsItsBooksNeed) {
    const GateCase& c = GetParam();
    // Set before the login, so that the query finds this handler. An empty list of answers keeps
    // the chain waiting there for the rest of the test.
    server.On(c.heldQuery, [](const TradeFrame&) { return std::vector<std::string>{}; });
    ASSERT_EQ(api->Login(server.Address().c_str(), "acct01", "secret"), 0);
    // Once the held query has arrived, the steps before it are complete and the pushes below meet
    // a known state.
    ASSERT_TRUE(server.WaitFrames(c.heldQuery, 1, kChainWait));
    EXPECT_EQ(EventsOf(MsgRtnCashMovement, CashMovementRow(7, 100, 0)), c.cash);
    TestOrder order = CloseOrder('1', '1');
    EXPECT_EQ(EventsOf(MsgRtnOrder, OrderReturnRow(order, 10, 1, 0, 0)), c.order);
    TestTrade trade = OpenBuyRb();
    EXPECT_EQ(EventsOf(MsgRtnTrade, TradeReturnRow(trade, {})), c.trade);
    Locked([&](CZQTradeBooks& b) {
        // A push that raised no event must leave no order behind either; it is dropped, not kept
        // for later.
        EXPECT_EQ(b.orders.count(103), c.order.empty() ? 0u : 1u);
        EXPECT_TRUE(b.Positions().empty());  // nothing positions a trade before the position step
        return 0;
    });
}

// While the exchange query is held, all three pushes are dropped. At the fund query a cash
// movement is applied, but orders and trades are reported without a fund event. At the position
// query they change the fund too, still without OnPosition.
INSTANTIATE_TEST_SUITE_P(
    Table, PushGateTest,
    ::testing::Values(GateCase{"BeforeCash", MsgReqQryExchange, {}, {}, {}},
                      GateCase{"BeforeFund", MsgReqQrySubAccountFund, {"OnFund"}, {"OnOrder"}, {"OnTrade"}},
                      GateCase{"BeforePositions", MsgReqQryPositionSummary, {"OnFund"}, {"OnFund", "OnOrder"},
                               {"OnFund", "OnTrade"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
