// The trading link against the scripted server: login frames, progress lines,
// host forwarding, heartbeat, reconnection, Close and malformed frames.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

#include "ZQPlatformTime.h"
#include "ZQTestClock.h"
#include "ZQSocketModel.h"
#include "ZQTestGbk.h"
#include "ZQTestTcpServer.h"
#include "ZQTestTradeServer.h"
#include "ZQTradeApi.h"
#include "ZQTradeChainFixture.h"
#include "ZQTradeTestSupport.h"

namespace {

using namespace ZQTest;

// Upper limit in milliseconds for each wait in the link tests. The tests that expect nothing to
// happen use fixed sleeps instead.
constexpr int kWait = 5000;

// Holds one scripted server, one event log and one library object per test. The server is silent
// on logins here, so after OnServerConnected no further events arrive unless the test causes them.
class TradeLinkTest : public ::testing::Test {
protected:
    // The server has to be listening first, because the tests take its address for Login. If Start
    // fails, the fatal assertion makes GoogleTest skip the test body but still run TearDown, where
    // resetting the empty api pointer does no harm.
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        // These tests are about the link: without a login answer no chain runs.
        server.On(MsgReqLogin, [](const TradeFrame&) { return std::vector<std::string>{}; });
        // A new object for each test: LoginFrameIsExact and the reconnect test count request ids
        // from 1, and the argument test expects no connection to exist yet.
        api.reset(new CZQTradeApi);
        api->SetTradeSpi(&spi);
    }
    // The order matters: destroying the library object ends the worker that may be reading the
    // manual clock, and after that the clock is uninstalled. It is uninstalled even if the test
    // never set one, so no test leaves its clock to the next.
    void TearDown() override {
        api.reset();
        ZQPlatform::SetClock(nullptr);
    }
    // Waits for both ends: the server has seen the login request and the host has heard
    // OnServerConnected. A failed assertion in here leaves just this helper, and the calling test
    // body carries on.
    void LoginAndWait(const char* account = "acct01", const char* password = "secret") {
        ASSERT_EQ(api->Login(server.Address().c_str(), account, password), 0);
        ASSERT_TRUE(server.WaitFrames(MsgReqLogin, 1, kWait));
        ASSERT_TRUE(log.Wait("OnServerConnected", 1, kWait));
    }

    // Declaration order is a rule here. spi keeps a reference to log, so log comes before it, and
    // api stands last so that it is destroyed first, while the server, log, spi and clock it may
    // use still exist.
    CZQTestTradeServer server;
    HostLog log;
    RecordingSpi spi{log};
    ManualClock clock;  // when installed, read by the link's worker until TearDown ends it
    std::unique_ptr<CZQTradeApi> api;
};

// Pins the login request byte for byte. The 137 bytes are a 43-byte header and a 94-byte payload.
TEST_F(TradeLinkTest, LoginFrameIsExact) {
    LoginAndWait("acct01", "secret");
    auto frames = server.Frames();
    ASSERT_FALSE(frames.empty());
    // No collection library beside this executable: the login request comes first.
    const TradeFrame& f = frames[0];
    EXPECT_EQ(f.raw.size(), 137u);
    EXPECT_EQ(f.totalLength, 137);
    EXPECT_EQ(f.msgId, MsgReqLogin);
    // The first id a new library object gives out is 1, and the login request takes it.
    EXPECT_EQ(f.requestId, 1);
    EXPECT_EQ(f.lastFlag, '\0');
    // The header carries the account too, filled up with zero bytes to 16: six letters and ten
    // zeros.
    EXPECT_EQ(f.account, std::string("acct01") + std::string(10, '\0'));
    EXPECT_EQ(f.errorId, 0);
    EXPECT_EQ(f.errorParam, std::string(10, '\0'));
    // Payload layout: account in 16 bytes (6 + 10), password in 41 (6 + 35), then 37 zero bytes,
    // together 94.
    std::string expected = std::string("acct01") + std::string(10, '\0') + "secret" + std::string(35, '\0') +
                           std::string(37, '\0');
    EXPECT_EQ(Hex(f.payload), Hex(expected));
}

// Sixteen characters fill the account field completely, so no zero byte separates it from what
// follows. In the payload the password starts at offset 16 regardless, which is why the first 18
// bytes read as account plus "pw".
TEST_F(TradeLinkTest, AccountOfSixteenCharactersIsCarriedWithoutTerminator) {
    LoginAndWait("ABCDEFGHIJKLMNOP", "pw");
    const TradeFrame f = server.FramesWithId(MsgReqLogin).at(0);
    EXPECT_EQ(f.account, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(f.payload.substr(0, 18), std::string("ABCDEFGHIJKLMNOP") + "pw");
}

// A null argument answers 2 and an account longer than its 16-byte field answers 112. Both are
// decided before any connection is made or any progress line is sent.
TEST_F(TradeLinkTest, LoginArgumentsAreChecked) {
    const std::string address = server.Address();
    EXPECT_EQ(api->Login(nullptr, "a", "p"), 2);
    EXPECT_EQ(api->Login(address.c_str(), nullptr, "p"), 2);
    EXPECT_EQ(api->Login(address.c_str(), "a", nullptr), 2);
    EXPECT_EQ(api->Login(address.c_str(), "ABCDEFGHIJKLMNOPQ", "p"), 112);  // 17 characters
    // A connection started by mistake would come up in the background, so it gets time to appear
    // before its absence is checked.
    ZQPlatform::SleepMs(300);
    EXPECT_EQ(server.ConnectionCount(), 0);  // refused calls change nothing
    EXPECT_TRUE(log.Events().empty());
}

// Login delivers its own line before it returns, on the caller's thread. The line about the
// connection comes from another thread, so a host has to expect callbacks on both.
TEST_F(TradeLinkTest, ProgressLinesAndTheirThreads) {
    LoginAndWait("acct01", "secret");
    auto lines = log.Named("OnProgress");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, Gbk("账号[acct01] 登录中..."));
    EXPECT_EQ(lines[0].percent, 0.0);
    EXPECT_FALSE(lines[0].flag);
    EXPECT_EQ(lines[0].thread, std::this_thread::get_id());  // Login's own line
    EXPECT_EQ(lines[1].text, Gbk("账号[acct01] 与服务器连接成功."));
    // Step 2 of 24 as a percentage, about 8.33. The 24.0 keeps the division in floating point; an
    // integer division would give 8.
    EXPECT_DOUBLE_EQ(lines[1].percent, 2 * 100 / 24.0);
    EXPECT_NE(lines[1].thread, std::this_thread::get_id());
    // OnServerConnected comes after the login request went out.
    auto all = log.Events();
    EXPECT_EQ(all.back().name, "OnServerConnected");
}

// No login has been made, so the gate is shut. The null pointers are part of the check: a request
// that examined its arguments first would answer with another code than 114.
TEST_F(TradeLinkTest, GatedRequestsAnswerNotReadyBeforeLookingAtArguments) {
    EXPECT_EQ(api->Logout(), 114);
    EXPECT_EQ(api->ReqModifyPassword(nullptr, nullptr), 114);
    EXPECT_EQ(api->ReqOrderInsert(nullptr, '0', '0', '1', 1, '0', 1.0, 0, nullptr), 114);
    EXPECT_EQ(api->ReqCancelOrderAction(0), 114);
    EXPECT_EQ(api->ReqQryAvailableOpenVolume(nullptr, '0'), 114);
    EXPECT_EQ(api->ReqQrySubAccountFund(), 114);
    EXPECT_EQ(api->ReqQryTradeRate(), 114);
    EXPECT_EQ(api->ReqQryConfirmSettlementInfo(), 114);
    EXPECT_EQ(api->ReqQrySettlementInfo(nullptr), 114);
    EXPECT_EQ(api->ReqConfirmSettlementInfo(), 114);
    EXPECT_EQ(api->ClearPosition(0), 114);
    EXPECT_EQ(api->ClearAllPosition(0), 114);
    EXPECT_EQ(api->CancelAllOrder(), 114);
    // Not gated themselves.
    EXPECT_NE(api->BankHandPosition(nullptr, '0', '1', 0), 114);
    EXPECT_NE(api->LockPosition(nullptr, '0', '1', 0), 114);
    EXPECT_NE(api->GetMaxInsertOrderVolume(nullptr, 0), 114);
}

// The largest payload is 4053 bytes, which with the 43-byte header makes a frame of 4096. One byte
// more is refused with 112 and nothing of it goes out. The request id is the caller's and travels
// unchanged, here 7.
TEST_F(TradeLinkTest, SendRequestLimitsAndNoLink) {
    std::string payload(4053, 'x');
    EXPECT_EQ(api->SendRequest(MsgReqQryOrder, payload.data(), 4053, 1), 2);  // no socket model yet
    LoginAndWait();
    EXPECT_EQ(api->SendRequest(MsgReqQryOrder, payload.data(), 4053, 7), 0);
    std::string over(4054, 'y');
    EXPECT_EQ(api->SendRequest(MsgReqQryOrder, over.data(), 4054, 8), 112);
    ASSERT_TRUE(server.WaitFrames(MsgReqQryOrder, 1, kWait));
    auto sent = server.FramesWithId(MsgReqQryOrder);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].raw.size(), 4096u);
    EXPECT_EQ(sent[0].requestId, 7);
    EXPECT_EQ(sent[0].payload, payload);
}

// Both channels write to the same log, so its order shows who heard an event first. The waits name
// the table channel because it is served second: once its entry is there, the object's entry is
// there too.
TEST_F(TradeLinkTest, ObjectHearsEachEventBeforeTheTable) {
    static ZQMsgCallBackTable table;  // outlives any call still in flight
    table = RecordingTable::Make();
    // The table's functions reach the log through this static pointer. It has to be set before the
    // table is installed, and cleared at the end only after the library object is gone, since log
    // dies with the fixture.
    RecordingTable::Log() = &log;
    api->SetMsgCallBack(&table);
    LoginAndWait();
    ASSERT_TRUE(log.Wait("OnServerConnected", 1, kWait, "table"));
    server.Push(TradeFrameBytes(MsgRspLogout, 3, '1'));
    ASSERT_TRUE(log.Wait("OnRspLogout", 1, kWait, "table"));
    std::vector<std::string> order;
    // Progress lines are left out so that the comparison covers just the connection and the logout
    // answer.
    for (auto& e : log.Events())
        if (e.name != "OnProgress") order.push_back(e.channel + ":" + e.name);
    EXPECT_EQ(order, (std::vector<std::string>{"spi:OnServerConnected", "table:OnServerConnected", "spi:OnRspLogout",
                                               "table:OnRspLogout"}));
    // A null table stops that channel only.
    api->SetMsgCallBack(nullptr);
    server.Push(TradeFrameBytes(MsgRspLogout, 4, '1'));
    ASSERT_TRUE(log.Wait("OnRspLogout", 2, kWait));
    // The object hears the answer before the table would, so a stray call to the table could still
    // follow the wait above. The pause lets it show up.
    ZQPlatform::SleepMs(50);
    EXPECT_EQ(log.Named("OnRspLogout", "table").size(), 1u);
    api.reset();  // no callback left in flight
    RecordingTable::Log() = nullptr;
}

// The table's entries 9 to 14 come in their own order.
static_assert(offsetof(ZQMsgCallBackTable, OnProgress) == 8 * sizeof(void*), "entry 8");
// The table's layout is a binary contract: a host fills it by position, so an entry that moved
// would make the library call a different function. With 8-byte pointers entry 9 lies at byte 72.
// These checks fail at compile time.
static_assert(offsetof(ZQMsgCallBackTable, OnAccountInfo) == 9 * sizeof(void*), "entry 9");
static_assert(offsetof(ZQMsgCallBackTable, OnOrder) == 10 * sizeof(void*), "entry 10");
static_assert(offsetof(ZQMsgCallBackTable, OnNotice) == 14 * sizeof(void*), "entry 14");
static_assert(offsetof(ZQMsgCallBackTable, OnTrade) == 11 * sizeof(void*), "entry 11");
static_assert(offsetof(ZQMsgCallBackTable, OnPosition) == 12 * sizeof(void*), "entry 12");
static_assert(offsetof(ZQMsgCallBackTable, OnFund) == 13 * sizeof(void*), "entry 13");
// The others keep the order of the callback object.
static_assert(offsetof(ZQMsgCallBackTable, OnServerConnected) == 0 * sizeof(void*), "entry 0");
static_assert(offsetof(ZQMsgCallBackTable, OnServerDisconnected) == 1 * sizeof(void*), "entry 1");
static_assert(offsetof(ZQMsgCallBackTable, OnRspLogin) == 2 * sizeof(void*), "entry 2");
static_assert(offsetof(ZQMsgCallBackTable, OnRspLogout) == 3 * sizeof(void*), "entry 3");
static_assert(offsetof(ZQMsgCallBackTable, OnRspQryConfirmSettlementInfo) == 4 * sizeof(void*), "entry 4");
static_assert(offsetof(ZQMsgCallBackTable, OnRspQrySettlementInfo) == 5 * sizeof(void*), "entry 5");
static_assert(offsetof(ZQMsgCallBackTable, OnRspConfirmSettlementInfo) == 6 * sizeof(void*), "entry 6");
static_assert(offsetof(ZQMsgCallBackTable, OnRspModifyPassword) == 7 * sizeof(void*), "entry 7");
static_assert(offsetof(ZQMsgCallBackTable, OnRspQrySubAccountFund) == 16 * sizeof(void*), "entry 16");
static_assert(offsetof(ZQMsgCallBackTable, OnRspOrderInsert) == 17 * sizeof(void*), "entry 17");
static_assert(offsetof(ZQMsgCallBackTable, OnRspCancelOrderAction) == 18 * sizeof(void*), "entry 18");
static_assert(offsetof(ZQMsgCallBackTable, OnRspQryTradeRate) == 19 * sizeof(void*), "entry 19");
static_assert(offsetof(ZQMsgCallBackTable, OnInstrumentStatus) == 20 * sizeof(void*), "entry 20");
static_assert(offsetof(ZQMsgCallBackTable, OnRspQryAvailableOpenVolume) == 21 * sizeof(void*), "entry 21");
static_assert(offsetof(ZQMsgCallBackTable, OnAccountText) == 15 * sizeof(void*), "entry 15");
// Every position from 0 to 21 is pinned above. The size check also catches an entry appended at
// the end, which no offset check would notice.
static_assert(sizeof(ZQMsgCallBackTable) == 22 * sizeof(void*), "22 entries");

// Three answers are pushed, and waiting for the last one is enough because they are delivered in
// order. A frame with a payload gives the host a pointer to it; a frame that is header only gives
// null. The last-flag '1' arrives as true and '0' as false.
TEST_F(TradeLinkTest, AnswersPassedToTheHostAsReceived) {
    LoginAndWait();
    server.Push(TradeFrameBytes(MsgRspQryConfirmSettlementInfo, 5, '1', "confirmed"));
    server.Push(TradeFrameBytes(MsgRspConfirmSettlementInfo, 6, '0'));  // header only
    server.Push(TradeFrameBytes(MsgRspQryAvailableOpenVolume, 7, '1', "v"));
    ASSERT_TRUE(log.Wait("OnRspQryAvailableOpenVolume", 1, kWait));
    auto q = log.Named("OnRspQryConfirmSettlementInfo");
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FALSE(q[0].null);
    EXPECT_TRUE(q[0].flag);
    auto c = log.Named("OnRspConfirmSettlementInfo");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_TRUE(c[0].null);
    EXPECT_FALSE(c[0].flag);
}

// The server sends a number and perhaps a parameter; the text is added on the library's side. For
// 10028 the parameter "5" lands between the brackets, and error 0 gives an empty text.
TEST_F(TradeLinkTest, ErrorCodesReachTheHostWithCatalogueText) {
    LoginAndWait();
    server.Push(TradeFrameBytes(MsgRspLogout, 3, '1', "", 5));
    server.Push(TradeFrameBytes(MsgRspLogout, 4, '1', "", 10028, "5"));
    server.Push(TradeFrameBytes(MsgRspLogout, 5, '1', "", 0));
    ASSERT_TRUE(log.Wait("OnRspLogout", 3, kWait));
    auto r = log.Named("OnRspLogout");
    EXPECT_EQ(r[0].errorId, 5);
    EXPECT_EQ(r[0].text, Gbk("CTP:重复的登录"));
    EXPECT_EQ(r[1].text, Gbk("可用资金不足，实际可开仓数量[5]"));
    EXPECT_EQ(r[2].errorId, 0);
    EXPECT_EQ(r[2].text, "");
}

// TCP keeps no message boundaries, so the receiver has to cut frames by their length field. Two
// frames are pushed as one block and a third in pieces. They are told apart by flag false, flag
// true and error 2, which also proves the order.
TEST_F(TradeLinkTest, SplitAndCoalescedFramesAreDispatchedOneByOne) {
    LoginAndWait();
    std::string two = TradeFrameBytes(MsgRspLogout, 3, '0') + TradeFrameBytes(MsgRspLogout, 4, '1');
    server.Push(two);
    server.PushSplit(TradeFrameBytes(MsgRspLogout, 5, '1', "", 2), 1, 0);
    ASSERT_TRUE(log.Wait("OnRspLogout", 3, kWait));
    auto r = log.Named("OnRspLogout");
    EXPECT_FALSE(r[0].flag);
    EXPECT_TRUE(r[1].flag);
    EXPECT_EQ(r[2].errorId, 2);
}

// One wrong value for the length field at the start of a frame. The name becomes part of the
// test's name.
struct BadLengthCase {
    const char* name;
    std::int32_t totalLength;
};

class BadLengthTest : public TradeLinkTest, public ::testing::WithParamInterface<BadLengthCase> {};

// After a wrong length there is no telling where the next frame begins, so the stream cannot be
// picked up again. The link is dropped, the host is told, and the library connects and logs in
// again by itself.
TEST_P(BadLengthTest, IsNeverDispatchedAndTheLinkIsRebuilt) {
    LoginAndWait();
    std::string frame = TradeFrameBytes(MsgRspLogout, 3, '1');
    std::int32_t bad = GetParam().totalLength;
    // The total length is the first four bytes of a frame, so this spoils the length and leaves
    // the rest of a valid logout answer in place.
    std::memcpy(&frame[0], &bad, 4);
    // The extra bytes make sure that more data follows the bad frame, so a receiver that trusted
    // the length would have something to misread.
    server.Push(frame + std::string(64, 'z'));
    ASSERT_TRUE(log.Wait("OnServerDisconnected", 1, kWait));
    ASSERT_TRUE(server.WaitFrames(MsgReqLogin, 2, kWait));  // reconnected and logged in again
    EXPECT_TRUE(log.Named("OnRspLogout").empty());
    // The rebuilt link still delivers frames.
    server.Push(TradeFrameBytes(MsgRspLogout, 9, '1'));
    ASSERT_TRUE(log.Wait("OnRspLogout", 1, kWait));
}

// 42 is one less than the bare header and 4140 one more than the upper limit in its name. Zero and
// the negative value would stall or upset a loop that advances by the length, and the huge one
// overflows a signed 32-bit sum. GoogleTest needs the generated names to be unique.
INSTANTIATE_TEST_SUITE_P(Table, BadLengthTest,
                         ::testing::Values(BadLengthCase{"Below43", 42}, BadLengthCase{"Zero", 0},
                                           BadLengthCase{"Negative", -5}, BadLengthCase{"Above4139", 4140},
                                           BadLengthCase{"Huge", 0x7fffffff}),
                         [](const auto& info) { return std::string(info.param.name); });

// The library keeps the credentials for this: the second login carries the same payload without a
// call from the host. Request ids go on across connections, 1 and then 2, and conn counts from 0,
// so the new connection is 1.
TEST_F(TradeLinkTest, ReconnectsAndLogsInAgainAfterTheServerCloses) {
    LoginAndWait("acct01", "secret");
    server.CloseLink();
    ASSERT_TRUE(log.Wait("OnServerDisconnected", 1, kWait));
    ASSERT_TRUE(server.WaitConnections(2, kWait));
    ASSERT_TRUE(server.WaitFrames(MsgReqLogin, 2, kWait));
    auto logins = server.FramesWithId(MsgReqLogin);
    EXPECT_EQ(logins[0].requestId, 1);
    EXPECT_EQ(logins[1].requestId, 2);
    EXPECT_EQ(logins[1].conn, 1);
    EXPECT_EQ(logins[1].payload, logins[0].payload);
    ASSERT_TRUE(log.Wait("OnServerConnected", 2, kWait));
}

// With the same address and a live connection, Login sends a new login request over the existing
// link, and OnServerConnected is reported once more. A host therefore cannot take that event as
// proof of a new connection.
TEST_F(TradeLinkTest, SecondLoginOnALiveLinkReusesItWithTheNewCredentials) {
    LoginAndWait("acct01", "secret");
    ASSERT_EQ(api->Login(server.Address().c_str(), "acct02", "other"), 0);
    ASSERT_TRUE(server.WaitFrames(MsgReqLogin, 2, kWait));
    ASSERT_TRUE(log.Wait("OnServerConnected", 2, kWait));
    EXPECT_EQ(server.ConnectionCount(), 1);
    auto second = server.FramesWithId(MsgReqLogin)[1];
    EXPECT_EQ(second.payload.substr(0, 6), "acct02");
    // The password begins at offset 16. "other" is one letter shorter than "secret", so the sixth
    // byte must be zero; a "t" left there would mean the old password was not cleared. The
    // explicit length 6 keeps the zero byte in the expected string.
    EXPECT_EQ(second.payload.substr(16, 6), std::string("other\0", 6));
    EXPECT_EQ(second.requestId, 2);
}

// Close differs from a connection lost to the server: it is reported once as well, but the library
// does not reconnect. Until the next Login a request answers 2, the same as before the first one.
TEST_F(TradeLinkTest, CloseDropsTheLinkAndLoginAfterwardsMakesANewOne) {
    LoginAndWait();
    auto t0 = std::chrono::steady_clock::now();
    api->Close();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count(), 500);
    ASSERT_TRUE(server.WaitClosed(0, kWait));
    ASSERT_TRUE(log.Wait("OnServerDisconnected", 1, kWait));
    ZQPlatform::SleepMs(1200);  // longer than a reconnect pause: nothing reconnects
    EXPECT_EQ(server.ConnectionCount(), 1);
    EXPECT_EQ(log.Named("OnServerDisconnected").size(), 1u);
    EXPECT_EQ(api->SendRequest(MsgReqQryOrder, nullptr, 0, 1), 2);
    // A new Login connects afresh.
    ASSERT_EQ(api->Login(server.Address().c_str(), "acct01", "secret"), 0);
    ASSERT_TRUE(server.WaitConnections(2, kWait));
    ASSERT_TRUE(server.WaitFrames(MsgReqLogin, 2, kWait));
    EXPECT_EQ(server.FramesWithId(MsgReqLogin)[1].conn, 1);
}

TEST_F(TradeLinkTest, CloseWipesTheStoredPasswordAndKeepsTheAccount) {
    LoginAndWait("acct01", "secret");
    // The login is copied while the lock is held, because the lambda returns by value. The
    // comparisons below then work on a copy that no other thread can change.
    auto stored = [this] {
        std::lock_guard<std::recursive_mutex> lock(api->BookLock());
        return api->StoredLogin();
    };
    // Seven bytes, to include the zero after "secret". This shows the password was really stored
    // before Close, so the later check for zeros means something.
    EXPECT_EQ(std::string(stored().password, 7), std::string("secret\0", 7));
    api->Close();
    const ZQLoginRequest after = stored();
    // The whole array is compared and not just the text, since clearing the first byte alone would
    // also look like an empty string.
    EXPECT_EQ(Hex(std::string(after.password, sizeof after.password)), Hex(std::string(sizeof after.password, '\0')));
    EXPECT_EQ(std::string(after.account, sizeof after.account), std::string("acct01") + std::string(10, '\0'));
}

// A host that calls the library from inside its callbacks: a request from
// OnServerConnected, Close from an answer.
class ReentrantSpi : public RecordingSpi {
public:
    ReentrantSpi(HostLog& log, CZQTradeApi& api) : RecordingSpi(log), api(api) {}
    void OnServerConnected() override {
        ZQAccountRequest request{};
        // The result is stored before the base class logs the event. LoginAndWait returns on that
        // log entry, so the test can read sent straight afterwards.
        sent = api.SendRequest(MsgReqQryOrder, &request, sizeof request, api.NextRequestId());
        RecordingSpi::OnServerConnected();
    }
    void OnRspLogout(const ZQRspInfo* rsp, bool isLast) override {
        // Close runs inside a callback here, so it must not wait for that callback to finish. It
        // is called before the answer is logged, which means that a logged OnRspLogout proves
        // Close has returned.
        api.Close();
        RecordingSpi::OnRspLogout(rsp, isLast);
    }
    // Written in the callback and read by the test. -1 means that no request was tried yet, as 0
    // is the result of a successful one.
    std::atomic<int> sent{-1};

private:
    CZQTradeApi& api;
};

TEST_F(TradeLinkTest, CallbacksMayCallBackIntoTheLibrary) {
    server.On(MsgReqQryOrder, [](const TradeFrame&) { return std::vector<std::string>{}; });
    ReentrantSpi host(log, *api);
    api->SetTradeSpi(&host);
    LoginAndWait();
    EXPECT_EQ(host.sent.load(), 0);
    ASSERT_TRUE(server.WaitFrames(MsgReqQryOrder, 1, kWait));
    server.Push(TradeFrameBytes(MsgRspLogout, 3, '1'));
    ASSERT_TRUE(log.Wait("OnRspLogout", 1, kWait));
    ASSERT_TRUE(log.Wait("OnServerDisconnected", 1, kWait));
    EXPECT_TRUE(server.WaitClosed(0, kWait));
    api.reset();  // before host goes
}

// Close and a Login that replaces the link delete the socket model that other
// threads send through; under the sanitizers a use after free shows here.
TEST_F(TradeLinkTest, LinkReplacedAndClosedWhileAnotherThreadSends) {
    server.On(MsgReqQryOrder, [](const TradeFrame&) { return std::vector<std::string>{}; });
    LoginAndWait();
    // Two texts that lead to the same server. Logging in with the other text is what makes the
    // library replace its link.
    const std::string lists[] = {server.Address(), "127.0.0.1:" + std::to_string(server.Port())};
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::thread sender([&] {
        ZQAccountRequest request{};
        while (!stop) {
            int result = api->SendRequest(MsgReqQryOrder, &request, sizeof request, api->NextRequestId());
            if (result != 0 && result != 2) ++unexpected;  // 2: between Close and the next Login
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Each round of three is a Login, a Login with the other address and a Close. The addresses go
    // 0, 1, close, 1, 0, close and so on, so each round has both a fresh link and a replaced one.
    // The twelfth step is a Close, and the sender ends with no link up.
    for (int i = 0; i < 12; ++i) {
        if (i % 3 == 2) {
            api->Close();
        } else {
            EXPECT_EQ(api->Login(lists[i % 2].c_str(), "acct01", "secret"), 0);
        }
        ZQPlatform::SleepMs(25);
    }
    // The sender uses api and the local variables by reference, so it is stopped and joined before
    // the counter is read and before anything goes out of scope.
    stop = true;
    sender.join();
    EXPECT_EQ(unexpected.load(), 0);
    // The link still comes up and logs in.
    const size_t logins = server.FramesWithId(MsgReqLogin).size();
    ASSERT_EQ(api->Login(lists[0].c_str(), "acct01", "secret"), 0);
    EXPECT_TRUE(server.WaitFrames(MsgReqLogin, logins + 1, kWait));
}

// A server that never completes the connect: Login returns at once, the host
// hears only Login's own line, and a replacing Login and Close end the hanging
// connect without waiting for it.
TEST_F(TradeLinkTest, UnreachableServerNeitherBlocksNorReports) {
    CZQSilentListener silent;
    CZQRefusedPort refused;
    const std::string hanging = "tcp://127.0.0.1:" + std::to_string(silent.Port());
    // Several addresses are joined with "|". The text differs from the first Login's, so this
    // Login replaces the link, and its list holds a hanging and a refusing address.
    const std::string both = hanging + "|tcp://127.0.0.1:" + std::to_string(refused.Port());
    auto elapsedMs = [](std::chrono::steady_clock::time_point since) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
    };
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(api->Login(hanging.c_str(), "acct01", "secret"), 0);
    EXPECT_LT(elapsedMs(t0), 1000);
    ZQPlatform::SleepMs(200);
    t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(api->Login(both.c_str(), "acct01", "secret"), 0);  // replaces the connecting link
    EXPECT_LT(elapsedMs(t0), 1000);
    ZQPlatform::SleepMs(300);
    t0 = std::chrono::steady_clock::now();
    api->Close();
    EXPECT_LT(elapsedMs(t0), 1000);
    std::vector<std::string> names;
    for (auto& e : log.Events()) names.push_back(e.name);
    // One line from each of the two Login calls. No connection was ever made, so neither
    // OnServerConnected nor OnServerDisconnected is due, not even when the attempt is given up.
    EXPECT_EQ(names, (std::vector<std::string>{"OnProgress", "OnProgress"}));
    EXPECT_EQ(server.ConnectionCount(), 0);
}

// A bare header: total length 0x2b, which is 43, then message id 1, both with the low byte first,
// then 35 zero bytes. The length 8 is needed because the string would otherwise end at its first
// zero.
std::string HeartbeatBytes() { return std::string("\x2b\0\0\0\x01\0\0\0", 8) + std::string(35, '\0'); }

// The manual clock goes in before Login so that the timer starts on it. At 29 seconds nothing is
// due; at 30 the first heartbeat must come. If the answer at 29 had restarted the timer, it would
// not be due before 59 and the wait would fail.
TEST_F(TradeLinkTest, HeartbeatEveryThirtySecondsWhateverTheTraffic) {
    ZQPlatform::SetClock(&clock);
    LoginAndWait();
    clock.seconds += 29;
    server.Push(TradeFrameBytes(MsgRspLogout, 3, '1'));  // traffic does not move the timer
    ASSERT_TRUE(log.Wait("OnRspLogout", 1, kWait));
    ZQPlatform::SleepMs(60);
    EXPECT_TRUE(server.FramesWithId(MsgHeartbeat).empty());
    clock.seconds += 1;
    ASSERT_TRUE(server.WaitFrames(MsgHeartbeat, 1, kWait));
    clock.seconds += 30;
    ASSERT_TRUE(server.WaitFrames(MsgHeartbeat, 2, kWait));
    for (auto& f : server.FramesWithId(MsgHeartbeat)) EXPECT_EQ(Hex(f.raw), Hex(HeartbeatBytes()));
}

// The same frame on the real clock, which shows that the timer also runs when nobody moves the
// time. The wait of 35 seconds leaves 5 to spare.
TEST_F(TradeLinkTest, HeartbeatInRealTime) {
    LoginAndWait();
    ASSERT_TRUE(server.WaitFrames(MsgHeartbeat, 1, 35000));
    EXPECT_EQ(Hex(server.FramesWithId(MsgHeartbeat)[0].raw), Hex(HeartbeatBytes()));
}

// Logged in to the end of the chain, so that the gated requests pass the gate.
class ReadyLinkTest : public TradeChainTest {};

// After Close the gate is still open, so these requests answer 2 for the missing link and not 114.
// Each has taken its id by then: from a counter of n the two refused requests use n+1 and n+2, and
// the next login goes out as n+3.
TEST_F(ReadyLinkTest, RequestsRefusedForWantOfALinkUseUpTheirIds) {
    LoginReady();
    api->Close();
    ASSERT_TRUE(log.Wait("OnServerDisconnected", 1, kChainWait));
    const std::int32_t before = api->RequestCounter();
    EXPECT_EQ(api->Logout(), 2);
    EXPECT_EQ(api->ReqQrySubAccountFund(), 2);
    EXPECT_EQ(api->RequestCounter(), before + 2);
    // The next request on the wire takes the id after them.
    ASSERT_EQ(api->Login(server.Address().c_str(), "acct01", "secret"), 0);
    ASSERT_TRUE(server.WaitFrames(MsgReqLogin, 2, kChainWait));
    const TradeFrame relogin = server.FramesWithId(MsgReqLogin)[1];
    EXPECT_EQ(relogin.conn, 1);
    EXPECT_EQ(relogin.requestId, before + 3);
}

// Login shuts the gate: no request reaches a new link ahead of its login
// request, and none passes before the new chain ends.
TEST_F(ReadyLinkTest, LoginShutsTheGateUntilItsChainEnds) {
    LoginReady();
    api->Close();
    ASSERT_TRUE(log.Wait("OnServerDisconnected", 1, kChainWait));
    EXPECT_TRUE(api->Ready());  // Close keeps it: the books stay readable
    ASSERT_EQ(api->Login(server.Address().c_str(), "acct01", "secret"), 0);
    EXPECT_EQ(api->ReqOrderInsert("rb2705", '0', '0', '1', 1, '1', 3500, 0, nullptr), 114);
    EXPECT_EQ(api->ReqQrySubAccountFund(), 114);
    EXPECT_EQ(api->CancelAllOrder(), 114);
    ASSERT_TRUE(WaitDoneLines(2));
    EXPECT_EQ(api->ReqOrderInsert("rb2705", '0', '0', '1', 1, '1', 3500, 0, nullptr), 0);
    // A Login on the live link logs in again: shut until that chain ends too.
    ASSERT_EQ(api->Login(server.Address().c_str(), "acct01", "secret"), 0);
    EXPECT_EQ(api->ReqOrderInsert("rb2705", '0', '0', '1', 1, '1', 3500, 0, nullptr), 114);
    ASSERT_TRUE(WaitDoneLines(3));
    ASSERT_TRUE(server.WaitFrames(MsgReqOrderInsert, 1, kChainWait));
    // Gives a wrongly accepted order time to arrive. Three were tried, and the one made between
    // the second and third chain is the one that may reach the server.
    ZQPlatform::SleepMs(100);
    // On the new link the login request came first, and only one order at all.
    auto frames = server.Frames(1);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].msgId, MsgReqLogin);
    EXPECT_EQ(server.FramesWithId(MsgReqOrderInsert).size(), 1u);
    for (auto& f : server.Frames(0)) EXPECT_NE(f.msgId, MsgReqOrderInsert);
}

// A host whose OnServerConnected can be held, so that the frames of its link
// queue up behind it.
class HoldingSpi : public RecordingSpi {
public:
    using RecordingSpi::RecordingSpi;
    void OnServerConnected() override {
        RecordingSpi::OnServerConnected();
        std::unique_lock<std::mutex> lock(mutex);
        if (!armed) return;
        held = true;
        changed.notify_all();
        // The wait has a time limit, so a test that fails before Release does not hang the
        // callback thread for good. The mutex is free during the wait, so Release can get in.
        changed.wait_for(lock, std::chrono::milliseconds(kChainWait), [this] { return !armed; });
    }
    void Arm() {
        std::lock_guard<std::mutex> lock(mutex);
        armed = true;
    }
    // Returns at once if the callback is already held, since the predicate is tested before
    // waiting. It gives false when the time runs out.
    bool WaitHeld() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(kChainWait), [this] { return held; });
    }
    // Disarming also lets the next link's OnServerConnected through. The lock is given up before
    // notifying, so the woken thread can take it straight away.
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            armed = false;
        }
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool held = false;
};

// Frames that the link Close dropped had already queued are not taken for the
// new link's: they neither answer its login nor send requests ahead of it.
TEST_F(ReadyLinkTest, FramesOfAClosedLinkDoNotRunAheadOfTheNewLogin) {
    HoldingSpi holding(log);
    api->SetTradeSpi(&holding);
    LoginReady();
    holding.Arm();
    // A login on the live link; its answer queues behind the held callback.
    ASSERT_EQ(api->Login(server.Address().c_str(), "acct01", "secret"), 0);
    ASSERT_TRUE(holding.WaitHeld());
    ASSERT_TRUE(server.WaitFrames(MsgReqLogin, 2, kChainWait));
    // The server having the request does not mean its answer has come back. A pending event shows
    // that a frame of the old link is really queued before Close is called.
    ASSERT_TRUE(WaitUntil([&] { return api->PendingEvents() > 0; }, kChainWait));
    // Close and the following Login have to return while the callback is still held; if either
    // waited for it, the test would stall here until the hold times out.
    api->Close();
    ASSERT_EQ(api->Login(server.Address().c_str(), "acct01", "secret"), 0);
    holding.Release();
    ASSERT_TRUE(WaitDoneLines(2));
    auto frames = server.Frames(1);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].msgId, MsgReqLogin);
    EXPECT_EQ(server.FramesWithId(MsgReqLogin).size(), 3u);
    EXPECT_EQ(log.Named("OnRspLogin").size(), 2u);  // the closed link's answer was not taken
    api.reset();  // before holding goes
}

}  // namespace
