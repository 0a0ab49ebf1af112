// The trading library as a host sees it: the exports of the shared library, and
// the terminal-information report from the collection library beside this program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "IZQTradeApi.h"
#include "ZQPlatformModule.h"
#include "ZQTestGbk.h"
#include "ZQTestPayload.h"
#include "ZQTestTradeData.h"
#include "ZQTestTradeServer.h"
#include "ZQTradeTestSupport.h"

namespace {

using namespace ZQTest;

constexpr int kWait = 5000;
constexpr std::int32_t kReqLogin = 16001;
constexpr std::int32_t kReqTerminalInfo = 16043;

void* Collector() {
    std::string exe;
    if (!ZQPlatform::ExecutablePath(exe)) return nullptr;
    return ZQPlatform::LoadModule((ZQPlatform::FolderOf(exe) + "WinDataCollect.dll").c_str());
}

void Report(int length) {
    auto set = reinterpret_cast<void (*)(int)>(ZQPlatform::FindSymbol(Collector(), "ZQTestCollectorReport"));
    ASSERT_NE(set, nullptr);
    set(length);
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        // Without a login answer no chain runs; the chain's own test brings one.
        server.On(kReqLogin, [](const TradeFrame&) { return std::vector<std::string>{}; });
        log.Clear();
        table = RecordingTable::Make();
        RecordingTable::Log() = &log;
        SetMsgCallBack(&table);
    }
    void TearDown() override {
        Close();
        SetMsgCallBack(nullptr);
    }
    CZQTestTradeServer server;
    HostLog& log = HostLog::Shared();
    static ZQMsgCallBackTable table;  // the library keeps only its address
};

TEST_F(HostTest, ObjectInterfaceAndExportsReachOneObject) {
    IZQTradeApi* api = IZQTradeApi::createTradeApi();
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(api, IZQTradeApi::createTradeApi());
    EXPECT_EQ(Logout(), 114);
    EXPECT_EQ(api->Logout(), 114);
    EXPECT_EQ(PushDepthMarketData(nullptr), 0);
    EXPECT_EQ(Login(nullptr, "a", "b"), 2);
}

struct InfoCase {
    int reported;
    int sentLength;
};

ZQMsgCallBackTable HostTest::table;

class TerminalInfoTest : public HostTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(TerminalInfoTest, ComesBeforeTheLoginAtEveryLinkUp) {
    Report(GetParam().reported);
    ASSERT_EQ(Login(server.Address().c_str(), "acct01", "pw"), 0);
    ASSERT_TRUE(server.WaitFrames(kReqLogin, 1, kWait));
    auto frames = server.Frames();
    ASSERT_GE(frames.size(), 2u);
    const TradeFrame& info = frames[0];
    EXPECT_EQ(info.msgId, kReqTerminalInfo);
    EXPECT_EQ(frames[1].msgId, kReqLogin);
    EXPECT_EQ(info.raw.size(), 362u);
    EXPECT_EQ(info.requestId, 0);
    EXPECT_EQ(frames[1].requestId, 1);  // the report takes no request id
    EXPECT_EQ(info.account.substr(0, 6), "acct01");
    PayloadReader r(info.payload);
    EXPECT_EQ(r.I32(0), GetParam().sentLength);
    std::string expected(273, '\0');
    for (int i = 0; i < GetParam().sentLength; ++i)
        expected[static_cast<size_t>(i)] = static_cast<char>(i < 12 ? "sysinfo-0123"[i] : (i & 0xff));
    EXPECT_EQ(Hex(r.Raw(4, 273)), Hex(expected));
    std::string clock = r.Raw(277, 9);
    EXPECT_EQ(clock[2], ':');
    EXPECT_EQ(clock[5], ':');
    EXPECT_EQ(clock[8], '\0');
    for (int i : {0, 1, 3, 4, 6, 7}) EXPECT_TRUE(clock[static_cast<size_t>(i)] >= '0' && clock[static_cast<size_t>(i)] <= '9');
    EXPECT_EQ(r.Raw(286, 33), std::string("Morvale_Terminal_4.3") + std::string(13, '\0'));

    // A re-login on the live link reports again, then logs in.
    ASSERT_EQ(Login(server.Address().c_str(), "acct01", "pw"), 0);
    ASSERT_TRUE(server.WaitFrames(kReqLogin, 2, kWait));
    auto again = server.Frames();
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[2].msgId, kReqTerminalInfo);
    EXPECT_EQ(again[3].msgId, kReqLogin);
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalInfoTest,
                         ::testing::Values(InfoCase{12, 12}, InfoCase{0, 0}, InfoCase{273, 273},
                                           InfoCase{300, 273},  // never more than was sent
                                           InfoCase{-4, 0}));

TEST_F(HostTest, TableHearsTheLinkAndTheProgress) {
    ASSERT_EQ(Login(server.Address().c_str(), "acct01", "pw"), 0);
    ASSERT_TRUE(log.Wait("OnServerConnected", 1, kWait, "table"));
    auto progress = log.Named("OnProgress", "table");
    ASSERT_EQ(progress.size(), 2u);
    Close();
    ASSERT_TRUE(log.Wait("OnServerDisconnected", 1, kWait, "table"));
    ASSERT_TRUE(server.WaitClosed(0, kWait));
}

// Last in this file: it leaves the process's one trading object ready.
TEST_F(HostTest, TheChainRunsToReadyAndMarketDataRevaluesThroughTheExports) {
    server.Forget(kReqLogin);
    InstallTradeData(server);
    ASSERT_EQ(Login(server.Address().c_str(), "acct01", "pw"), 0);
    // Login's line, the link-up line and the chain's seven.
    ASSERT_TRUE(WaitUntil([&] { return log.Named("OnProgress", "table").size() >= 9; }, kWait));
    EXPECT_EQ(log.Named("OnPosition", "table").size(), 4u);
    EXPECT_EQ(log.Named("OnFund", "table").size(), 1u);
    EXPECT_EQ(Logout(), 0);  // the gate is open
    const std::string bytes = DepthMarketDataBytes("rb2705", 3530);
    ZQDepthMarketData md;
    std::memcpy(&md, bytes.data(), sizeof md);
    EXPECT_EQ(PushDepthMarketData(&md), 0);
    // Reported on this thread before the export returns: both rb2705 positions, then the fund.
    EXPECT_EQ(log.Named("OnPosition", "table").size(), 6u);
    EXPECT_EQ(log.Named("OnFund", "table").size(), 2u);
}

}  // namespace
