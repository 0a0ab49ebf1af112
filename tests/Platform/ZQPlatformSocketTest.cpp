// The socket layer's promises that the transport relies on: another thread's
// ShutdownSocket ends every kind of blocked call, a saturated listener makes
// connects hang, and sends to a lost peer fail without a signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "ZQPlatformSocket.h"
#include "ZQPlatformTime.h"

#if !defined(_WIN32)
#include <pthread.h>
#include <signal.h>
#include <thread>
#endif

namespace {

using namespace ZQPlatform;

constexpr int kLongWaitMs = 5000;  // a wait that must be cut short
// The bound for a call that was woken or refused: well below kLongWaitMs, so that a call which
// merely ran into its limit cannot pass as a woken one.
constexpr int kWokenWithinMs = 1000;

std::int64_t Now() { return Clock().SteadyMillis(); }

// Starts the sockets for each test and closes at its end what was registered with Own. A test that
// closes such a handle itself must take it out of owned first, or TearDown would close the same
// value again, when it may already stand for another socket.
class PlatformSocketTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(NetStartup(2, 2)); }
    void TearDown() override {
        for (SocketHandle s : owned) CloseSocket(s);
        NetCleanup();
    }
    // Passes the handle through, so that a call can be wrapped right where it opens a socket. An
    // invalid handle is returned but not kept, which leaves the check to the caller.
    SocketHandle Own(SocketHandle s) {
        if (s != kInvalidSocket) owned.push_back(s);
        return s;
    }
    // A connected pair on 127.0.0.1: client and the server's accepted end.
    void Pair(SocketHandle& client, SocketHandle& server) {
        int port = 0;
        SocketHandle listener = Own(ListenLoopback(port));
        // A failed ASSERT leaves only Pair, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
        // as well.
        ASSERT_NE(listener, kInvalidSocket);
        client = Own(OpenTcp4());
        ASSERT_NE(client, kInvalidSocket);
        // This can succeed before Accept has run, because the listener's queue holds the finished
        // connection.
        ASSERT_TRUE(ConnectIPv4(client, "127.0.0.1", port, kLongWaitMs));
        ASSERT_GT(PollSocket(listener, false, kLongWaitMs), 0);
        server = Own(Accept(listener));
        ASSERT_NE(server, kInvalidSocket);
    }
    // Runs call on another thread, checks it is still blocked after a while, shuts
    // s down and returns how long the call then took to give up.
    template <typename Result>
    std::int64_t ShutdownEnds(SocketHandle s, std::future<Result>& call) {
        // Without this check a call that had returned by itself would pass as one ended by the
        // shutdown. The clock starts only afterwards, so the 200 ms do not count in the result.
        EXPECT_EQ(call.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << "did not block";
        std::int64_t t0 = Now();
        ShutdownSocket(s);
        if (call.wait_for(std::chrono::milliseconds(kLongWaitMs)) != std::future_status::ready) {
            ADD_FAILURE() << "shutdown did not end the call";
            // Free the thread so that the test ends instead of hanging.
            owned.erase(std::find(owned.begin(), owned.end(), s));
            // A future from std::async waits in its destructor until the call has ended, so just
            // returning here would move the hang to the end of the test.
            CloseSocket(s);
            call.wait();
        }
        return Now() - t0;
    }
    std::vector<SocketHandle> owned;
};

TEST_F(PlatformSocketTest, PollReportsWritabilityDataAndThePeersClose) {
    SocketHandle client, server;
    ASSERT_NO_FATAL_FAILURE(Pair(client, server));
    EXPECT_EQ(PollSocket(client, true, kLongWaitMs), kPollWritable);
    std::int64_t t0 = Now();
    EXPECT_EQ(PollSocket(client, false, 150), 0);
    // 120 instead of 150 tolerates a timer that ends a little early, while a poll that returned at
    // once still fails.
    EXPECT_GE(Now() - t0, 120);
    ASSERT_EQ(SendSome(server, "abc", 3), 3);
    // The socket is writable too, so equality shows that a poll for reading does not report that.
    EXPECT_EQ(PollSocket(client, false, kLongWaitMs), kPollReadable);
    char buf[8];
    ASSERT_EQ(RecvSome(client, buf, sizeof buf), 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
    ShutdownSocket(server);
    // Only the readable bit is compared, since other flags may come with the peer's close. The
    // read of 0 bytes that follows is what tells the end from data.
    EXPECT_EQ(PollSocket(client, false, kLongWaitMs) & kPollReadable, kPollReadable);
    EXPECT_EQ(RecvSome(client, buf, sizeof buf), 0);
}

TEST_F(PlatformSocketTest, ShutdownEndsAnotherThreadsPollAndTellsThePeer) {
    SocketHandle client, server;
    ASSERT_NO_FATAL_FAILURE(Pair(client, server));
    auto call = std::async(std::launch::async, [&] { return PollSocket(client, false, kLongWaitMs); });
    EXPECT_LT(ShutdownEnds(client, call), kWokenWithinMs);
    EXPECT_EQ(call.get() & kPollReadable, kPollReadable);  // so that the next read reports the end
    char buf[8];
    // An end of stream or an error will do on the side that was shut down; the peer below must see
    // a proper end, exactly 0.
    EXPECT_LE(RecvSome(client, buf, sizeof buf), 0);
    ASSERT_GT(PollSocket(server, false, kLongWaitMs), 0);
    EXPECT_EQ(RecvSome(server, buf, sizeof buf), 0);
}

TEST_F(PlatformSocketTest, ShutdownEndsAnotherThreadsReceive) {
    SocketHandle client, server;
    ASSERT_NO_FATAL_FAILURE(Pair(client, server));
    // Declared before the future, so it is destroyed after it: the future's destructor waits for
    // the thread that still writes into this array.
    char buf[8];
    auto call = std::async(std::launch::async, [&] { return RecvSome(client, buf, sizeof buf); });
    EXPECT_LT(ShutdownEnds(client, call), kWokenWithinMs);
    EXPECT_LE(call.get(), 0);
}

TEST_F(PlatformSocketTest, ShutdownEndsAnotherThreadsSendToAPeerThatDoesNotRead) {
    SocketHandle client, server;
    ASSERT_NO_FATAL_FAILURE(Pair(client, server));
    // The server never reads, so these 64 KB blocks fill the buffers of both ends until a send
    // blocks.
    std::vector<char> chunk(64 * 1024, 'x');
    std::atomic<long long> sent{0};
    auto call = std::async(std::launch::async, [&] {
        int n;
        while ((n = SendSome(client, chunk.data(), static_cast<int>(chunk.size()))) > 0) sent += n;
        // The result that ended the loop. If the shutdown makes the stuck send return a partial
        // count, the loop adds it and calls again, so the last value is still the failure.
        return n;
    });
    // Wait until the buffers are full and the sender is stuck.
    long long last = -1;
    // Two equal readings 50 ms apart count as stuck. Starting last at -1 lets the first pass run
    // even while sent is 0, and after 100 passes, about 5 s, the loop gives up.
    for (int i = 0; i < 100 && sent.load() != last; ++i) {
        last = sent.load();
        SleepMs(50);
    }
    EXPECT_GT(sent.load(), 0);
    EXPECT_LT(ShutdownEnds(client, call), kWokenWithinMs);
    EXPECT_EQ(call.get(), -1);
}

// The wake-up: another thread's Signal ends a wait that includes it at once;
// signals before the wait are kept, one Clear takes them all.
TEST_F(PlatformSocketTest, ASignalEndsAnotherThreadsWaitAndClearTakesEverySignal) {
    SocketHandle client, server;
    ASSERT_NO_FATAL_FAILURE(Pair(client, server));
    WakeEvent wake;
    ASSERT_TRUE(wake.Open());
    // Nothing is sent to client before this wait, so only the signal can end it ahead of its
    // limit.
    auto call = std::async(std::launch::async, [&] { return WaitSocket(client, true, false, &wake, kLongWaitMs); });
    ASSERT_EQ(call.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << "did not block";
    std::int64_t t0 = Now();
    wake.Signal();
    ASSERT_EQ(call.wait_for(std::chrono::milliseconds(kLongWaitMs)), std::future_status::ready);
    EXPECT_LT(Now() - t0, kWokenWithinMs);
    EXPECT_EQ(call.get(), kPollWoken);
    wake.Clear();
    EXPECT_EQ(WaitSocket(client, true, false, &wake, 150), 0);  // nothing stale

    for (int i = 0; i < 5; ++i) wake.Signal();
    EXPECT_EQ(WaitSocket(client, true, false, &wake, kLongWaitMs), kPollWoken);
    wake.Clear();
    EXPECT_EQ(WaitSocket(client, true, false, &wake, 150), 0);
    // Data and the wake-up together.
    ASSERT_EQ(SendSome(server, "x", 1), 1);
    wake.Signal();
    // Gives the byte time to arrive: the socket is writable and the signal is set, so the wait
    // could otherwise return at once without the readable flag.
    SleepMs(50);
    EXPECT_EQ(WaitSocket(client, true, true, &wake, kLongWaitMs), kPollReadable | kPollWritable | kPollWoken);
}

TEST_F(PlatformSocketTest, AClosedOrMissingWakeEventIsLeftOutOfTheWait) {
    SocketHandle client, server;
    ASSERT_NO_FATAL_FAILURE(Pair(client, server));
    WakeEvent wake;
    EXPECT_FALSE(wake.IsOpen());
    wake.Signal();  // harmless
    wake.Clear();
    // The wait goes on with the socket alone and ends at its limit; a null event is treated like
    // one that is not open.
    EXPECT_EQ(WaitSocket(client, true, false, &wake, 100), 0);
    EXPECT_EQ(WaitSocket(client, true, false, nullptr, 100), 0);
    ASSERT_TRUE(wake.Open());
    wake.Close();
    EXPECT_FALSE(wake.IsOpen());
    // Writability ends this wait at once; kPollWoken beside it would mean that the closed event
    // still took part.
    EXPECT_EQ(WaitSocket(client, false, true, &wake, kLongWaitMs), kPollWritable);
}

// Readability is reported only when asked for (so a worker without a receive
// buffer can sleep while bytes wait); a shut-down socket is ready at once.
TEST_F(PlatformSocketTest, WaitSocketReportsWhatWasAskedAndAShutdownAtOnce) {
    SocketHandle client, server;
    ASSERT_NO_FATAL_FAILURE(Pair(client, server));
    WakeEvent wake;
    ASSERT_TRUE(wake.Open());
    ASSERT_EQ(SendSome(server, "abc", 3), 3);
    // Lets the bytes arrive first, so that the 0 below means readability was left out and not that
    // nothing had come.
    SleepMs(50);
    EXPECT_EQ(WaitSocket(client, false, false, &wake, 150), 0);
    EXPECT_EQ(WaitSocket(client, true, false, &wake, kLongWaitMs), kPollReadable);
    EXPECT_EQ(WaitSocket(client, false, true, &wake, kLongWaitMs), kPollWritable);
    // The three bytes are still unread and neither direction is asked for, so only the shutdown
    // can make this wait report readability.
    auto call = std::async(std::launch::async, [&] { return WaitSocket(client, false, false, &wake, kLongWaitMs); });
    EXPECT_LT(ShutdownEnds(client, call), kWokenWithinMs);
    EXPECT_EQ(call.get() & kPollReadable, kPollReadable);
}

TEST_F(PlatformSocketTest, RecvAvailableNeverWaits) {
    SocketHandle client, server;
    ASSERT_NO_FATAL_FAILURE(Pair(client, server));
    char buf[16];
    std::int64_t t0 = Now();
    // An empty but living link gives kRecvNothing, kept apart from 0, which stands for the peer's
    // end further down.
    EXPECT_EQ(RecvAvailable(client, buf, sizeof buf), kRecvNothing);
    EXPECT_LT(Now() - t0, kWokenWithinMs);
    ASSERT_EQ(SendSome(server, "hello", 5), 5);
    ASSERT_GT(PollSocket(client, false, kLongWaitMs), 0);
    ASSERT_EQ(RecvAvailable(client, buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_EQ(RecvAvailable(client, buf, sizeof buf), kRecvNothing);
    ShutdownSocket(server);
    ASSERT_GT(PollSocket(client, false, kLongWaitMs), 0);
    EXPECT_EQ(RecvAvailable(client, buf, sizeof buf), 0);
    ShutdownSocket(client);
    EXPECT_LE(RecvAvailable(client, buf, sizeof buf), 0);
}

// A gathered send takes the slices in order, and on a full socket takes what
// fits and then nothing, without blocking; the peer gets exactly the bytes taken.
TEST_F(PlatformSocketTest, SendGatherKeepsOrderAndNeverBlocks) {
    SocketHandle client, server;
    ASSERT_NO_FATAL_FAILURE(Pair(client, server));
    // The empty slice must neither end the send nor count: 2 + 0 + 3 = 5 bytes.
    SendSlice small[] = {{"ab", 2}, {"", 0}, {"cde", 3}};
    ASSERT_EQ(SendGather(client, small, 3), 5);
    std::string expected = "abcde";
    std::vector<std::string> blocks;
    // Unequal lengths of 49152, 49159 and 49166 bytes and the letters k, l and m make a swapped or
    // shifted slice show up in the comparison.
    for (int i = 0; i < 3; ++i) blocks.emplace_back(48 * 1024 + 7 * i, static_cast<char>('k' + i));
    auto flood = std::async(std::launch::async, [&] {
        std::string taken;
        // Bounds the flood: 10000 rounds of 147477 bytes are about 1.4 GB, so a socket that
        // accepts all of it is reported as never filled.
        for (int round = 0; round < 10000; ++round) {
            SendSlice slices[3];
            for (int i = 0; i < 3; ++i) {
                // Marks each block with its round, cut to one byte, so that neighbouring rounds
                // differ and a lost or repeated one is noticed.
                blocks[static_cast<size_t>(i)][0] = static_cast<char>(round);
                slices[i] = SendSlice{blocks[static_cast<size_t>(i)].data(), static_cast<int>(blocks[static_cast<size_t>(i)].size())};
            }
            int n = SendGather(client, slices, 3);
            // A negative result is the only way out with the bytes taken; a short count keeps the
            // loop going.
            if (n < 0) return taken;
            std::string all = blocks[0] + blocks[1] + blocks[2];
            // A short count covers the beginning of the three blocks laid end to end, so just that
            // prefix is expected at the peer. The next round starts with fresh blocks.
            taken += all.substr(0, static_cast<size_t>(n));
            if (n < static_cast<int>(all.size())) {
                // The rest of a partial write, as a caller would send it later.
                SleepMs(1);
            }
        }
        return std::string("never filled");
    });
    ASSERT_EQ(flood.wait_for(std::chrono::milliseconds(kLongWaitMs * 2)), std::future_status::ready) << "blocked";
    std::string taken = flood.get();
    ASSERT_NE(taken, "never filled");
    // The first five bytes are still unread at the server and so come before the flood. Reading
    // starts only now, because a server that read along could keep the socket from filling.
    expected += taken;
    std::string got;
    std::vector<char> buf(64 * 1024);
    while (got.size() < expected.size()) {
        ASSERT_GT(PollSocket(server, false, kLongWaitMs), 0);
        int n = RecvSome(server, buf.data(), static_cast<int>(buf.size()));
        ASSERT_GT(n, 0);
        got.append(buf.data(), static_cast<size_t>(n));
    }
    EXPECT_EQ(got.size(), expected.size());
    // Compared inside EXPECT_TRUE, so that a mismatch does not print both strings, which can be
    // very long.
    EXPECT_TRUE(got == expected);
    ShutdownSocket(client);
    EXPECT_EQ(SendGather(client, small, 3), -1);
}

TEST_F(PlatformSocketTest, NoDelayIsSetOnRequest) {
    SocketHandle client, server;
    ASSERT_NO_FATAL_FAILURE(Pair(client, server));
    // The option must be off at first, or the check after SetNoDelay would prove nothing.
    EXPECT_FALSE(HasNoDelay(client));
    SetNoDelay(client);
    EXPECT_TRUE(HasNoDelay(client));
}

// Both kinds of connect, to a listener whose queue is full.
struct ConnectCase {
    // Becomes part of the test's name, where googletest allows only letters, digits and
    // underscores.
    const char* name;
    bool resolved;  // ResolvedAddresses::Connect, else ConnectIPv4 with a limit
};

std::ostream& operator<<(std::ostream& os, const ConnectCase& c) { return os << c.name; }

// Runs its tests for both ways of connecting, against a listener whose queue is full, so that a
// connect is neither completed nor refused. The filler handles are kept open until TearDown, since
// closing them earlier could make room in the queue.
class HangingConnectTest : public PlatformSocketTest, public ::testing::WithParamInterface<ConnectCase> {
protected:
    void SetUp() override {
        PlatformSocketTest::SetUp();
        listener = Own(ListenSaturated(port, fillers));
        ASSERT_NE(listener, kInvalidSocket);
        for (SocketHandle f : fillers) Own(f);
        ASSERT_TRUE(addresses.Resolve("127.0.0.1", port));
    }
    SocketHandle Open() {
        return Own(GetParam().resolved ? addresses.OpenFor(0) : OpenTcp4());
    }
    bool Connect(SocketHandle s, int limitMs) {
        // limitMs counts for the dotted form only. ResolvedAddresses::Connect takes no limit, so
        // there it is up to the shutdown to end the call in time.
        return GetParam().resolved ? addresses.Connect(s, 0) : ConnectIPv4(s, "127.0.0.1", port, limitMs);
    }
    SocketHandle listener = kInvalidSocket;
    std::vector<SocketHandle> fillers;
    int port = 0;
    ResolvedAddresses addresses;
};

TEST_P(HangingConnectTest, ShutdownEndsAnotherThreadsConnect) {
    SocketHandle s = Open();
    ASSERT_NE(s, kInvalidSocket);
    auto call = std::async(std::launch::async, [&] { return Connect(s, kLongWaitMs); });
    EXPECT_LT(ShutdownEnds(s, call), kWokenWithinMs);
    EXPECT_FALSE(call.get());
}

INSTANTIATE_TEST_SUITE_P(Table, HangingConnectTest,
                         ::testing::Values(ConnectCase{"Resolved", true}, ConnectCase{"DottedWithLimit", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformSocketTest, ConnectToASaturatedListenerRunsIntoItsLimit) {
    int port = 0;
    std::vector<SocketHandle> fillers;
    ASSERT_NE(Own(ListenSaturated(port, fillers)), kInvalidSocket);
    for (SocketHandle f : fillers) Own(f);
    SocketHandle s = Own(OpenTcp4());
    std::int64_t t0 = Now();
    EXPECT_FALSE(ConnectIPv4(s, "127.0.0.1", port, 300));
    EXPECT_GE(Now() - t0, 250);  // it hung rather than being refused
}

TEST_F(PlatformSocketTest, AReservedPortRefusesConnectsAtOnce) {
    int port = 0;
    // The handle is held for the whole test, so that no other program can take the port and accept
    // the connects.
    ASSERT_NE(Own(ReserveLoopbackPort(port)), kInvalidSocket);
    ASSERT_NE(port, 0);
    std::int64_t t0 = Now();
    EXPECT_FALSE(ConnectIPv4(Own(OpenTcp4()), "127.0.0.1", port, kLongWaitMs));
    ResolvedAddresses addresses;
    ASSERT_TRUE(addresses.Resolve("127.0.0.1", port));
    EXPECT_FALSE(addresses.Connect(Own(addresses.OpenFor(0)), 0));
    // One bound for both connects together, so neither may wait for a timeout.
    EXPECT_LT(Now() - t0, kWokenWithinMs);
}

TEST_F(PlatformSocketTest, ConnectIPv4TakesDottedTextOnly) {
    int port = 0;
    SocketHandle listener = Own(ListenLoopback(port));
    ASSERT_NE(listener, kInvalidSocket);
    for (const char* host : {"localhost", "", "127.0.0.1x"}) {
        SocketHandle s = Own(OpenTcp4());
        EXPECT_FALSE(ConnectIPv4(s, host, port, 500)) << host;
    }
    EXPECT_FALSE(ConnectIPv4(Own(OpenTcp4()), nullptr, port, 500));
    // The same port with proper text connects, so the refusals above were due to the host.
    EXPECT_TRUE(ConnectIPv4(Own(OpenTcp4()), "127.0.0.1", port, kLongWaitMs));
}

// A port number outside 0..65535 names no port: it must not wrap around onto
// the port it equals modulo 65536, where some other service may listen.
TEST_F(PlatformSocketTest, PortsOutsideTheirRangeFailInsteadOfWrapping) {
    int port = 0;
    SocketHandle listener = Own(ListenLoopback(port));
    ASSERT_NE(listener, kInvalidSocket);
    // Each value equals port modulo 65536. For port 50000 they are 115536, -15536 and 312144; cut
    // to 16 bits, all three would reach the listener.
    for (int wrapped : {port + 65536, port - 65536, port + 4 * 65536}) {
        EXPECT_FALSE(ConnectIPv4(Own(OpenTcp4()), "127.0.0.1", wrapped, 500)) << wrapped;
        ResolvedAddresses addresses;
        EXPECT_FALSE(addresses.Resolve("127.0.0.1", wrapped)) << wrapped;
        EXPECT_EQ(addresses.Count(), 0) << wrapped;
    }
    ResolvedAddresses addresses;
    ASSERT_TRUE(addresses.Resolve("127.0.0.1", port));
    EXPECT_TRUE(addresses.Connect(Own(addresses.OpenFor(0)), 0));
}

TEST_F(PlatformSocketTest, ResolvesNamesToIPv4Text) {
    EXPECT_EQ(ResolveIPv4Text("127.0.0.1"), "127.0.0.1");
    // rfind with start 0 looks at position 0 only, which makes this a prefix test: localhost may
    // stand for another address that begins with 127.
    EXPECT_EQ(ResolveIPv4Text("localhost").rfind("127.", 0), 0u);
    EXPECT_EQ(ResolveIPv4Text(nullptr), "");
    ResolvedAddresses addresses;
    EXPECT_FALSE(addresses.Resolve(nullptr, 1));
    // Resolving opens no connection, so nothing has to listen on this port.
    ASSERT_TRUE(addresses.Resolve("localhost", 1));
    EXPECT_GE(addresses.Count(), 1);
}

TEST_F(PlatformSocketTest, SendToAPeerThatResetFailsWithoutASignal) {
    SocketHandle client, server;
    ASSERT_NO_FATAL_FAILURE(Pair(client, server));
    ASSERT_EQ(SendSome(client, "unread", 6), 6);
    // The bytes must have arrived before the close, or there would be no unread data to turn it
    // into a reset.
    ASSERT_GT(PollSocket(server, false, kLongWaitMs), 0);
    // Closing with unread data resets the connection.
    owned.erase(std::find(owned.begin(), owned.end(), server));
    CloseSocket(server);
    int n = 0;
    // The first sends may still succeed until the reset has come back; 100 tries 20 ms apart give
    // it about 2 s.
    for (int i = 0; i < 100 && n >= 0; ++i) {
        n = SendSome(client, "more", 4);
        SleepMs(20);
    }
    EXPECT_EQ(n, -1);  // and the process is still here
}

#if !defined(_WIN32)
// A handler installed without SA_RESTART makes blocked calls fail with EINTR:
// the layer retries them, and a wait with a limit keeps its limit.
class InterruptedCallTest : public PlatformSocketTest {
protected:
    void SetUp() override {
        PlatformSocketTest::SetUp();
        struct sigaction sa {};
        // Does nothing, yet has to be installed: the default action of SIGUSR1 ends the process,
        // and an ignored signal would interrupt no call.
        sa.sa_handler = [](int) {};
        sigemptyset(&sa.sa_mask);
        ASSERT_EQ(sigaction(SIGUSR1, &sa, &previous), 0);
    }
    void TearDown() override {
        // Signal handlers belong to the whole process, so the earlier one is put back for the
        // tests that follow.
        sigaction(SIGUSR1, &previous, nullptr);
        PlatformSocketTest::TearDown();
    }
    // Runs call on a thread of its own, signalled every 20 ms until the call
    // returns or untilMs passed; returns how long the call took.
    template <typename Call>
    std::int64_t UnderSignals(Call call, int untilMs) {
        std::atomic<bool> finished{false};
        std::atomic<std::int64_t> took{0};
        std::thread t([&] {
            std::int64_t t0 = Now();
            call();
            took = Now() - t0;
            finished = true;
        });
        std::int64_t start = Now();
        // Signalling stops after untilMs, so that a call which starts its wait anew at each signal
        // can still end and the join below returns.
        while (!finished && Now() - start < untilMs) {
            // The thread has not been joined yet, so its handle stays valid even if it has just
            // ended.
            pthread_kill(t.native_handle(), SIGUSR1);
            SleepMs(20);
        }
        t.join();
        return took;
    }
    struct sigaction previous {};
};

TEST_F(InterruptedCallTest, WaitsKeepTheirLimitUnderSignals) {
    std::vector<SocketHandle> fillers;
    int port = 0;
    ASSERT_NE(Own(ListenSaturated(port, fillers)), kInvalidSocket);
    for (SocketHandle f : fillers) Own(f);
    SocketHandle s = Own(OpenTcp4());
    bool connected = true;
    // A 300 ms limit that began again at each signal would last until the signals stop, about 4000
    // + 300 ms, and so miss the bound of 2000.
    EXPECT_LT(UnderSignals([&] { connected = ConnectIPv4(s, "127.0.0.1", port, 300); }, 4000), 2000);
    EXPECT_FALSE(connected);

    SocketHandle client, server;
    ASSERT_NO_FATAL_FAILURE(Pair(client, server));
    // Starts with a value that the check rejects, so a result that was never stored cannot pass.
    int ready = -2;
    EXPECT_LT(UnderSignals([&] { ready = PollSocket(client, false, 300); }, 4000), 2000);
    EXPECT_EQ(ready, 0);
}

TEST_F(InterruptedCallTest, ReceiveIsRetriedAfterASignal) {
    SocketHandle client, server;
    ASSERT_NO_FATAL_FAILURE(Pair(client, server));
    std::thread sender([&] {
        SleepMs(300);  // several signals first
        SendSome(server, "abc", 3);
    });
    char buf[8];
    int n = -2;
    UnderSignals([&] { n = RecvSome(client, buf, sizeof buf); }, kLongWaitMs);
    // Joined ahead of the ASSERT: returning with a thread that is still joinable would end the
    // process through std::terminate.
    sender.join();
    ASSERT_EQ(n, 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
}
#endif

}  // namespace
