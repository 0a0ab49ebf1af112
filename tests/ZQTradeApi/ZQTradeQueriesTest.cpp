// Account queries, the settlement statement and its confirmation, and the
// password change: request frames, answers with catalogue text, the fund
// answer for the host, the statement from its pieces, the local rate query,
// and the changed password at the next automatic re-login.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ZQTestTradeDesk.h"
#include "ZQTradeOrderFixture.h"

namespace {

using namespace ZQTest;

const std::string kAccount16 = std::string("acct01") + std::string(10, '\0');

struct RequestCase {
    const char* name;
    std::function<int(CZQTradeApi&)> call;
    std::int32_t msgId;
    std::string payload;
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class RequestFrameTest : public TradeOrdersTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RequestFrameTest, IsFramedWithTheAccountAndANewRequestId) {
    LoginReady();
    const RequestCase& c = GetParam();
    const std::int32_t before = api->RequestCounter();
    const size_t sent = server.FramesWithId(c.msgId).size();  // the chain sends a fund query too
    ASSERT_EQ(c.call(*api), 0);
    EXPECT_EQ(api->RequestCounter(), before + 1);
    ASSERT_TRUE(server.WaitFrames(c.msgId, sent + 1, kChainWait));
    const TradeFrame f = server.FramesWithId(c.msgId).back();
    EXPECT_EQ(f.totalLength, static_cast<std::int32_t>(43 + c.payload.size()));
    EXPECT_EQ(f.requestId, before + 1);
    EXPECT_EQ(f.account, kAccount16);
    EXPECT_EQ(Hex(f.payload), Hex(c.payload));
}

const std::string kLong45(45, 'p');

INSTANTIATE_TEST_SUITE_P(
    Table, RequestFrameTest,
    ::testing::Values(
        RequestCase{"ModifyPassword", [](CZQTradeApi& a) { return a.ReqModifyPassword("secret", "n3w-pass"); },
                    MsgReqModifyPassword, PasswordRow("acct01", "secret", "n3w-pass")},
        RequestCase{"ModifyPasswordCutsEachTo41",
                    [](CZQTradeApi& a) { return a.ReqModifyPassword(kLong45.c_str(), kLong45.c_str()); },
                    MsgReqModifyPassword, PasswordRow("acct01", kLong45.substr(0, 41), kLong45.substr(0, 41))},
        RequestCase{"AvailableOpenVolume", [](CZQTradeApi& a) { return a.ReqQryAvailableOpenVolume("rb2705", '1'); },
                    MsgReqQryAvailableOpenVolume,
                    PayloadWriter(49).Text(0, 16, "acct01").Text(16, 32, "rb2705").Char(48, '1')},
        RequestCase{"SubAccountFund", [](CZQTradeApi& a) { return a.ReqQrySubAccountFund(); }, MsgReqQrySubAccountFund,
                    kAccount16},
        RequestCase{"ConfirmSettlementQuery", [](CZQTradeApi& a) { return a.ReqQryConfirmSettlementInfo(); },
                    MsgReqQryConfirmSettlementInfo, ""},
        RequestCase{"SettlementInfo", [](CZQTradeApi& a) { return a.ReqQrySettlementInfo("2026122799"); },
                    MsgReqQrySettlementInfo, PayloadWriter(25).Text(0, 16, "acct01").Text(16, 9, "202612279")},
        RequestCase{"ConfirmSettlement", [](CZQTradeApi& a) { return a.ReqConfirmSettlementInfo(); },
                    MsgReqConfirmSettlementInfo, ""},
        RequestCase{"Logout", [](CZQTradeApi& a) { return a.Logout(); }, MsgReqLogout, kAccount16}),
    [](const auto& info) { return std::string(info.param.name); });

struct AnswerCase {
    const char* name;
    std::function<int(CZQTradeApi&)> call;
    std::int32_t msgId;        // of the request; the answer has msgId + 1
    std::string payload;       // of the answer
    std::int32_t errorId;
    std::string errorParam;
    const char* event;
    std::string text;          // catalogue text as the host gets it (UTF-8)
    bool nullRecord;
    std::string record;        // bytes of the record, when one is expected
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AnswerTextTest : public TradeOrdersTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTextTest, ReachesTheHostWithCatalogueText) {
    const AnswerCase& c = GetParam();
    server.On(c.msgId, [c](const TradeFrame& r) {
        return std::vector<std::string>{TradeFrameBytes(c.msgId + 1, r.requestId, '1', c.payload, c.errorId, c.errorParam)};
    });
    LoginReady();
    ASSERT_EQ(c.call(*api), 0);
    ASSERT_TRUE(log.Wait(c.event, 1, kChainWait));
    const HostEvent e = log.Named(c.event)[0];
    EXPECT_EQ(e.errorId, c.errorId);
    EXPECT_EQ(Hex(e.text), Hex(Gbk(c.text)));
    EXPECT_TRUE(e.flag);
    EXPECT_EQ(e.null, c.nullRecord);
    if (!c.record.empty()) {
        EXPECT_EQ(Hex(e.bytes), Hex(c.record));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnswerTextTest,
    ::testing::Values(
        // A refused change hands over an all-zero record.
        AnswerCase{"ModifyPassword", [](CZQTradeApi& a) { return a.ReqModifyPassword("wrong", "n3w-pass"); },
                   MsgReqModifyPassword, PasswordRow("acct01", "wrong", "n3w-pass"), 20070, "",
                   "OnRspModifyPassword", "原密码错误", false, std::string(98, '\0')},
        AnswerCase{"AvailableOpenVolume", [](CZQTradeApi& a) { return a.ReqQryAvailableOpenVolume("rb2705", '0'); },
                   MsgReqQryAvailableOpenVolume, "volume", 10028, "5", "OnRspQryAvailableOpenVolume",
                   "可用资金不足，实际可开仓数量[5]", false, ""},
        AnswerCase{"ConfirmSettlementQuery", [](CZQTradeApi& a) { return a.ReqQryConfirmSettlementInfo(); },
                   MsgReqQryConfirmSettlementInfo, "", 20066, "", "OnRspQryConfirmSettlementInfo", "结算单未确认", true,
                   ""},
        AnswerCase{"SettlementInfo", [](CZQTradeApi& a) { return a.ReqQrySettlementInfo("20261228"); },
                   MsgReqQrySettlementInfo, "", 20067, "", "OnRspQrySettlementInfo", "结算单不存在", true, ""},
        AnswerCase{"ConfirmSettlement", [](CZQTradeApi& a) { return a.ReqConfirmSettlementInfo(); },
                   MsgReqConfirmSettlementInfo, "confirm", 20068, "", "OnRspConfirmSettlementInfo", "结算单确认失败",
                   false, ""},
        AnswerCase{"CancelOrder", [](CZQTradeApi& a) { return a.ReqCancelOrderAction(999); }, MsgReqCancelOrderAction,
                   CancelAnswerRow("acct01", 999), 25, "", "OnRspCancelOrderAction", "CTP:撤单找不到相应报单", false,
                   CancelAnswerRow("acct01", 999)},
        AnswerCase{"OrderInsert",
                   [](CZQTradeApi& a) { return a.ReqOrderInsert("xx0000", '0', '0', '1', 1, '1', 1, 0, nullptr); },
                   MsgReqOrderInsert, InsertAnswerRow(TestInsertAnswer{}), 16, "", "OnRspOrderInsert",
                   "[] CTP:找不到合约", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The fund answer to the host's own query: figures of the answer itself, not
// of the kept fund, which stays as it was.
struct FundCase {
    const char* name;
    TestFund row;
    std::int32_t errorId;
    bool reported;
    FundFigures figures;  // what the host gets
};

void PrintTo(const FundCase& c, std::ostream* os) { *os << c.name; }

TestFund StandardFundRow() {
    TestFund f;
    f.previousBalance = 100000;
    f.previousCredit = 8000;
    f.cashIn = 5000;
    f.cashOut = 2000;
    f.staticEquityPart = 300;
    f.margin = 30000;
    f.frozenMargin = 1500;
    f.frozenCommission = 20;
    f.commission = 50;
    f.closeProfit = 1200;
    f.positionProfit = 777;
    f.available = 888;
    f.withdrawable = 999;
    f.credit = 10000;
    f.marginExtra = 9999;  // not taken: the ratio uses the chain's margin extra
    return f;
}

FundFigures StandardHostFund() {
    FundFigures f;
    f.positionProfit = 777;
    f.available = 888;
    f.withdrawable = 999;
    f.equity = 95300 + 1200 + 777 - 50;
    return f;
}

TestFund EmptyFundRow() {
    TestFund f;
    f.margin = 100;
    f.commission = 0.00000001;  // equity -1e-8: no ratio
    return f;
}

FundFigures EmptyHostFund() {
    FundFigures f;
    f.cashIn = f.cashOut = f.frozenMargin = f.frozenCommission = f.closeProfit = f.positionProfit = 0;
    f.available = f.withdrawable = f.staticEquity = f.previousBalance = f.previousCredit = f.credit = 0;
    f.margin = 100;
    f.commission = 0.00000001;
    f.equity = -0.00000001;
    f.riskRatio = 0.0;
    return f;
}

class HostFundTest : public TradeOrdersTest, public ::testing::WithParamInterface<FundCase> {};

TEST_P(HostFundTest, IsARecordOfItsOwn) {
    LoginReady();
    const FundCase& c = GetParam();
    const std::string kept = FundBytes();
    // A logout answer after the fund answer marks the end of what it caused.
    server.On(MsgReqQrySubAccountFund, [c](const TradeFrame& r) {
        return std::vector<std::string>{TradeFrameBytes(MsgRspQrySubAccountFund, r.requestId, '1', FundRow(c.row), c.errorId),
                                        TradeFrameBytes(MsgRspLogout, 0, '1')};
    });
    ASSERT_EQ(api->ReqQrySubAccountFund(), 0);
    ASSERT_TRUE(log.Wait("OnRspLogout", 1, kChainWait));
    auto answers = log.Named("OnRspQrySubAccountFund");
    ASSERT_EQ(answers.size(), c.reported ? 1u : 0u);
    if (c.reported) {
        EXPECT_TRUE(SameBytes(answers[0].bytes, c.figures.Bytes()));
    }
    EXPECT_EQ(FundBytes(), kept);
}

FundCase RefusedFund() {
    FundCase c{"AnAnswerWithAnErrorIsNotTheAccountsFund", StandardFundRow(), 10052, false, StandardHostFund()};
    return c;
}

INSTANTIATE_TEST_SUITE_P(Table, HostFundTest,
                         ::testing::Values(FundCase{"StandardAnswer", StandardFundRow(), 0, true, StandardHostFund()},
                                           FundCase{"EquityNearZeroHasNoRiskRatio", EmptyFundRow(), 0, true,
                                                    EmptyHostFund()},
                                           RefusedFund()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TradeOrdersTest, TheStatementIsHandedOverWholeWithItsLastPiece) {
    LoginReady();
    const std::string a = Gbk("交易结算单\n"), b = Gbk("上日结存 100000.00\n"), c = Gbk("以上内容请核对。");
    server.On(MsgReqQrySettlementInfo, [a, b, c](const TradeFrame& r) {
        const std::string day = PayloadReader(r.payload).Text(16, 9);
        return std::vector<std::string>{
            TradeFrameBytes(MsgRspQrySettlementInfo, r.requestId, '0', SettlementPieceRow(day, "880001", 1, a)),
            // A frame without a record is reported at once; the pieces wait.
            TradeFrameBytes(MsgRspQrySettlementInfo, r.requestId, '0', "short"),
            // A piece ends at its first zero byte.
            TradeFrameBytes(MsgRspQrySettlementInfo, r.requestId, '0',
                            SettlementPieceRow(day, "880001", 2, b + std::string(1, '\0') + "not text")),
            TradeFrameBytes(MsgRspQrySettlementInfo, r.requestId, '1', SettlementPieceRow(day, "880001x", 3, c))};
    });
    ASSERT_EQ(api->ReqQrySettlementInfo("20261228"), 0);
    ASSERT_EQ(api->ReqQrySettlementInfo("20261227"), 0);  // its own text, from empty
    ASSERT_TRUE(log.Wait("OnRspQrySettlementInfo", 4, kChainWait));
    auto answers = log.Named("OnRspQrySettlementInfo");
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_TRUE(answers[0].null);
    EXPECT_FALSE(answers[0].flag);
    const char* days[] = {"20261228", "20261227"};
    for (int i = 0; i < 2; ++i) {
        const HostEvent& e = answers[1 + 2 * i];
        EXPECT_TRUE(e.flag);
        EXPECT_EQ(Hex(e.body), Hex(a + b + c));
        PayloadReader r(e.bytes);
        EXPECT_EQ(Hex(r.Raw(0, 29)), Hex(PayloadWriter(29).Text(0, 9, days[i]).Text(9, 16, "880001x").I32(25, 3)));
        EXPECT_EQ(r.I32(29 + sizeof(void*)), static_cast<std::int32_t>((a + b + c).size()));
    }
    // Each text was freed once its callback had run.
    EXPECT_TRUE(Locked([](CZQTradeBooks& books) { return books.statementTexts.empty(); }));
}

// Statement pieces under ids the host never asked for, or under a query that
// has had its last frame, are neither kept nor reported.
TEST_F(TradeOrdersTest, StatementPiecesAreKeptOnlyForTheHostsOpenQuery) {
    LoginReady();
    const std::string piece = SettlementPieceRow("20261228", "880001", 1, std::string(3000, 's'));
    for (std::int32_t id = 7001; id < 7041; ++id) server.Push(TradeFrameBytes(MsgRspQrySettlementInfo, id, '0', piece));
    server.Push(TradeFrameBytes(MsgRspQrySettlementInfo, 7041, '1', piece));
    server.Push(TradeFrameBytes(MsgRspQrySettlementInfo, 7042, '1', "short"));
    PushSettled(TradeFrameBytes(MsgRspLogout, 0, '1'));
    EXPECT_TRUE(log.Named("OnRspQrySettlementInfo").empty());
    EXPECT_TRUE(Locked([](CZQTradeBooks& b) { return b.statementTexts.empty(); }));

    // The host's own query: kept while open, handed over, then gone, and a piece
    // that comes after its last frame finds it closed.
    const std::string text = Gbk("交易结算单");
    server.On(MsgReqQrySettlementInfo, [text](const TradeFrame& r) {
        return std::vector<std::string>{
            TradeFrameBytes(MsgRspQrySettlementInfo, r.requestId, '1', SettlementPieceRow("20261228", "880001", 1, text))};
    });
    const size_t before = log.Named("OnRspQrySettlementInfo").size();
    ASSERT_EQ(api->ReqQrySettlementInfo("20261228"), 0);
    ASSERT_TRUE(log.Wait("OnRspQrySettlementInfo", before + 1, kChainWait));
    ASSERT_TRUE(server.WaitFrames(MsgReqQrySettlementInfo, 1, kChainWait));
    const std::int32_t asked = server.FramesWithId(MsgReqQrySettlementInfo).back().requestId;
    PushSettled(TradeFrameBytes(MsgRspQrySettlementInfo, asked, '0', piece));
    PushSettled(TradeFrameBytes(MsgRspQrySettlementInfo, asked, '1', piece));
    auto answers = log.Named("OnRspQrySettlementInfo");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(Hex(answers[0].body), Hex(text));
    EXPECT_TRUE(Locked([](CZQTradeBooks& b) { return b.statementTexts.empty(); }));
}

TEST_F(TradeOrdersTest, TradeRatesAreReportedFromTheBookOnTheCallingThread) {
    LoginReady();
    const std::int32_t counted = api->RequestCounter();
    ASSERT_EQ(api->ReqQryTradeRate(), 0);
    EXPECT_EQ(api->RequestCounter(), counted);  // nothing is sent
    auto rates = log.Named("OnRspQryTradeRate");
    ASSERT_EQ(rates.size(), 2u);
    // In key order: CNY|HKD, then CNY|USD.
    const std::string hkd = PayloadWriter(16).Text(0, 4, "HKD").Text(4, 4, "CNY").F64(8, 0.9);
    const std::string usd = PayloadWriter(16).Text(0, 4, "USD").Text(4, 4, "CNY").F64(8, 7.0);
    EXPECT_EQ(Hex(rates[0].bytes), Hex(hkd));
    EXPECT_EQ(Hex(rates[1].bytes), Hex(usd));
    EXPECT_FALSE(rates[0].flag);
    EXPECT_TRUE(rates[1].flag);
    for (auto& r : rates) {
        EXPECT_TRUE(r.rspNull);
        EXPECT_EQ(r.thread, std::this_thread::get_id());
    }
}

// Against the order desk, which checks the password at every login.
class PasswordTest : public TradeOrdersTest {
protected:
    void SetUp() override {
        TradeOrdersTest::SetUp();
        DeskScript script;
        script.password = "secret";
        desk.reset(new CZQTestTradeDesk(server, script, OrderTestPositions()));
    }
    std::string LoginPassword(size_t index) {
        auto logins = server.FramesWithId(MsgReqLogin);
        return logins.size() > index ? PayloadReader(logins[index].payload).Raw(16, 41) : std::string("none");
    }
    std::unique_ptr<CZQTestTradeDesk> desk;
};

TEST_F(PasswordTest, TheChangedPasswordLogsInAtTheNextReconnection) {
    LoginReady();
    ASSERT_EQ(api->ReqModifyPassword("secret", "n3w-pass"), 0);
    ASSERT_TRUE(log.Wait("OnRspModifyPassword", 1, kChainWait));
    const HostEvent changed = log.Named("OnRspModifyPassword")[0];
    EXPECT_EQ(changed.errorId, 0);
    // The account, never the passwords.
    EXPECT_EQ(Hex(changed.bytes), Hex(PayloadWriter(98).Text(0, 16, "acct01")));
    EXPECT_EQ(desk->Password(), "n3w-pass");

    // A refused change keeps the password that works.
    ASSERT_EQ(api->ReqModifyPassword("wrong", "other"), 0);
    ASSERT_TRUE(log.Wait("OnRspModifyPassword", 2, kChainWait));
    EXPECT_EQ(log.Named("OnRspModifyPassword")[1].errorId, 20070);

    DropLink();
    ASSERT_TRUE(WaitDoneLines(2));  // the desk accepted the re-login
    EXPECT_EQ(Hex(LoginPassword(1)), Hex(PayloadWriter(41).Text(0, 41, "n3w-pass")));
    EXPECT_EQ(log.Named("OnRspLogin").back().errorId, 0);
}

// The stored password, as the next login would send it.
std::string StoredPassword(CZQTradeApi& api) {
    std::lock_guard<std::recursive_mutex> lock(api.BookLock());
    const ZQLoginRequest& stored = api.StoredLogin();
    return std::string(stored.password, sizeof stored.password);
}

std::string Password41(const std::string& text) { return PayloadWriter(41).Text(0, 41, text); }

TEST_F(TradeOrdersTest, OnlyTheHostsAcceptedChangeReplacesTheStoredPassword) {
    LoginReady();
    // Unsolicited answers, without an error, carry a password of the server's.
    server.Push(TradeFrameBytes(MsgRspModifyPassword, 0, '1', PasswordRow("acct01", "secret", "server-1")));
    PushSettled(TradeFrameBytes(MsgRspModifyPassword, api->RequestCounter() + 50, '1',
                                PasswordRow("acct01", "secret", "server-2")));
    EXPECT_EQ(Hex(StoredPassword(*api)), Hex(Password41("secret")));

    // The host's change is accepted, but the answer echoes other bytes: the
    // password the host gave is stored.
    server.On(MsgReqModifyPassword, [](const TradeFrame& r) {
        return std::vector<std::string>{
            TradeFrameBytes(MsgRspModifyPassword, r.requestId, '1', PasswordRow("acct01", "secret", "server-3"))};
    });
    ASSERT_EQ(api->ReqModifyPassword("secret", "n3w-pass"), 0);
    ASSERT_TRUE(log.Wait("OnRspModifyPassword", 3, kChainWait));
    EXPECT_EQ(Hex(StoredPassword(*api)), Hex(Password41("n3w-pass")));
    // A second accepted answer for the same request changes nothing more.
    const std::int32_t changeId = server.FramesWithId(MsgReqModifyPassword).back().requestId;
    PushSettled(TradeFrameBytes(MsgRspModifyPassword, changeId, '1', PasswordRow("acct01", "n3w-pass", "server-4")));
    EXPECT_EQ(Hex(StoredPassword(*api)), Hex(Password41("n3w-pass")));

    // A refused change of the host's keeps the stored password, and its request
    // id does not stay open for a later answer.
    server.On(MsgReqModifyPassword, [](const TradeFrame& r) {
        return std::vector<std::string>{TradeFrameBytes(MsgRspModifyPassword, r.requestId, '1',
                                                        PasswordRow("acct01", "wrong", "other"), 20070)};
    });
    ASSERT_EQ(api->ReqModifyPassword("wrong", "other"), 0);
    ASSERT_TRUE(log.Wait("OnRspModifyPassword", 5, kChainWait));
    const std::int32_t refusedId = server.FramesWithId(MsgReqModifyPassword).back().requestId;
    PushSettled(TradeFrameBytes(MsgRspModifyPassword, refusedId, '1', PasswordRow("acct01", "wrong", "other")));
    EXPECT_EQ(Hex(StoredPassword(*api)), Hex(Password41("n3w-pass")));
    // Every answer reached the host, with the account only.
    for (auto& e : log.Named("OnRspModifyPassword"))
        if (e.errorId == 0) {
            EXPECT_EQ(Hex(e.bytes), Hex(PayloadWriter(98).Text(0, 16, "acct01")));
        }

    // The next automatic login sends the stored password.
    DropLink();
    ASSERT_TRUE(WaitDoneLines(2));
    auto logins = server.FramesWithId(MsgReqLogin);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(Hex(PayloadReader(logins[1].payload).Raw(16, 41)), Hex(Password41("n3w-pass")));
}

}  // namespace
