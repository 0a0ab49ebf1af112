// The login answer and the initialisation chain against the scripted server with
// the standard data set: queries and request ids, progress, the ready gate, the
// books the chain leaves, refusals, and reruns after a reconnection.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ZQPlatformTime.h"
#include "ZQTradeChainFixture.h"

namespace {

using namespace ZQTest;

// Logs a CZQTradeApi in and checks the outcome from three sides: the frames the scripted server
// received, the callbacks in the host log, and the books read under their lock. Server handlers
// are set before the connection they are meant for, and tests then wait, because answers and
// callbacks arrive on other threads. LoginReady returns once the final progress line is logged, by
// which time the position and fund reports are in the log too. RefusedQueryTest and
// DuplicatePositionTest alter one answer and expect the chain to finish with sums that still
// agree.
const std::string kAccount = std::string("acct01") + std::string(10, '\0');

TEST_F(TradeChainTest, SendsEveryQueryInOrderWithItsOwnRequestId) {
    LoginReady();
    std::vector<std::pair<std::int32_t, std::int32_t>> sent;
    for (auto& f : server.Frames(0)) {
        // Heartbeats are not part of the chain and would make the list depend on timing.
        if (f.msgId == MsgHeartbeat) continue;
        sent.emplace_back(f.msgId, f.requestId);
        EXPECT_EQ(f.account, kAccount);
        // Unless replaced below, a query's payload is just the 16-byte account field, acct01 and
        // ten zeros. The rate query is 24 bytes: 20 zeros, then CNY with its terminator.
        std::string payload = kAccount;
        if (f.msgId == MsgReqQryExchange) payload = std::string(9, '\0');
        if (f.msgId == MsgReqQryInstrument) payload = std::string(71, '\0');
        if (f.msgId == MsgReqQryAccountInfo) payload = "";
        if (f.msgId == MsgReqQryTradeRate) payload = std::string(20, '\0') + std::string("CNY\0", 4);
        if (f.msgId != MsgReqLogin) {
            EXPECT_EQ(Hex(f.payload), Hex(payload)) << f.msgId;
        }
    }
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {
        {MsgReqLogin, 1},          {MsgReqQryExchange, 2},      {MsgReqQryInstrument, 3},
        {MsgReqQryAccountInfo, 4}, {MsgReqQryCashMovement, 5},  {MsgReqQryOrder, 6},
        {MsgReqQryTrade, 7},       {MsgReqQrySubAccountFund, 8}, {MsgReqQryTradeRate, 9},
        {MsgReqQryPositionSummary, 10}, {MsgReqQryNotice, 11}};
    // Ids run from 1 without gaps across the login and the queries, so an extra, lost or reordered
    // request fails this comparison.
    EXPECT_EQ(sent, expected);
}

TEST_F(TradeChainTest, ReportsProgressWithTheChainsPercentagesAndTexts) {
    LoginReady();
    struct Line {
        int step;
        const char* text;
        double shown;
    };
    const Line expected[] = {
        {0, "账号[acct01] 登录中...", 0.0},           {2, "账号[acct01] 与服务器连接成功.", 8.33},
        {12, "账号[acct01] 正在查询委托信息...", 50.0}, {13, "账号[acct01] 完成查询委托信息.", 54.17},
        {14, "账号[acct01] 正在查询成交信息...", 58.33}, {15, "账号[acct01] 完成查询成交信息.", 62.5},
        {20, "账号[acct01] 正在查询持仓汇总信息...", 83.33}, {21, "账号[acct01] 完成查询持仓汇总信息.", 87.5},
        {24, "账号[acct01] 初始化完成.", 100.0}};
    auto lines = log.Named("OnProgress");
    // Asserted rather than expected, since the loop indexes the expected lines by the log's count.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(lines[i].text, Gbk(expected[i].text));
        // Step 13 gives 1300 / 24.0 = 54.1666..., which must match exactly; the next check ties it
        // to the rounded 54.17.
        EXPECT_EQ(lines[i].percent, expected[i].step * 100 / 24.0);
        EXPECT_NEAR(lines[i].percent, expected[i].shown, 0.005);
        // WaitDoneLines counts these flags, so one set before the last line would end a wait too
        // early.
        EXPECT_EQ(lines[i].flag, i + 1 == lines.size());
        if (i > 0) {
            EXPECT_EQ(lines[i].thread, lines[1].thread);  // the callback thread
        }
    }
    EXPECT_NE(lines[1].thread, std::this_thread::get_id());
}

// A host that tries a gated request from inside the chain's last callbacks.
class GateProbe : public RecordingSpi {
public:
    // Keeps a reference to the caller's pointer, not a copy, so that pointer must outlive the
    // probe.
    GateProbe(HostLog& log, CZQTradeApi*& api) : RecordingSpi(log), api(api) {}
    void OnPosition(const ZQPositionInfo* p) override {
        // The attempt comes before the base class logs the event, so a test that waits on the log
        // finds the result already stored.
        Try("OnPosition");
        RecordingSpi::OnPosition(p);
    }
    void OnFund(const ZQFundInfo* f) override {
        Try("OnFund");
        RecordingSpi::OnFund(f);
    }
    void OnProgress(bool done, double percent, const char* text) override {
        if (done) Try("final line");
        RecordingSpi::OnProgress(done, percent, text);
    }
    std::vector<std::pair<std::string, int>> Results() {
        std::lock_guard<std::mutex> lock(mutex);
        return results;
    }

private:
    void Try(const char* where) {
        // Logout runs before the mutex is taken; the lock covers just the results, which the
        // callback thread fills and the test thread reads.
        int result = api->Logout();
        std::lock_guard<std::mutex> lock(mutex);
        results.emplace_back(where, result);
    }
    CZQTradeApi*& api;
    std::mutex mutex;
    std::vector<std::pair<std::string, int>> results;
};

TEST_F(TradeChainTest, ReadyOnlyOnceThePositionsAndTheFundAreReported) {
    CZQTradeApi* raw = api.get();
    GateProbe probe(log, raw);
    // Whatever way the test ends, the callback thread ends before the probe goes.
    struct EndCallbacks {
        std::unique_ptr<CZQTradeApi>& api;
        ~EndCallbacks() { api.reset(); }
    } endCallbacks{api};
    api->SetTradeSpi(&probe);
    // 114 is the answer to a request made while the object is not ready; the position and fund
    // callbacks below must get it too.
    EXPECT_EQ(api->Logout(), 114);
    LoginReady();
    const std::vector<std::pair<std::string, int>> expected = {
        {"OnPosition", 114}, {"OnPosition", 114}, {"OnPosition", 114}, {"OnPosition", 114},
        {"OnFund", 114},     {"final line", 0}};
    // The gate opens between OnFund and the final line, so a host can already send requests from
    // within the final line.
    EXPECT_EQ(probe.Results(), expected);
    EXPECT_TRUE(api->Ready());
    EXPECT_TRUE(server.WaitFrames(MsgReqLogout, 1, kChainWait));
}

TEST_F(TradeChainTest, LeavesTheBooksTheDataSetDescribes) {
    LoginReady();
    // One Locked call covers all these checks, so they see a single state of the books. The key
    // lists rely on the maps iterating in key order.
    Locked([&](CZQTradeBooks& b) {
        std::vector<std::string> keys;
        for (auto& e : b.exchanges) keys.push_back(e.first);
        EXPECT_EQ(keys, (std::vector<std::string>{"CFFEX", "CME", "SHFE"}));
        EXPECT_TRUE(SameBytes(BytesOf(b.exchanges.at("SHFE")), ExchangeRow("SHFE", Gbk("上海期货交易所"))));

        keys.clear();
        for (auto& e : b.instruments) keys.push_back(e.first);
        EXPECT_EQ(keys, (std::vector<std::string>{"GC2706", "IF2703", "rb2705", "zz9999"}));
        // The static part is the row without its unread byte at 92.
        std::string row = InstrumentRow("rb2705", "SHFE", Gbk("螺纹钢2705"), 10, 500, "CNY");
        EXPECT_TRUE(SameBytes(BytesOf(b.instruments.at("rb2705").record), row.substr(0, 92) + row.substr(93)));
        // Market parts come from the position rows' prices; zz9999's row was dropped.
        EXPECT_TRUE(SameBytes(BytesOf(b.instruments.at("rb2705").market),
                              PayloadWriter(192).Text(32, 32, "rb2705").F64(72, 3520)));
        // The instrument stays listed although its market part is still all zeros, as no accepted
        // position row gave it a price.
        EXPECT_TRUE(SameBytes(BytesOf(b.instruments.at("zz9999").market), std::string(192, '\0')));
        const double gcPrice = b.instruments.at("GC2706").market.lastPrice;
        EXPECT_EQ(gcPrice, 2390);

        keys.clear();
        for (auto& e : b.tradeRates) keys.push_back(e.first);
        EXPECT_EQ(keys, (std::vector<std::string>{"CNY|HKD", "CNY|USD"}));
        EXPECT_TRUE(SameBytes(BytesOf(b.tradeRates.at("CNY|USD")), RateRow("USD", "CNY", 7.0)));

        const TradeDataSet data = StandardTradeData();
        EXPECT_EQ(b.orders.size(), 2u);
        // FindOrder is tested first, so a missing order fails the check instead of being
        // dereferenced.
        EXPECT_TRUE(b.FindOrder(101) && SameBytes(BytesOf(*b.FindOrder(101)), data.orders[0]));
        EXPECT_TRUE(b.FindOrder(102) && SameBytes(BytesOf(*b.FindOrder(102)), data.orders[1]));

        EXPECT_TRUE(SameBytes(BytesOf(b.accountInfo), PayloadWriter(29).Text(0, 13, "880001").F64(13, 1.5).I32(21, 7).I32(25, 11)));
        EXPECT_EQ(b.lastCashSequence, 2);
        // The fund record has no field for this amount; it shows there indirectly, in the risk
        // ratio and in the available money.
        EXPECT_EQ(b.marginExtra, 500);
        EXPECT_TRUE(b.instrumentStatus.empty());
        EXPECT_TRUE(SameBytes(BytesOf(b.fund), FundFigures{}.Bytes()));
        return 0;
    });
    auto book = PositionBook();
    auto expected = StandardPositionBook();
    ASSERT_EQ(book.size(), expected.size());
    for (size_t i = 0; i < book.size(); ++i) {
        EXPECT_EQ(book[i].first, expected[i].first);
        EXPECT_TRUE(SameBytes(book[i].second, expected[i].second)) << expected[i].first;
    }
}

TEST_F(TradeChainTest, TellsTheHostWhatEachStepReceived) {
    LoginReady();
    // Positions are queried before the notice but reported after it, because their reports wait
    // for the end of the chain.
    const std::vector<std::string> expected = {"OnServerConnected", "OnRspLogin", "OnAccountInfo", "OnOrder",
                                               "OnOrder",           "OnTrade",    "OnNotice",      "OnPosition",
                                               "OnPosition",        "OnPosition", "OnPosition",    "OnFund"};
    EXPECT_EQ(NamesSince(0), expected);
    auto login = log.Named("OnRspLogin");
    EXPECT_TRUE(SameBytes(login[0].bytes, server.LoginAnswerPayload()));
    EXPECT_TRUE(login[0].flag);
    auto orders = log.Named("OnOrder");
    EXPECT_EQ(PayloadReader(orders[0].bytes).I32(0), 101);
    EXPECT_EQ(PayloadReader(orders[1].bytes).I32(298), 2);  // orderRefNumber of "000000000002"
    EXPECT_EQ(PayloadReader(orders[1].bytes).Text(17, 32), kAccountText);
    EXPECT_EQ(PayloadReader(log.Named("OnTrade")[0].bytes).I32(0), 9001);
    auto notice = log.Named("OnNotice");
    EXPECT_TRUE(SameBytes(notice[0].bytes, PayloadWriter(502).Text(1, 501, Gbk("欢迎使用测试交易服务器"))));
    // The end of the chain reports every position in key order, then the fund.
    auto positions = log.Named("OnPosition");
    auto book = StandardPositionBook();
    ASSERT_EQ(positions.size(), book.size());
    for (size_t i = 0; i < book.size(); ++i) EXPECT_TRUE(SameBytes(positions[i].bytes, book[i].second)) << book[i].first;
    EXPECT_TRUE(SameBytes(log.Named("OnFund")[0].bytes, FundFigures{}.Bytes()));
}

TEST_F(TradeChainTest, RefusedLoginStartsNoChainUntilTheNextLogin) {
    server.SetLogin("20261228", kAccountText, 3);
    ASSERT_EQ(api->Login(server.Address().c_str(), "acct01", "secret"), 0);
    ASSERT_TRUE(log.Wait("OnRspLogin", 1, kChainWait));
    auto refused = log.Named("OnRspLogin")[0];
    EXPECT_TRUE(refused.null);
    EXPECT_EQ(refused.errorId, 3);
    EXPECT_FALSE(refused.text.empty());
    // Gives a wrongly started chain time to send its first query; without the pause the check for
    // no query could pass too soon.
    ZQPlatform::SleepMs(200);
    EXPECT_TRUE(server.FramesWithId(MsgReqQryExchange).empty());
    EXPECT_TRUE(Locked([&](CZQTradeBooks&) { return api->LoginFailed(); }));
    EXPECT_TRUE(log.Named("OnServerDisconnected").empty());  // the link stays
    EXPECT_EQ(api->Logout(), 114);

    server.SetLogin("20261228", kAccountText, 0);
    ASSERT_EQ(api->Login(server.Address().c_str(), "acct01", "secret"), 0);  // a re-login on the live link
    // Final lines are counted over the whole log, so this also relies on the refused login having
    // produced none.
    ASSERT_TRUE(WaitDoneLines(1));
    EXPECT_EQ(server.ConnectionCount(), 1);
    EXPECT_EQ(PositionBook().size(), 4u);
}

TEST_F(TradeChainTest, AnotherTradingDayIsRefusedAfterAnAcceptedLogin) {
    LoginReady();
    // Takes effect at the login that follows the drop, whose answer then differs from the stored
    // day 20261228.
    server.SetLogin("20261229", kAccountText);
    DropLink();
    ASSERT_TRUE(log.Wait("OnRspLogin", 2, kChainWait));
    auto refused = log.Named("OnRspLogin")[1];
    EXPECT_TRUE(refused.null);
    // The host sees this like a refusal by the server: a null record, a nonzero error id and a
    // text.
    EXPECT_EQ(refused.errorId, -1);
    EXPECT_EQ(refused.text, Gbk("交易日变更，登录失败"));
    EXPECT_TRUE(refused.flag);
    ZQPlatform::SleepMs(200);
    // Still the single query of the first chain; the refused login started no second one.
    EXPECT_EQ(server.FramesWithId(MsgReqQryExchange).size(), 1u);
    EXPECT_EQ(api->Logout(), 114);
    Locked([&](CZQTradeBooks& b) {
        // The stored login record must keep the accepted day and not be overwritten by the refused
        // answer.
        EXPECT_EQ(std::string(api->LoginRecord().tradingDay), "20261228");
        EXPECT_EQ(b.Positions().size(), 4u);  // the books of the accepted login stay
        return 0;
    });
}

TEST_F(TradeChainTest, ALoginAnswerInTwoFramesStartsTheChainAfterTheLastOne) {
    // The '0' marks the frame as not the last, so the library has to keep waiting until the '1'
    // frame is pushed below.
    server.On(MsgReqLogin, [this](const TradeFrame& request) {
        return std::vector<std::string>{TradeFrameBytes(MsgRspLogin, request.requestId, '0', server.LoginAnswerPayload())};
    });
    ASSERT_EQ(api->Login(server.Address().c_str(), "acct01", "secret"), 0);
    ASSERT_TRUE(log.Wait("OnRspLogin", 1, kChainWait));
    ZQPlatform::SleepMs(200);
    EXPECT_TRUE(server.FramesWithId(MsgReqQryExchange).empty());
    // The login used request id 1, the first one this object hands out, so this frame completes
    // the same answer.
    server.Push(TradeFrameBytes(MsgRspLogin, 1, '1', server.LoginAnswerPayload()));
    ASSERT_TRUE(WaitDoneLines(1));
    auto answers = log.Named("OnRspLogin");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[0].flag);
    EXPECT_TRUE(answers[1].flag);
    EXPECT_EQ(server.FramesWithId(MsgReqQryExchange).size(), 1u);
}

// One answer of the chain comes as error frames that still carry their rows, or
// as rows one byte short of their record, which count as no row at all.
struct RefusedCase {
    const char* name;
    std::int32_t query;
    // What must remain once the rows of this query are refused: the number of positions and their
    // summed profit.
    size_t positions;
    double positionProfit;
    // Gives the size that must be zero. It is a plain function pointer, so the lambdas in the
    // table cannot capture anything.
    size_t (*refusedBook)(CZQTradeBooks&);
};

// WithParamInterface adds the parameter alone, since TradeChainTest already derives from Test and
// TestWithParam would bring in a second Test base. The bool chooses short rows or error frames, so
// each case runs twice.
class RefusedQueryTest : public TradeChainTest,
                         public ::testing::WithParamInterface<std::tuple<RefusedCase, bool>> {
protected:
    const RefusedCase& Case() const { return std::get<0>(GetParam()); }
    bool Cut() const { return std::get<1>(GetParam()); }
};

std::vector<std::string> RowsOf(const TradeDataSet& d, std::int32_t query) {
    switch (query) {
        case MsgReqQryExchange: return d.exchanges;
        case MsgReqQryInstrument: return d.instruments;
        case MsgReqQrySubAccountFund: return d.funds;
        case MsgReqQryTradeRate: return d.rates;
        // A RefusedCase for another query needs its own label here, or it would be fed position
        // rows.
        default: return d.positions;
    }
}

TEST_P(RefusedQueryTest, LeavesItsBookEmptyAndTheChainCompletes) {
    const std::int32_t query = Case().query;
    const bool cut = Cut();
    const std::vector<std::string> rows = RowsOf(StandardTradeData(), query);
    // Captured by value because the handler stays in the fixture's server after this function's
    // locals are gone.
    server.On(query, [query, rows, cut](const TradeFrame& request) {
        std::vector<std::string> frames;
        for (size_t i = 0; i < rows.size(); ++i) {
            // Refused or not, the final row carries '1', so the answer ends and the chain can move
            // on.
            const char last = i + 1 == rows.size() ? '1' : '0';
            // Either the row lacks one byte and carries no error, or it is whole and carries error
            // 5; both must be ignored alike.
            frames.push_back(cut ? TradeFrameBytes(query + 1, request.requestId, last, rows[i].substr(0, rows[i].size() - 1))
                                 : TradeFrameBytes(query + 1, request.requestId, last, rows[i], 5));
        }
        return frames;
    });
    LoginReady();
    // Zero in the exchange and instrument cases too: position rows add nothing to the book when
    // their exchange or instrument is unknown.
    EXPECT_EQ(PositionBook().size(), Case().positions);
    auto profit = ProfitAndSum();
    EXPECT_EQ(profit.first, Case().positionProfit);
    EXPECT_EQ(profit.first, profit.second);
    Locked([&](CZQTradeBooks& b) {
        EXPECT_EQ(Case().refusedBook(b), 0u);
        // Recomputed after every position frame, error frames included.
        const ZQFundInfo& f = b.fund;
        // Copied into locals because EXPECT_EQ takes references, which cannot bind to members of a
        // packed record.
        const double equity = f.equity, available = f.available;
        // With the standard figures, equity is 95300 + 1200 + 21300 - 50 = 117750, and available
        // is 117750 - 30000 - 1500 - 20 - 500 + 10000 = 95730.
        EXPECT_EQ(equity, f.staticEquity + f.closeProfit + f.positionProfit - f.commission);
        EXPECT_EQ(available, f.equity - f.margin - f.frozenMargin - f.frozenCommission - b.marginExtra + f.credit);
        return 0;
    });
}

// Without a rate GC2706 counts at 1.0: 100*10*2 = 2000 instead of 14000.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedQueryTest,
    ::testing::Combine(::testing::Values(
        RefusedCase{"Exchanges", MsgReqQryExchange, 0, 0, [](CZQTradeBooks& b) { return b.exchanges.size(); }},
        RefusedCase{"Instruments", MsgReqQryInstrument, 0, 0, [](CZQTradeBooks& b) { return b.instruments.size(); }},
        RefusedCase{"Rates", MsgReqQryTradeRate, 4, 9300, [](CZQTradeBooks& b) { return b.tradeRates.size(); }},
        RefusedCase{"Positions", MsgReqQryPositionSummary, 0, 0,
                    [](CZQTradeBooks& b) { return b.Positions().size(); }},
        // No fund currency: no rate key matches either.
        RefusedCase{"Fund", MsgReqQrySubAccountFund, 4, 9300,
                    [](CZQTradeBooks& b) { return static_cast<size_t>(b.fund.margin + b.marginExtra); }}),
                       ::testing::Bool()),
    [](const auto& info) {
        // Yields names such as RatesShortRows and RatesErrorFrames, which keep the two runs of a
        // case apart.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "ShortRows" : "ErrorFrames");
    });

TEST_F(TradeChainTest, ALoginAnswerShortOfItsRecordIsARefusal) {
    server.On(MsgReqLogin, [this](const TradeFrame& request) {
        return std::vector<std::string>{
            TradeFrameBytes(MsgRspLogin, request.requestId, '1', server.LoginAnswerPayload().substr(0, 85))};
    });
    ASSERT_EQ(api->Login(server.Address().c_str(), "acct01", "secret"), 0);
    ASSERT_TRUE(log.Wait("OnRspLogin", 1, kChainWait));
    EXPECT_TRUE(log.Named("OnRspLogin")[0].null);
    // The id is 0 although the login failed, so a host has to test the record for null and not the
    // id alone.
    EXPECT_EQ(log.Named("OnRspLogin")[0].errorId, 0);
    EXPECT_TRUE(Locked([&](CZQTradeBooks&) { return api->LoginFailed(); }));
}

TEST_F(TradeChainTest, AReconnectionRunsTheChainAgainOnSoundBooks) {
    LoginReady();
    DropLink();
    ASSERT_TRUE(WaitDoneLines(2));
    std::vector<std::pair<std::int32_t, std::int32_t>> sent;
    for (auto& f : server.Frames(1))
        if (f.msgId != MsgHeartbeat) sent.emplace_back(f.msgId, f.requestId);
    ASSERT_EQ(sent.size(), 11u);
    // Ids continue after the first connection's 11, so the second chain uses 12 to 22.
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].second, static_cast<std::int32_t>(12 + i));
    EXPECT_EQ(sent[10].first, MsgReqQryNotice);
    auto book = PositionBook();
    auto expected = StandardPositionBook();
    ASSERT_EQ(book.size(), expected.size());
    for (size_t i = 0; i < book.size(); ++i) EXPECT_TRUE(SameBytes(book[i].second, expected[i].second));
    EXPECT_TRUE(SameBytes(FundBytes(), FundFigures{}.Bytes()));
    // Two and not four: running the chain again must not list the same orders twice.
    EXPECT_EQ(Locked([](CZQTradeBooks& b) { return b.orders.size(); }), 2u);
    // The log spans both chains, with four reports from each.
    EXPECT_EQ(log.Named("OnPosition").size(), 8u);
}

TEST_F(TradeChainTest, MarketDataBetweenFundAndPositionsAfterAReconnectionLeavesNoOldProfit) {
    LoginReady();
    // Moves rb2705 off the 3520 of its rows, so the old book holds profits of 1500 and 200 instead
    // of 1000 and 300 when the link drops.
    PushMarketData(MarketData("rb2705", 3530));
    // Withholding the rates stops the second chain after the fund answer and before the position
    // query.
    HoldAfterFirstConnection(MsgReqQryTradeRate, StandardTradeData().rates);
    DropLink();
    ASSERT_TRUE(server.WaitFrames(MsgReqQryTradeRate, 2, kChainWait));
    // A frame at the server does not prove that the library has recorded its step yet, so the step
    // itself is awaited under the lock.
    ASSERT_TRUE(WaitUntil([&] { return Locked([&](CZQTradeBooks&) { return api->InitStep(); }) == InitQueryTradeRates; },
                          kChainWait));
    EXPECT_EQ(api->Logout(), 114);
    // The previous session's rb2705 positions are still listed and get valued
    // into the fund the chain is rebuilding: long 5*40*10, short 1*10*10.
    const size_t mark = log.Events().size();
    PushMarketData(MarketData("rb2705", 3540));
    EXPECT_TRUE(NamesSince(mark).empty());  // not ready: nothing reported
    // Shows that the push did value an old entry; otherwise the final sums would prove nothing
    // about leftovers.
    EXPECT_EQ(Locked([](CZQTradeBooks& b) { return b.FindPosition("rb2705|2|1|")->positionProfit; }), 2000);
    Release(MsgReqQryTradeRate, StandardTradeData().rates);
    ASSERT_TRUE(WaitDoneLines(2));
    auto profit = ProfitAndSum();
    // Back at the rows' price the sum is 14000 + 6000 + 1000 + 300. Anything left of the 2000 and
    // 100 valued in between would show.
    EXPECT_EQ(profit.first, 21300);
    EXPECT_EQ(profit.second, 21300);
    EXPECT_TRUE(SameBytes(FundBytes(), FundFigures{}.Bytes()));
}

// Two rows with the key rb2705|2|1|, the second at another price.
class DuplicatePositionTest : public TradeChainTest {
protected:
    // SetUp calls this on the finished object, so the override applies. Volumes of 5 and then 1
    // make double counting visible.
    TradeDataSet Data() const override {
        TradeDataSet d = StandardTradeData();
        TestPosition first = StandardPositions()[0];
        TestPosition second = first;
        second.yesterdayVolume = 1;
        second.todayVolume = 0;
        second.closableYesterday = 1;
        second.closableToday = 0;
        second.price = 3525;
        d.positions = {PositionRow(first), PositionRow(second)};
        return d;
    }
};

TEST_F(DuplicatePositionTest, ASecondRowWithTheSameKeyIsCountedOnce) {
    LoginReady();
    // The first entry is revalued at 3525 and then replaced by the second: 10*25*1.
    auto book = PositionBook();
    ASSERT_EQ(book.size(), 1u);
    TestPosition second = StandardPositions()[0];
    second.yesterdayVolume = 1;
    second.todayVolume = 0;
    second.closableYesterday = 1;
    second.closableToday = 0;
    // The open profit of 450 is measured from the open price: (3525 - 3480) * 10 * 1.
    EXPECT_TRUE(SameBytes(book[0].second, PositionBytes(second, Gbk("上海期货交易所"), Gbk("螺纹钢2705"), 3525, 250, 450)));
    // At 3525 the first entry was worth 5*25*10 = 1250, which must leave the fund's total when the
    // second replaces it.
    EXPECT_EQ(ProfitAndSum(), std::make_pair(250.0, 250.0));
    EXPECT_EQ(log.Named("OnPosition").size(), 1u);

    const double available = Fund().available;
    const size_t mark = log.Events().size();
    PushMarketData(MarketData("rb2705", 3530));
    // Checked without a wait, so once ready the push must report before it returns; one entry in
    // the book gives one OnPosition.
    EXPECT_EQ(NamesSince(mark), (std::vector<std::string>{"OnPosition", "OnFund"}));
    EXPECT_EQ(ProfitAndSum(), std::make_pair(300.0, 300.0));
    const double now = Fund().available;
    // Profit rises from 250 to 1*30*10 = 300, and through equity the available money rises by the
    // same 50.
    EXPECT_EQ(now, available + 50);
}

}  // namespace
