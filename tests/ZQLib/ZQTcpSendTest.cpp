// The send side: a buffer posted on an idle link leaves without waiting for the
// worker's wait to time out (the wake-up, and the direct write of a posting
// thread); queued buffers go in gathered writes, in order, each back exactly
// once, also when the socket fills and a write takes only part of them.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <map>
#include <thread>

#include "ZQTcpClientFixture.h"
#include "ZQTcpRawPeer.h"

namespace {

using namespace ZQTest;
using ZQLib::CZQTcpClientImpl;
using ZQLib::CZQTcpDataTransferObject;

constexpr int kWait = 5000;
// Set as the worker's longest wait: what arrives well within it was not waiting for it.
constexpr int kLongWaitMs = 6000;
constexpr int kWithinMs = 2500;

// Bytes that tell buffer i apart, of size bytes.
std::string Payload(int i, size_t size) {
    char head[16];
    std::snprintf(head, sizeof head, "%08d", i);
    std::string out(head);
    out.resize(size, static_cast<char>('a' + i % 26));
    return out.substr(0, size);
}

// The first index where a and b differ, or -1: never prints megabytes.
long long FirstDifference(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<long long>(i);
    return a.size() == b.size() ? -1 : static_cast<long long>(n);
}

class TcpSendTest : public TcpClientFixture {
protected:
    // A client linked to the raw peer, which has accepted and reads nothing yet.
    CZQTcpClientImpl& LinkedToRawPeer() {
        CZQTcpClientImpl& impl = MakeClient();
        impl.AddServer("127.0.0.1", peer.Port());
        ConnectInTurn(impl, false);
        EXPECT_TRUE(peer.Accept(kWait));
        EXPECT_TRUE(cb.WaitCount(Event::Connect, 1, kWait, 0));
        return impl;
    }
    CZQTcpClientImpl& LinkedToServer() {
        EXPECT_TRUE(server.Start());
        CZQTcpClientImpl& impl = MakeClient();
        impl.AddServer("127.0.0.1", server.Port());
        ConnectInTurn(impl, false);
        EXPECT_TRUE(cb.WaitCount(Event::Connect, 1, kWait, 0));
        EXPECT_TRUE(server.WaitConnections(1, kWait));
        return impl;
    }
    // Lengthens the worker's wait and lets it enter one.
    void LongWait(CZQTcpClientImpl& impl) {
        impl.waitTimeoutMs = kLongWaitMs;
        ZQPlatform::SleepMs(100);
    }
    // Posts count buffers of size bytes; returns their bytes end to end.
    std::string PostMany(int count, size_t size, std::vector<TestFrame*>& posted) {
        std::string all;
        for (int i = 0; i < count; ++i) {
            std::string bytes = Payload(i, size);
            all += bytes;
            posted.push_back(NewSend(bytes));
            raw.load()->PostSend(posted.back());
        }
        return all;
    }
    // Waits until the client's sends have stalled on a full socket.
    void WaitStalled() {
        int last = -1;
        for (int i = 0; i < 100; ++i) {
            int now = cb.Count(Event::Send);
            if (now == last && now > 0) return;
            last = now;
            ZQPlatform::SleepMs(150);
        }
    }
    std::vector<Event> Sends() {
        std::vector<Event> out;
        for (auto& e : cb.Events())
            if (e.kind == Event::Send) out.push_back(e);
        return out;
    }
    // Every posted buffer came back sent, once, in posting order.
    void ExpectSentInOrder(const std::vector<TestFrame*>& posted) {
        auto sends = Sends();
        ASSERT_EQ(sends.size(), posted.size());
        for (size_t i = 0; i < sends.size(); ++i) {
            ASSERT_EQ(sends[i].buffer, posted[i]) << "at " << i;
            ASSERT_EQ(sends[i].result, 0) << "at " << i;
        }
    }
    RawPeer peer;
    CZQTestTcpServer server;
};

// 16 MB is several times what the loopback buffers of a peer that does not read hold.
constexpr int kManyBuffers = 4000;
constexpr size_t kBufferSize = 4096;

TEST_F(TcpSendTest, QueuedBuffersGoInOrderEachBackOnceWhenTheSocketFills) {
    LinkedToRawPeer();
    std::vector<TestFrame*> posted;
    std::string expected = PostMany(kManyBuffers, kBufferSize, posted);
    WaitStalled();
    EXPECT_LT(cb.Count(Event::Send), kManyBuffers) << "the socket never filled";
    std::string got = peer.Read(expected.size(), 30000);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(FirstDifference(got, expected), -1);
    ASSERT_TRUE(cb.WaitCount(Event::Send, kManyBuffers, kWait));
    ExpectSentInOrder(posted);
}

// Every buffer the socket took comes back with 0 in order; the one it took part
// of comes back with -1 holding only its unsent rest, the rest whole; the
// peer got exactly the bytes that came back sent.
TEST_F(TcpSendTest, ALossWithAFullSocketHandsBackTheSentThenTheRest) {
    CZQTcpClientImpl& impl = LinkedToRawPeer();
    std::vector<TestFrame*> posted;
    PostMany(kManyBuffers, kBufferSize, posted);
    WaitStalled();
    impl.Disconnect();
    ASSERT_TRUE(cb.WaitCount(Event::Disconnect, 1, kWait));

    auto events = cb.Events();
    std::vector<Event> sent, back;
    int stage = 0;  // 0: sent reports, 1: receive hand-back, 2: send hand-backs, 3: disconnect
    for (auto& e : events) {
        if (e.kind == Event::Connect) continue;
        if (e.kind == Event::Send && e.result == 0) {
            ASSERT_EQ(stage, 0);
            sent.push_back(e);
        } else if (e.kind == Event::Receive) {
            ASSERT_LE(stage, 1);
            ASSERT_EQ(e.result, -1);
            stage = 1;
        } else if (e.kind == Event::Send) {
            ASSERT_GE(stage, 1);
            ASSERT_LE(stage, 2);
            stage = 2;
            back.push_back(e);
        } else if (e.kind == Event::Disconnect) {
            stage = 3;
        }
    }
    EXPECT_EQ(stage, 3);
    ASSERT_EQ(sent.size() + back.size(), posted.size());
    ASSERT_FALSE(back.empty());
    std::string expectedAtPeer;
    for (size_t i = 0; i < sent.size(); ++i) {
        ASSERT_EQ(sent[i].buffer, posted[i]);
        expectedAtPeer += Payload(static_cast<int>(i), kBufferSize);
    }
    for (size_t i = 0; i < back.size(); ++i) {
        size_t index = sent.size() + i;
        ASSERT_EQ(back[i].buffer, posted[index]);
        std::string whole = Payload(static_cast<int>(index), kBufferSize);
        if (i == 0) {
            // The unsent rest of the buffer a write took part of (or all of it).
            ASSERT_FALSE(back[i].text.empty());
            ASSERT_LE(back[i].text.size(), whole.size());
            EXPECT_EQ(whole.substr(whole.size() - back[i].text.size()), back[i].text);
            expectedAtPeer += whole.substr(0, whole.size() - back[i].text.size());
        } else {
            ASSERT_EQ(back[i].text.size(), whole.size()) << "at " << index;
        }
    }
    std::string got = peer.ReadUntilClosed(30000);
    EXPECT_EQ(got.size(), expectedAtPeer.size());
    EXPECT_EQ(FirstDifference(got, expectedAtPeer), -1);
}

struct IdleCase {
    const char* name;
    bool directSend;
};

std::ostream& operator<<(std::ostream& os, const IdleCase& c) { return os << c.name; }

class IdleLinkSendTest : public TcpSendTest, public ::testing::WithParamInterface<IdleCase> {};

// With the worker in a wait far longer than the bound: the buffers still leave
// at once and in order. They come back sent, in order (whole direct writes are
// reported at the worker's next pass: the Disconnect makes that one now).
TEST_P(IdleLinkSendTest, PostedBuffersLeaveWithoutWaitingForTheWaitsTimeOut) {
    CZQTcpClientImpl& impl = LinkedToServer();
    impl.directSend = GetParam().directSend;
    LongWait(impl);
    std::int64_t t0 = ZQPlatform::Clock().SteadyMillis();
    TestFrame* a = NewSend("first");
    raw.load()->PostSend(a);
    ASSERT_TRUE(server.WaitReceived(0, 5, kWithinMs)) << "waited for the time-out";
    EXPECT_LT(ZQPlatform::Clock().SteadyMillis() - t0, kWithinMs);
    EXPECT_EQ(server.Received(0), "first");
    // Two more while the worker waits again: the first goes before them.
    ZQPlatform::SleepMs(100);
    TestFrame* b = NewSend("-second");
    TestFrame* c = NewSend("-third");
    raw.load()->PostSend(b);
    raw.load()->PostSend(c);
    ASSERT_TRUE(server.WaitReceived(0, 18, kWithinMs));
    EXPECT_EQ(server.Received(0), "first-second-third");
    impl.Disconnect();
    ASSERT_TRUE(cb.WaitCount(Event::Disconnect, 1, kWithinMs));
    EXPECT_EQ(cb.Count(Event::Send, 0), 3);
    auto sends = Sends();
    ASSERT_EQ(sends.size(), 3u);
    EXPECT_EQ(sends[0].buffer, a);
    EXPECT_EQ(sends[1].buffer, b);
    EXPECT_EQ(sends[2].buffer, c);
}

INSTANTIATE_TEST_SUITE_P(Table, IdleLinkSendTest,
                         ::testing::Values(IdleCase{"DirectWrite", true}, IdleCase{"WokenWorker", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A buffer that a posting thread wrote whole while the worker was busy in a
// callback, not yet reported when the link goes: it comes back sent, after
// the frame being handed over and before the receive buffer's hand-back.
TEST_F(TcpSendTest, ADirectWriteNotYetReportedComesBackSentOnALoss) {
    CZQTcpClientImpl& impl = LinkedToServer();
    std::mutex lock;
    std::condition_variable cv;
    bool inside = false, release = false;
    cb.repost = [&](ZQLib::CZQTcpDataTransferObject* b) {
        b->ResetBuffer();
        raw.load()->PostReceive(b);
        std::unique_lock<std::mutex> guard(lock);
        inside = true;
        cv.notify_all();
        cv.wait_for(guard, std::chrono::milliseconds(kWait), [&] { return release; });
    };
    ASSERT_TRUE(server.Send(0, TestFrame::Encode("hold")));
    {
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(cv.wait_for(guard, std::chrono::milliseconds(kWait), [&] { return inside; }));
    }
    // The worker is inside OnReceive: this post is written by this thread.
    TestFrame* a = NewSend("whole");
    raw.load()->PostSend(a);
    ASSERT_TRUE(server.WaitReceived(0, 5, kWithinMs));
    impl.Disconnect();
    {
        std::lock_guard<std::mutex> guard(lock);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(cb.WaitCount(Event::Disconnect, 1, kWait));
    std::vector<Event> events;
    for (auto& e : cb.Events())
        if (e.kind != Event::Connect) events.push_back(e);
    ASSERT_EQ(events.size(), 4u) << ::testing::PrintToString(events);
    EXPECT_EQ(events[0].kind, Event::Receive);
    EXPECT_EQ(events[0].result, 0);
    EXPECT_EQ(events[1].kind, Event::Send);
    EXPECT_EQ(events[1].buffer, a);
    EXPECT_EQ(events[1].result, 0);
    EXPECT_EQ(events[2].kind, Event::Receive);
    EXPECT_EQ(events[2].result, -1);
    EXPECT_EQ(events[3].kind, Event::Disconnect);
}

// One buffer larger than the socket takes, posted on an idle link: the posting
// thread writes what fits, the worker the rest, before the buffers posted
// after it; each comes back once, in order.
TEST_F(TcpSendTest, ADirectWritesRestIsSentByTheWorkerBeforeLaterBuffers) {
    LinkedToRawPeer();
    ZQPlatform::SleepMs(50);
    std::string big = Payload(7, 12 * 1024 * 1024);
    for (size_t i = 8; i < big.size(); i += 4096) big[i] = static_cast<char>(i / 4096);
    TestFrame* b = NewSend(big);
    TestFrame* t1 = NewSend("tail one");
    TestFrame* t2 = NewSend("tail two");
    raw.load()->PostSend(b);
    raw.load()->PostSend(t1);
    raw.load()->PostSend(t2);
    std::string expected = big + "tail one" + "tail two";
    std::string got = peer.Read(expected.size(), 30000);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(FirstDifference(got, expected), -1);
    ASSERT_TRUE(cb.WaitCount(Event::Send, 3, kWait, 0));
    ZQPlatform::SleepMs(50);
    auto sends = Sends();
    ASSERT_EQ(sends.size(), 3u);
    EXPECT_EQ(sends[0].buffer, b);
    EXPECT_EQ(sends[1].buffer, t1);
    EXPECT_EQ(sends[2].buffer, t2);
}

// Whole direct writes wait for the worker's next pass to be reported, but not
// without bound: once many are waiting the worker is woken to report them.
TEST_F(TcpSendTest, ManyWholeDirectWritesWakeTheWorkerToReportThem) {
    CZQTcpClientImpl& impl = LinkedToServer();
    LongWait(impl);
    std::vector<TestFrame*> posted;
    std::string expected = PostMany(CZQTcpClientImpl::kMaxDirect / 2 + 4, 16, posted);
    ASSERT_TRUE(server.WaitReceived(0, expected.size(), kWithinMs));
    EXPECT_EQ(server.Received(0), expected);
    ASSERT_TRUE(cb.WaitCount(Event::Send, CZQTcpClientImpl::kMaxDirect / 2, kWithinMs, 0)) << "never reported";
    impl.Disconnect();
    ASSERT_TRUE(cb.WaitCount(Event::Disconnect, 1, kWait));
    ExpectSentInOrder(posted);
}

// Threads posting at once: each thread's frames reach the peer in its order,
// the peer's order is the order of the OnSend reports, each comes back once.
TEST_F(TcpSendTest, ConcurrentPostersKeepTheirOrderOnTheWireAndInTheReports) {
    CZQTcpClientImpl& impl = LinkedToServer();
    (void)impl;
    constexpr int kThreads = 4, kEach = 300;
    std::vector<std::vector<TestFrame*>> made(kThreads);
    std::map<CZQTcpDataTransferObject*, std::string> bodyOf;
    size_t total = 0;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kEach; ++i) {
            char body[32];
            std::snprintf(body, sizeof body, "t%d:%04d", t, i);
            std::string text = std::string(body) + std::string(static_cast<size_t>((i * 37 + t) % 1500), '.');
            made[t].push_back(NewSend(TestFrame::Encode(text)));
            bodyOf[made[t].back()] = text;
            total += text.size() + 4;
        }
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (TestFrame* f : made[t]) {
                raw.load()->PostSend(f);
                if (f == made[t][kEach / 2]) ZQPlatform::SleepMs(20);  // idle moments too
            }
        });
    }
    for (auto& th : threads) th.join();
    ASSERT_TRUE(server.WaitReceived(0, total, 20000));
    ASSERT_TRUE(cb.WaitCount(Event::Send, kThreads * kEach, kWait));

    std::string stream = server.Received(0);
    ASSERT_EQ(stream.size(), total);
    std::vector<std::string> wire;
    for (size_t at = 0; at < stream.size();) {
        std::uint32_t n = 0;
        for (int k = 0; k < 4; ++k) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(stream[at + k])) << (8 * k);
        wire.push_back(stream.substr(at + 4, n));
        at += 4 + n;
    }
    ASSERT_EQ(wire.size(), static_cast<size_t>(kThreads * kEach));
    std::vector<int> next(kThreads, 0);
    for (auto& body : wire) {
        int t = body[1] - '0';
        ASSERT_EQ(body.substr(3, 4), std::to_string(10000 + next[t]).substr(1)) << body.substr(0, 8);
        ++next[t];
    }
    auto sends = Sends();
    ASSERT_EQ(sends.size(), wire.size());
    for (size_t i = 0; i < sends.size(); ++i) {
        ASSERT_EQ(sends[i].result, 0);
        ASSERT_EQ(bodyOf[sends[i].buffer], wire[i]) << "report " << i << " is not the frame on the wire";
    }
}

// An empty buffer has nothing to send: it comes back sent at its turn and does
// not hold up the buffers behind it.
TEST_F(TcpSendTest, AnEmptyBufferComesBackAtItsTurn) {
    CZQTcpClientImpl& impl = LinkedToServer();
    impl.directSend = false;
    TestFrame* empty = NewSend("");
    TestFrame* after = NewSend("after");
    raw.load()->PostSend(empty);
    raw.load()->PostSend(after);
    ASSERT_TRUE(server.WaitReceived(0, 5, kWait));
    ASSERT_TRUE(cb.WaitCount(Event::Send, 2, kWait, 0));
    auto sends = Sends();
    EXPECT_EQ(sends[0].buffer, empty);
    EXPECT_EQ(sends[1].buffer, after);
}

}  // namespace
