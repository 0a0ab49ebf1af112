/*
 * Runs a client against a loopback server and checks what its callback records: frames, returned
 * buffers, link loss and idle reports. The client works on its own thread, so a test first waits
 * for a number of events and only then reads the recorded list. Options and addresses are set
 * before the connect is requested, so that the first pass already sees them. Event counts run over
 * the client's whole life, so a second link is awaited as connect number 2. Result 0 marks success
 * and -1 a buffer handed back unfinished.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "ZQTcpClientFixture.h"

namespace {

using namespace ZQTest;
using ZQLib::CZQTcpClientImpl;

// Upper limit in milliseconds for waits that should succeed. Tests that care about speed measure
// the elapsed time themselves.
constexpr int kWait = 5000;

// The server is a member, so it outlives the client: the fixture's TearDown deletes the client
// before members are destroyed.
class TcpClientTest : public TcpClientFixture {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }
    // Waits for both ends. The client may report the link before the server has accepted it, and
    // server.Send(0, ...) needs connection 0 to exist. By then the fixture's connect hook has
    // posted one receive buffer. The checks are EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    CZQTcpClientImpl& Connected() {
        CZQTcpClientImpl& impl = MakeClient();
        impl.AddServer("127.0.0.1", server.Port());
        ConnectInTurn(impl);
        EXPECT_TRUE(cb.WaitCount(Event::Connect, 1, kWait, 0));
        EXPECT_TRUE(server.WaitConnections(1, kWait));
        return impl;
    }
    // Drops the 4-byte header of each completed frame. Handed-back buffers (result -1) are left
    // out, as they may hold fewer than 4 bytes and substr(4) would throw. A header-only frame
    // gives "".
    std::vector<std::string> ReceivedBodies() {
        std::vector<std::string> bodies;
        for (auto& e : cb.Events())
            if (e.kind == Event::Receive && e.result == 0) bodies.push_back(e.text.substr(4));
        return bodies;
    }
    CZQTestTcpServer server;
};

TEST_F(TcpClientTest, CoalescedFramesArriveOneBufferEach) {
    Connected();
    // 7 + 4 + 9 = 20 bytes in one write. The middle frame is a header alone, so it is complete
    // without any body byte. One buffer circulates, so each frame has to wait until it is posted
    // again.
    std::string all = TestFrame::Encode("one") + TestFrame::Encode("") + TestFrame::Encode("three");
    ASSERT_TRUE(server.Send(0, all));
    ASSERT_TRUE(cb.WaitCount(Event::Receive, 3, kWait, 0));
    EXPECT_EQ(ReceivedBodies(), (std::vector<std::string>{"one", "", "three"}));
}

TEST_F(TcpClientTest, FrameSplitAtEveryByteArrivesWhole) {
    Connected();
    std::string frame = TestFrame::Encode("split at every byte");
    // Each frame is 4 + 19 = 23 bytes, so 46 one-byte pieces cut through both headers as well as
    // the bodies.
    ASSERT_TRUE(server.SendSplit(0, frame + frame, 1, 1));
    ASSERT_TRUE(cb.WaitCount(Event::Receive, 2, kWait, 0));
    EXPECT_EQ(ReceivedBodies(), (std::vector<std::string>{"split at every byte", "split at every byte"}));
}

TEST_F(TcpClientTest, BufferPostedBeforeTheLinkIsSentOnceItComesUp) {
    CZQTcpClientImpl& impl = MakeClient();
    TestFrame* early = NewSend("early bytes");
    // There is neither an address nor a connect request yet, so the client has to keep this buffer
    // queued.
    raw.load()->PostSend(early);
    impl.AddServer("127.0.0.1", server.Port());
    ConnectInTurn(impl);
    // "early bytes" is 11 bytes long; a send buffer goes out as it was filled, with no header
    // added.
    ASSERT_TRUE(server.WaitReceived(0, 11, kWait));
    EXPECT_EQ(server.Received(0), "early bytes");
    ASSERT_TRUE(cb.WaitCount(Event::Send, 1, kWait, 0));
    EXPECT_EQ(cb.Count(Event::Send), 1);
}

TEST_F(TcpClientTest, ReconnectsAfterThePeerCloses) {
    Connected();
    server.Close(0);
    ASSERT_TRUE(cb.WaitCount(Event::Disconnect, 1, kWait));
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 2, kWait, 0));
    ASSERT_TRUE(server.WaitConnections(2, kWait));
    // The new link works.
    ASSERT_TRUE(server.Send(1, TestFrame::Encode("again")));
    // The new link has its own receive buffer, posted by the connect hook; the old link's buffer
    // does not count here because of the result 0 filter.
    ASSERT_TRUE(cb.WaitCount(Event::Receive, 1, kWait, 0));
    EXPECT_EQ(ReceivedBodies().back(), "again");
}

// Every buffer comes back exactly once, receive buffers first, then one OnDisconnect.
TEST_F(TcpClientTest, DisconnectHandsEveryBufferBackOnceThenReports) {
    CZQTcpClientImpl& impl = Connected();
    impl.sendPacing = 60000;  // after the first completed send the rest stay queued
    // With the buffer posted on connect, three receive buffers are now outstanding.
    raw.load()->PostReceive(NewRecv());
    raw.load()->PostReceive(NewRecv());
    for (const char* text : {"first", "second", "third"}) raw.load()->PostSend(NewSend(text));
    ASSERT_TRUE(cb.WaitCount(Event::Send, 1, kWait, 0));
    impl.Disconnect();
    ASSERT_TRUE(cb.WaitCount(Event::Disconnect, 1, kWait));
    ZQPlatform::SleepMs(700);  // longer than a pass pause: no reconnect may follow

    auto events = cb.Events();
    std::vector<Event::Kind> order;
    std::map<ZQLib::CZQTcpDataTransferObject*, int> backs;
    for (auto& e : events) {
        if (e.kind == Event::Connect) continue;
        // Counted by address, so a buffer handed back twice would show as 2 even if the order
        // looked right.
        if ((e.kind == Event::Receive || e.kind == Event::Send) && e.result == -1) ++backs[e.buffer];
        // The completed send of "first" has result 0 and stays out of the order, which leaves
        // three receives, two sends and the disconnect.
        if (e.result == -1 || e.kind == Event::Disconnect) order.push_back(e.kind);
    }
    std::vector<Event::Kind> expected{Event::Receive, Event::Receive, Event::Receive,
                                      Event::Send, Event::Send, Event::Disconnect};
    EXPECT_EQ(order, expected);
    for (auto& b : backs) EXPECT_EQ(b.second, 1);
    EXPECT_EQ(cb.Count(Event::Disconnect), 1);
    // The link was made with autoReconnect on, so a single connect shows that Disconnect also
    // stops reconnecting.
    EXPECT_EQ(cb.Count(Event::Connect), 1);
    EXPECT_FALSE(impl.IsConnected());
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST_F(TcpClientTest, DestroyingAConnectedClientReportsTheLoss) {
    Connected();
    auto t0 = std::chrono::steady_clock::now();
    DestroyClient();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    EXPECT_LT(took.count(), 500);
    // Checked without a wait: the destructor must have made its reports before it returns, since
    // nothing can arrive after the delete.
    EXPECT_EQ(cb.Count(Event::Receive, -1), 1);
    EXPECT_EQ(cb.Count(Event::Disconnect), 1);
    EXPECT_TRUE(server.WaitClosed(0, kWait));
}

TEST_F(TcpClientTest, DestroyingWithoutALinkHandsQueuedBuffersBack) {
    MakeClient();  // no server, no connect request: the worker idles in its pause
    TestFrame* r = NewRecv();
    TestFrame* s = NewSend("never sent");
    raw.load()->PostReceive(r);
    raw.load()->PostSend(s);
    ZQPlatform::SleepMs(50);
    auto t0 = std::chrono::steady_clock::now();
    DestroyClient();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    EXPECT_LT(took.count(), 200);  // the pause is cut short
    auto events = cb.Events();
    // Just the two buffers: with no link there is neither a connect nor a disconnect to report.
    // The receive buffer comes first although both were queued.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].buffer, r);
    EXPECT_EQ(events[0].result, -1);
    EXPECT_EQ(events[1].buffer, s);
    EXPECT_EQ(events[1].text, "never sent");
}

// A frame class that refuses frames whose body exceeds its limit by wanting 0 bytes.
class RefusingFrame : public TestFrame {
public:
    using TestFrame::TestFrame;
    // The body length can be read only once the 4 header bytes are in; until then the base class
    // asks for the rest of the header. A length of 100 is above 8 and gives 0.
    int RecvWanted() override {
        if (DataSize() >= 4 && BodyLength() > 8) return 0;
        return TestFrame::RecvWanted();
    }
    // A refused frame must not count as complete either, or wanting 0 bytes would look like a
    // finished frame.
    bool IsRecvComplete() override { return DataSize() >= 4 && BodyLength() <= 8 && TestFrame::IsRecvComplete(); }
};

// bodyBytesSent counts what follows the 4-byte header: 100 sends the full 104-byte frame, 0 sends
// the header alone.
struct OversizeCase {
    const char* name;
    bool refusingClass;
    size_t bodyBytesSent;
};

std::ostream& operator<<(std::ostream& os, const OversizeCase& c) { return os << c.name; }

// The base fixture is not parameterized, so the parameter comes in through the interface class.
class OversizeTest : public TcpClientTest, public ::testing::WithParamInterface<OversizeCase> {};

TEST_P(OversizeTest, OversizedFrameEndsTheLinkWithoutWritingPastTheBlock) {
    CZQTcpClientImpl& impl = MakeClient();
    TestFrame* first;
    {
        // The same lock as in NewRecv, which the connect hook may call from the client's thread.
        std::lock_guard<std::mutex> lock(ownedLock);
        if (GetParam().refusingClass) {
            owned.emplace_back(new RefusingFrame(64, 128));
        } else {
            owned.emplace_back(new TestFrame(64, 128));
        }
        first = owned.back().get();
    }
    // Keeps the connect hook from posting its own buffer, so that the oversized frame can only go
    // into first.
    postOnConnect = false;
    raw.load()->PostReceive(first);
    impl.AddServer("127.0.0.1", server.Port());
    ConnectInTurn(impl);
    ASSERT_TRUE(server.WaitConnections(1, kWait));
    // A refusing class ends the link on the header alone, with nothing after it.
    ASSERT_TRUE(server.Send(0, TestFrame::Encode(std::string(100, 'B')).substr(0, 4 + GetParam().bodyBytesSent)));
    ASSERT_TRUE(cb.WaitCount(Event::Disconnect, 1, kWait));
    EXPECT_EQ(cb.Count(Event::Receive, 0), 0);
    ASSERT_EQ(cb.Count(Event::Receive, -1), 1);
    EXPECT_LE(first->DataSize(), 64);
    // The block has 128 bytes but a stated capacity of 64; the upper half must still hold its fill
    // value.
    for (size_t i = 64; i < 128; ++i) ASSERT_EQ(first->block[i], '\xAA') << "byte " << i;
    // The link is rebuilt as after any loss.
    postOnConnect = true;
    ASSERT_TRUE(server.WaitConnections(2, kWait));
}

INSTANTIATE_TEST_SUITE_P(Table, OversizeTest,
                         ::testing::Values(OversizeCase{"AsksPastItsBlock", false, 100},
                                           OversizeCase{"WantsNothing", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class IdleTest : public TcpClientTest {
protected:
    // The manual clock is in place before a client exists, and TearDown removes it only after the
    // client is gone.
    void SetUp() override {
        TcpClientTest::SetUp();
        ZQPlatform::SetClock(&clock);
    }
    CZQTcpClientImpl& ConnectedWith(std::int64_t interval, int mode) {
        CZQTcpClientImpl& impl = MakeClient();
        impl.idleInterval = interval;
        impl.activityMode = mode;
        impl.AddServer("127.0.0.1", server.Port());
        ConnectInTurn(impl);
        EXPECT_TRUE(cb.WaitCount(Event::Connect, 1, kWait, 0));
        EXPECT_TRUE(server.WaitConnections(1, kWait));
        return impl;
    }
    // Lets the worker run a few passes at the current time.
    void Settle() { ZQPlatform::SleepMs(60); }
    // n is the total of frames received so far in the test, not the number to wait for from now.
    void ReceiveOne(int n) {
        ASSERT_TRUE(server.Send(0, TestFrame::Encode("x")));
        ASSERT_TRUE(cb.WaitCount(Event::Receive, n, kWait, 0));
    }
    ManualClock clock;
};

TEST_F(IdleTest, FixedTimerWhateverTheTraffic) {
    ConnectedWith(30, ZQLib::ActivityNone);
    // One second short of the interval of 30; the next step reaches it exactly.
    clock.seconds += 29;
    Settle();
    EXPECT_EQ(cb.Count(Event::Idle), 0);
    clock.seconds += 1;
    ASSERT_TRUE(cb.WaitCount(Event::Idle, 1, kWait));
    ReceiveOne(1);  // traffic does not push the timer back
    clock.seconds += 30;
    ASSERT_TRUE(cb.WaitCount(Event::Idle, 2, kWait));
    Settle();
    // The second report was due at 60 s. Several passes at that same time must not repeat it.
    EXPECT_EQ(cb.Count(Event::Idle), 2);
}

TEST_F(IdleTest, ReceiveModeWaitsForSilence) {
    ConnectedWith(15, ZQLib::ActivityRecv);
    // The frame arrives at 10 s. At 20 s the silence is 10 s, below 15; at 25 s it reaches 15, and
    // at 40 s another 15 have passed.
    clock.seconds += 10;
    ReceiveOne(1);
    clock.seconds += 10;  // 20 s since the link, 10 s since the last byte
    Settle();
    EXPECT_EQ(cb.Count(Event::Idle), 0);
    clock.seconds += 5;
    ASSERT_TRUE(cb.WaitCount(Event::Idle, 1, kWait));
    clock.seconds += 15;  // silence goes on: again 15 s later
    ASSERT_TRUE(cb.WaitCount(Event::Idle, 2, kWait));
}

TEST_F(IdleTest, SendModeCountsOnlySentBytes) {
    ConnectedWith(15, ZQLib::ActivitySend);
    clock.seconds += 10;
    ReceiveOne(1);  // received bytes do not count
    raw.load()->PostSend(NewSend("ping"));
    ASSERT_TRUE(cb.WaitCount(Event::Send, 1, kWait, 0));
    // The send was at 10 s, so 20 s is too early and 25 s is due. A timer that ignored the send
    // would have fired at 15 s.
    clock.seconds += 10;
    Settle();
    EXPECT_EQ(cb.Count(Event::Idle), 0);
    clock.seconds += 5;
    ASSERT_TRUE(cb.WaitCount(Event::Idle, 1, kWait));
}

TEST_F(IdleTest, NoIdleWhenDisabledOrWithoutALink) {
    CZQTcpClientImpl& impl = ConnectedWith(0, ZQLib::ActivityNone);
    clock.seconds += 1000;
    Settle();
    EXPECT_EQ(cb.Count(Event::Idle), 0);
    impl.Disconnect();
    ASSERT_TRUE(cb.WaitCount(Event::Disconnect, 1, kWait));
    // Turned on only after the link is gone, so the missing report is due to the lost link and not
    // to the interval of 0.
    impl.idleInterval = 5;
    clock.seconds += 1000;
    Settle();
    EXPECT_EQ(cb.Count(Event::Idle), 0);
}

TEST_F(TcpClientTest, IdleComesInRealTime) {
    CZQTcpClientImpl& impl = MakeClient();
    impl.idleInterval = 1;
    impl.activityMode = ZQLib::ActivityNone;
    impl.AddServer("127.0.0.1", server.Port());
    ConnectInTurn(impl);
    ASSERT_TRUE(cb.WaitCount(Event::Connect, 1, kWait, 0));
    // Uses the real clock, unlike IdleTest; 3 s leaves room for an interval of 1 s.
    ASSERT_TRUE(cb.WaitCount(Event::Idle, 1, 3000));
}

}  // namespace
