/*
 * Checks how a connect pass walks the address list in each of the three connect modes, mostly
 * through the order, result and time of the connect reports. In turn, a failed address is reported
 * with -2; in non-blocking mode it is -1 with the address text. A pass that ends without a link
 * adds a report of -1 with empty text. Silent listeners stand for hosts that never answer, refused
 * ports for those that fail at once. Time limits are set a little below or well above the nominal
 * values to allow for scheduling.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "ZQTcpClientFixture.h"

namespace {

using namespace ZQTest;
using ZQLib::CZQTcpClientImpl;

constexpr int kWait = 5000;

// A copy in the order of arrival, so that later reports do not change what a test is looking at.
std::vector<Event> Connects(RecordingCallback& cb) {
    std::vector<Event> out;
    for (auto& e : cb.Events())
        if (e.kind == Event::Connect) out.push_back(e);
    return out;
}

class ConnectPassTest : public TcpClientFixture {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }
    CZQTestTcpServer server;
};

TEST_F(ConnectPassTest, InTurnFailsOverFromASilentAddressAfterTheWait) {
    CZQSilentListener silent;
    CZQTcpClientImpl& impl = MakeClient();
    impl.AddServer("127.0.0.1", silent.Port());
    impl.AddServer("127.0.0.1", server.Port());
    ConnectInTurn(impl);
    // No result is given, so failures and successes both count: one report for the silent address,
    // one for the live one.
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 2, kWait));
    auto c = Connects(cb);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].result, -2);
    EXPECT_EQ(c[0].port, silent.Port());
    EXPECT_EQ(c[1].result, 0);
    EXPECT_EQ(c[1].text, "127.0.0.1");
    EXPECT_EQ(c[1].port, server.Port());
    ZQPlatform::SleepMs(100);
    EXPECT_EQ(Connects(cb).size(), 2u);  // no end-of-pass report after a success
    ASSERT_TRUE(server.WaitConnections(1, kWait));
}

TEST_F(ConnectPassTest, InTurnWaitsAboutOneSecondForASilentAddress) {
    CZQSilentListener silent;
    CZQTcpClientImpl& impl = MakeClient();
    impl.AddServer("127.0.0.1", silent.Port());
    auto t0 = ZQPlatform::Clock().SteadyMillis();
    // Without autoReconnect there is one pass, so the second report can only be the end of that
    // pass.
    ConnectInTurn(impl, false);
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 2, kWait));
    auto c = Connects(cb);
    EXPECT_EQ(c[0].result, -2);
    // The nominal wait is one second; 900 leaves room for timer rounding.
    EXPECT_GE(c[0].atMs - t0, 900);
    EXPECT_EQ(c[1].result, -1);
    EXPECT_EQ(c[1].text, "");
    EXPECT_EQ(c[1].port, 0);
}

TEST_F(ConnectPassTest, InTurnReportsARefusalAtOnceAndTheWholePassFailing) {
    CZQTcpClientImpl& impl = MakeClient();
    // The fixture holds both ports until TearDown, so they keep refusing through the repeated
    // passes.
    int a = RefusedPort(), b = RefusedPort();
    impl.AddServer("127.0.0.1", a);
    impl.AddServer("127.0.0.1", b);
    ConnectInTurn(impl);
    // Two passes of three reports each: address a, address b, then the failed pass.
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 6, kWait));
    auto c = Connects(cb);
    EXPECT_EQ(c[0].result, -2);
    EXPECT_EQ(c[0].port, a);
    EXPECT_EQ(c[1].result, -2);
    EXPECT_EQ(c[1].port, b);
    EXPECT_LT(c[1].atMs - c[0].atMs, 300);  // a refusal needs no wait
    EXPECT_EQ(c[2].result, -1);
    EXPECT_EQ(c[2].text, "");
    // autoReconnect: the next pass follows the 500 ms pause.
    EXPECT_EQ(c[3].port, a);
    EXPECT_GE(c[3].atMs - c[2].atMs, 450);
}

TEST_F(ConnectPassTest, InTurnResolvesHostNames) {
    CZQTcpClientImpl& impl = MakeClient();
    impl.AddServer("localhost", server.Port());
    ConnectInTurn(impl);
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 1, kWait, 0));
    // The report carries the name as it was added, not the address it resolved to.
    EXPECT_EQ(Connects(cb).back().text, "localhost");
}

TEST_F(ConnectPassTest, HostTextOf128CharactersFailsInsteadOfBeingCut) {
    CZQTcpClientImpl& impl = MakeClient();
    std::string longHost = std::string(118, 'a') + "127.0.0.1";  // its cut would name another host
    ASSERT_EQ(longHost.size(), 127u);
    std::string tooLong = "1" + longHost;
    // 118 + 9 = 127 characters, and the leading "1" makes 128.
    ASSERT_EQ(tooLong.size(), 128u);
    impl.AddServer(tooLong.c_str(), server.Port());
    impl.AddServer("127.0.0.1", server.Port());
    ConnectInTurn(impl);
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 2, kWait));
    auto c = Connects(cb);
    EXPECT_EQ(c[0].result, -2);
    // The whole text comes back in the report, and the pass goes on to the next address.
    EXPECT_EQ(c[0].text, tooLong);
    EXPECT_EQ(c[1].result, 0);
}

TEST_F(ConnectPassTest, AnEmptyListReportsEveryPass) {
    CZQTcpClientImpl& impl = MakeClient();
    ConnectInTurn(impl);
    // With no address to try, each pass consists of its closing report alone, so three reports are
    // three passes.
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 3, kWait));
    auto c = Connects(cb);
    for (auto& e : c) {
        EXPECT_EQ(e.result, -1);
        EXPECT_EQ(e.text, "");
    }
    // The 500 ms pause applies to empty passes too, which keeps the worker from spinning.
    EXPECT_GE(c[2].atMs - c[1].atMs, 450);
}

TEST_F(ConnectPassTest, DisconnectDuringAPassLeavesNoLink) {
    CZQSilentListener silent;
    CZQTcpClientImpl& impl = MakeClient();
    impl.AddServer("127.0.0.1", RefusedPort());  // its report shows the pass is under way
    impl.AddServer("127.0.0.1", silent.Port());
    impl.AddServer("127.0.0.1", server.Port());
    ConnectInTurn(impl);
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 1, kWait));
    ZQPlatform::SleepMs(200);  // inside the silent address's wait
    auto t0 = ZQPlatform::Clock().SteadyMillis();
    impl.Disconnect();
    // The refusal, the silent attempt cut short, and the end of the pass. The live server, third
    // in the list, must not be tried.
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 3, kWait)) << ::testing::PrintToString(cb.Events());
    auto c = Connects(cb);
    EXPECT_EQ(c[1].result, -2);
    EXPECT_EQ(c[1].port, silent.Port());
    EXPECT_LT(c[1].atMs - t0, 300);  // the blocked connect was woken
    EXPECT_EQ(c[2].text, "");        // the pass ends there
    // Outlasts the 500 ms pause between passes, although autoReconnect was on when the pass began.
    ZQPlatform::SleepMs(1500);
    EXPECT_FALSE(impl.IsConnected());
    EXPECT_EQ(server.ConnectionCount(), 0);
    EXPECT_EQ(cb.Count(Event::Connect, 0), 0);
}

TEST_F(ConnectPassTest, DestroyingDuringABlockedAttemptReturnsPromptly) {
    CZQSilentListener silent;
    CZQTcpClientImpl& impl = MakeClient();
    impl.AddServer("127.0.0.1", silent.Port());
    ConnectInTurn(impl);
    ZQPlatform::SleepMs(200);
    auto t0 = std::chrono::steady_clock::now();
    DestroyClient();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    // Well below the one second that a silent address may take, so the destructor has to end the
    // blocked attempt and not wait it out.
    EXPECT_LT(took.count(), 200);
}

class NonBlockingPassTest : public ConnectPassTest {
protected:
    // The pause is used twice by this mode: after a successful connect before receiving starts,
    // and between failed passes.
    CZQTcpClientImpl& NonBlocking(int pause) {
        CZQTcpClientImpl& impl = MakeClient();
        impl.connectMode = ZQLib::ConnectModeNonBlocking;
        impl.reconnectPause = pause;
        return impl;
    }
    // Kept apart from NonBlocking so that addresses can be added in between. Setting autoReconnect
    // can start a pass by itself, so the list has to be complete before this call.
    void Go(CZQTcpClientImpl& impl) {
        impl.autoReconnect = true;
        impl.connectRequest = true;
    }
};

TEST_F(NonBlockingPassTest, ConnectsAndPausesBeforeTheFirstReceive) {
    CZQTcpClientImpl& impl = NonBlocking(300);
    impl.AddServer("127.0.0.1", server.Port());
    Go(impl);
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 1, kWait, 0));
    ASSERT_TRUE(server.WaitConnections(1, kWait));
    // Sent during the pause, so the frame is ready long before the client may read it.
    ASSERT_TRUE(server.Send(0, TestFrame::Encode("hi")));
    ASSERT_TRUE(cb.WaitCount(Event::Receive, 1, kWait, 0));
    auto events = cb.Events();
    std::int64_t up = 0, got = 0;
    for (auto& e : events) {
        if (e.kind == Event::Connect && e.result == 0) up = e.atMs;
        if (e.kind == Event::Receive) got = e.atMs;
    }
    // The pause is 300 ms, with 50 ms of tolerance.
    EXPECT_GE(got - up, 250);
}

TEST_F(NonBlockingPassTest, HostNamesAreNotResolvedAndFailedPassesPause) {
    CZQTcpClientImpl& impl = NonBlocking(300);
    impl.AddServer("localhost", server.Port());
    Go(impl);
    // Two passes of two reports each: the host name, then the failed pass.
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 4, kWait));
    auto c = Connects(cb);
    EXPECT_EQ(c[0].result, -1);
    EXPECT_EQ(c[0].text, "localhost");
    EXPECT_EQ(c[1].result, -1);
    EXPECT_EQ(c[1].text, "");
    // From the end of the first pass to the first report of the second, which spans the 300 ms
    // pause.
    EXPECT_GE(c[2].atMs - c[1].atMs, 250);
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST_F(NonBlockingPassTest, DisconnectEndsAWaitingConnectAtOnce) {
    CZQSilentListener silent;
    CZQTcpClientImpl& impl = NonBlocking(1000);
    impl.AddServer("127.0.0.1", RefusedPort());
    impl.AddServer("127.0.0.1", silent.Port());
    impl.AddServer("127.0.0.1", server.Port());
    Go(impl);
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 1, kWait));
    ZQPlatform::SleepMs(200);
    auto t0 = ZQPlatform::Clock().SteadyMillis();
    impl.Disconnect();
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 3, kWait)) << ::testing::PrintToString(cb.Events());
    auto c = Connects(cb);
    EXPECT_EQ(c[1].result, -1);
    EXPECT_EQ(c[1].port, silent.Port());
    // Measured from the Disconnect call, so it shows that the waiting connect was interrupted.
    EXPECT_LT(c[1].atMs - t0, 300);
    EXPECT_EQ(c[2].text, "");  // the pass ends: the live address is not tried
    ZQPlatform::SleepMs(300);
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST_F(ConnectPassTest, ParallelPassKeepsTheFirstReachableInListOrder) {
    CZQTestTcpServer second;
    ASSERT_TRUE(second.Start());
    CZQTcpClientImpl& impl = MakeClient();
    impl.connectMode = ZQLib::ConnectModeAll;
    impl.AddServer("127.0.0.1", RefusedPort());
    impl.AddServer("127.0.0.1", server.Port());
    impl.AddServer("127.0.0.1", second.Port());
    // The request alone starts the pass; autoReconnect is not set by this test.
    impl.connectRequest = true;
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 1, kWait));
    auto c = Connects(cb);
    // The refused address gets no report of its own in this mode when another one succeeds.
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].result, 0);
    // Both servers can be reached, and the earlier place in the list decides, not which one
    // answers first.
    EXPECT_EQ(c[0].port, server.Port());
    // The loser's connection, if it was made, is closed.
    if (second.WaitConnections(1, 500)) {
        EXPECT_TRUE(second.WaitClosed(0, kWait));
    }
    ASSERT_TRUE(server.WaitConnections(1, kWait));
    // Closing the losing connection must leave the chosen one open.
    EXPECT_TRUE(server.IsOpen(0));
}

}  // namespace
