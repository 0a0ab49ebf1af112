// The receive side and the rest of the link's latency: what the socket holds
// is read ahead into the client's block and handed over one frame per posted
// buffer, with the same frames at every split and coalescing; a loss or a
// Disconnect with bytes read ahead; a late receive buffer and a connect request
// end the worker's wait or pause at once; every connect mode sets TCP_NODELAY.
#include <gtest/gtest.h>

#include "ZQTcpClientFixture.h"
#include "ZQTcpRawPeer.h"

namespace {

using namespace ZQTest;
using ZQLib::CZQTcpClientImpl;

constexpr int kWait = 5000;
constexpr int kLongWaitMs = 6000;
constexpr int kWithinMs = 2500;

class TcpReceiveTest : public TcpClientFixture {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }
    CZQTcpClientImpl& Connected(int recvCapacity = 64) {
        capacity = recvCapacity;
        postOnConnect = false;
        CZQTcpClientImpl& impl = MakeClient();
        cb.onConnectUp = [this] {
            if (postReceive) raw.load()->PostReceive(NewRecv(capacity));
        };
        impl.AddServer("127.0.0.1", server.Port());
        ConnectInTurn(impl, false);
        EXPECT_TRUE(cb.WaitCount(Event::Connect, 1, kWait, 0));
        EXPECT_TRUE(server.WaitConnections(1, kWait));
        return impl;
    }
    std::vector<std::string> Bodies(int result = 0) {
        std::vector<std::string> bodies;
        for (auto& e : cb.Events())
            if (e.kind == Event::Receive && e.result == result) bodies.push_back(e.text.size() >= 4 ? e.text.substr(4) : e.text);
        return bodies;
    }
    CZQTestTcpServer server;
    int capacity = 64;
    std::atomic<bool> postReceive{true};
};

struct SplitCase {
    const char* name;
    size_t chunk;  // 0: the whole stream in one write
    int pauseMs;
};

std::ostream& operator<<(std::ostream& os, const SplitCase& c) { return os << c.name; }

class ReadAheadSplitTest : public TcpReceiveTest, public ::testing::WithParamInterface<SplitCase> {};

// Frames of every size around the header and the receive block, and (split
// in wide pieces, so that the case stays quick under wine) around the
// read-ahead block of 64 KiB; sent whole, coalesced and split at many widths.
TEST_P(ReadAheadSplitTest, SameFramesAtEverySplitAndCoalescing) {
    Connected(100 * 1024);
    const SplitCase& c = GetParam();
    std::vector<std::string> bodies = {"", "a", "abc", std::string(60, 'x'), std::string(200, 'y'), "",
                                       std::string(3000, 'm'), "z"};
    if (c.chunk == 0 || c.chunk >= 1024) {
        bodies.insert(bodies.end() - 1, std::string(ZQLib::CZQTcpClientImpl::kReadAheadSize - 4, 'r'));
        bodies.insert(bodies.end() - 1, std::string(ZQLib::CZQTcpClientImpl::kReadAheadSize + 999, 'R'));
    }
    for (size_t i = 0; i < bodies.size(); ++i)
        if (!bodies[i].empty()) bodies[i][0] = static_cast<char>('0' + i);
    std::string stream;
    for (auto& b : bodies) stream += TestFrame::Encode(b);
    if (c.chunk == 0) {
        ASSERT_TRUE(server.Send(0, stream));
    } else {
        ASSERT_TRUE(server.SendSplit(0, stream, c.chunk, c.pauseMs));
    }
    ASSERT_TRUE(cb.WaitCount(Event::Receive, static_cast<int>(bodies.size()), 20000, 0));
    auto got = Bodies();
    ASSERT_EQ(got.size(), bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i) EXPECT_TRUE(got[i] == bodies[i]) << "frame " << i;
    EXPECT_EQ(cb.Count(Event::Receive, -1), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadAheadSplitTest,
                         ::testing::Values(SplitCase{"Whole", 0, 0}, SplitCase{"Bytes", 1, 0},
                                           SplitCase{"Threes", 3, 0}, SplitCase{"Sevens", 7, 0},
                                           SplitCase{"HeaderWidth", 4, 0}, SplitCase{"ThousandsWithPauses", 5000, 1},
                                           SplitCase{"Block", 64 * 1024, 1}, SplitCase{"BlockAndOne", 64 * 1024 + 1, 1},
                                           SplitCase{"Large", 100 * 1024, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The peer sends frames and part of one more in one write, then closes: the
// whole frames still arrive, then the buffer comes back holding the part.
TEST_F(TcpReceiveTest, APeersCloseAfterFramesReadAheadDeliversThemFirst) {
    Connected();
    std::string last = TestFrame::Encode("cut short");
    ASSERT_TRUE(server.Send(0, TestFrame::Encode("one") + TestFrame::Encode("two") + TestFrame::Encode("three") +
                                   last.substr(0, 7)));
    server.Close(0);
    ASSERT_TRUE(cb.WaitCount(Event::Disconnect, 1, kWait));
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"one", "two", "three"}));
    std::vector<Event> backs;
    for (auto& e : cb.Events())
        if (e.kind == Event::Receive && e.result == -1) backs.push_back(e);
    ASSERT_EQ(backs.size(), 1u);
    EXPECT_EQ(backs[0].text, last.substr(0, 7));
}

// A Disconnect from inside OnReceive while more frames are read ahead: no
// further frame reaches the user, and the next link starts with nothing of
// the old one's bytes.
TEST_F(TcpReceiveTest, ADisconnectWithFramesReadAheadDropsThemAndTheNextLinkStartsClean) {
    CZQTcpClientImpl& impl = Connected();
    std::atomic<int> seen{0};
    cb.repost = [&](ZQLib::CZQTcpDataTransferObject* b) {
        if (++seen == 1) impl.Disconnect();
        b->ResetBuffer();
        raw.load()->PostReceive(b);
    };
    ASSERT_TRUE(server.Send(0, TestFrame::Encode("A") + TestFrame::Encode("B") + TestFrame::Encode("C")));
    ASSERT_TRUE(cb.WaitCount(Event::Disconnect, 1, kWait));
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"A"}));
    std::vector<Event::Kind> after;
    bool started = false;
    for (auto& e : cb.Events()) {
        if (e.kind == Event::Receive && e.result == 0) started = true;
        else if (started) after.push_back(e.kind);
    }
    EXPECT_EQ(after, (std::vector<Event::Kind>{Event::Receive, Event::Disconnect}));  // the re-posted buffer, empty
    EXPECT_EQ(cb.Count(Event::Receive, -1), 1);

    impl.connectRequest = true;
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 2, kWait, 0));
    ASSERT_TRUE(server.WaitConnections(2, kWait));
    ASSERT_TRUE(server.Send(1, TestFrame::Encode("D")));
    ASSERT_TRUE(cb.WaitCount(Event::Receive, 2, kWait, 0));
    ZQPlatform::SleepMs(50);
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"A", "D"}));
}

// No receive buffer while a frame waits: posting one ends the worker's wait at once.
TEST_F(TcpReceiveTest, AReceiveBufferPostedLateIsFilledWithoutWaitingForTheTimeOut) {
    postReceive = false;
    CZQTcpClientImpl& impl = Connected();
    impl.waitTimeoutMs = kLongWaitMs;
    ASSERT_TRUE(server.Send(0, TestFrame::Encode("waiting")));
    ZQPlatform::SleepMs(200);
    EXPECT_EQ(cb.Count(Event::Receive), 0);
    std::int64_t t0 = ZQPlatform::Clock().SteadyMillis();
    raw.load()->PostReceive(NewRecv());
    ASSERT_TRUE(cb.WaitCount(Event::Receive, 1, kWithinMs, 0)) << "waited for the time-out";
    EXPECT_LT(ZQPlatform::Clock().SteadyMillis() - t0, kWithinMs);
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"waiting"}));
}

TEST_F(TcpReceiveTest, DisconnectEndsALongWaitAtOnce) {
    CZQTcpClientImpl& impl = Connected();
    impl.waitTimeoutMs = kLongWaitMs;
    ZQPlatform::SleepMs(100);
    std::int64_t t0 = ZQPlatform::Clock().SteadyMillis();
    impl.Disconnect();
    ASSERT_TRUE(cb.WaitCount(Event::Disconnect, 1, kWithinMs));
    EXPECT_LT(ZQPlatform::Clock().SteadyMillis() - t0, kWithinMs);
}

struct PauseCase {
    const char* name;
    int mode;
    bool byAutoReconnect;
};

std::ostream& operator<<(std::ostream& os, const PauseCase& c) { return os << c.name; }

class IdlePauseTest : public TcpReceiveTest, public ::testing::WithParamInterface<PauseCase> {};

// A connect asked for while the worker idles in a pause far longer than the
// bound starts at once.
TEST_P(IdlePauseTest, AskingForAConnectEndsTheIdlePause) {
    CZQTcpClientImpl& impl = MakeClient();
    impl.idlePauseMs = kLongWaitMs;
    impl.connectMode = GetParam().mode;
    impl.reconnectPause = 10;
    ZQPlatform::SleepMs(kLongWaitMs / 10);  // the first pause, of the pass's own length, is over
    impl.AddServer("127.0.0.1", server.Port());
    ZQPlatform::SleepMs(100);  // the worker is in a long pause
    if (GetParam().byAutoReconnect) {
        impl.autoReconnect = true;
    } else {
        impl.connectRequest = true;
    }
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 1, kWithinMs, 0)) << "the pause ran out first";
}

INSTANTIATE_TEST_SUITE_P(Table, IdlePauseTest,
                         ::testing::Values(PauseCase{"InTurnByRequest", ZQLib::ConnectModeInTurn, false},
                                           PauseCase{"InTurnByAutoReconnect", ZQLib::ConnectModeInTurn, true},
                                           PauseCase{"NonBlockingByRequest", ZQLib::ConnectModeNonBlocking, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NoDelayCase {
    const char* name;
    int mode;
};

std::ostream& operator<<(std::ostream& os, const NoDelayCase& c) { return os << c.name; }

class NoDelayTest : public TcpReceiveTest, public ::testing::WithParamInterface<NoDelayCase> {};

TEST_P(NoDelayTest, TheClientsSocketHasNoDelay) {
    CZQTcpClientImpl& impl = MakeClient();
    impl.connectMode = GetParam().mode;
    impl.reconnectPause = 10;
    impl.AddServer("127.0.0.1", server.Port());
    impl.connectRequest = true;
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 1, kWait, 0));
    ASSERT_TRUE(impl.IsConnected());
    EXPECT_TRUE(ZQPlatform::HasNoDelay(impl.SocketForTest()));
}

INSTANTIATE_TEST_SUITE_P(Table, NoDelayTest,
                         ::testing::Values(NoDelayCase{"InTurn", ZQLib::ConnectModeInTurn},
                                           NoDelayCase{"All", ZQLib::ConnectModeAll},
                                           NoDelayCase{"NonBlocking", ZQLib::ConnectModeNonBlocking}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
