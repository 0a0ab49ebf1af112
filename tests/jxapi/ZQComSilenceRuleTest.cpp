// The push-server link's silence rule: heartbeats after 15 and 30 silent
// seconds, the link dropped and rebuilt after 45. The rule's clock is the
// platform's, moved by hand; one test runs it in real time with its seconds
// shortened.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "ZQComTcpClient.h"
#include "ZQTestClock.h"
#include "ZQTestGbk.h"
#include "ZQTestPushServer.h"

namespace {

using namespace ZQTest;

constexpr int kWait = 5000;
constexpr int kQuiet = 300;  // how long "nothing happens" is watched

// Records what the link reports upwards.
class ComRecorder : public jxapi::IZQComUserCallback {
public:
    void OnConnect(int result, const char*, int) override { Add(result == 0 ? connects : failedConnects); }
    void OnMessage(jxapi::ZQComApiHeader* header, const void*) override {
        Add(header->command == kZqapHeartbeat ? heartbeatAnswers : messages);
    }
    void OnSendFailed(jxapi::ZQComApiHeader*, const void*) override {}
    void OnDisconnect(int) override { Add(disconnects); }

    bool Wait(const std::atomic<int>& counter, int atLeast, int timeoutMs) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return counter >= atLeast; });
    }

    std::atomic<int> connects{0}, failedConnects{0}, messages{0}, heartbeatAnswers{0}, disconnects{0};

private:
    void Add(std::atomic<int>& counter) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++counter;
        }
        cv.notify_all();
    }
    std::mutex mutex;
    std::condition_variable cv;
};

class SilenceRuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        ZQPlatform::SetClock(&clock);
        t0 = clock.seconds;
        client.reset(new jxapi::CZQComTcpClient(&com));
    }
    void TearDown() override {
        client.reset();  // its worker reads the clock
        ZQPlatform::SetClock(nullptr);
    }
    void ConnectAndWait() {
        client->Connect("127.0.0.1", server.Port());
        ASSERT_TRUE(com.Wait(com.connects, 1, kWait));
        ASSERT_TRUE(server.WaitConnections(1, kWait));
    }
    void At(int secondsAfterConnect) { clock.seconds = t0 + secondsAfterConnect; }

    CZQTestPushServer server;
    ManualClock clock;
    std::int64_t t0 = 0;
    ComRecorder com;
    std::unique_ptr<jxapi::CZQComTcpClient> client;
};

TEST_F(SilenceRuleTest, SilentServerGetsHeartbeatsAt15And30AndTheLinkIsRebuiltAt45) {
    server.SetSilent(true);
    ConnectAndWait();
    At(14);
    EXPECT_FALSE(server.WaitHeartbeats(1, kQuiet, 0));
    At(15);
    ASSERT_TRUE(server.WaitHeartbeats(1, kWait, 0));
    At(29);
    EXPECT_FALSE(server.WaitHeartbeats(2, kQuiet, 0));
    At(30);
    ASSERT_TRUE(server.WaitHeartbeats(2, kWait, 0));
    At(44);
    EXPECT_FALSE(com.Wait(com.disconnects, 1, kQuiet));
    EXPECT_TRUE(server.IsOpen(0));
    At(45);
    ASSERT_TRUE(com.Wait(com.disconnects, 1, kWait));
    EXPECT_TRUE(server.WaitClosed(0, kWait));
    ASSERT_TRUE(server.WaitConnections(2, kWait));
    EXPECT_TRUE(com.Wait(com.connects, 2, kWait));

    auto frames = server.Frames(0);
    ASSERT_EQ(frames.size(), 2u);
    std::int64_t stamps[] = {t0 + 15, t0 + 30};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        std::string expected = ZqapHeaderBytes(kZqapHeartbeat, 0, stamps[i]);
        EXPECT_EQ(Hex(frames[i].raw), Hex(expected));
        EXPECT_EQ(frames[i].reserved1, 1);
        EXPECT_EQ(frames[i].reserved2, 0);
        EXPECT_EQ(frames[i].connId, -1);
        EXPECT_EQ(frames[i].reserved3, -1);
    }
    EXPECT_EQ(com.disconnects.load(), 1);
}

// Every answered heartbeat is a whole frame, which restarts the count.
TEST_F(SilenceRuleTest, AnsweredHeartbeatsKeepTheLink) {
    ConnectAndWait();
    for (int n = 1; n <= 5; ++n) {
        At(15 * n);
        ASSERT_TRUE(server.WaitHeartbeats(n, kWait, 0)) << n;
        ASSERT_TRUE(com.Wait(com.heartbeatAnswers, n, kWait)) << n;
    }
    EXPECT_FALSE(com.Wait(com.disconnects, 1, kQuiet));
    EXPECT_EQ(server.ConnectionCount(), 1);
}

// A stray byte puts the idle check off, but only a whole frame counts as a
// sign of life.
TEST_F(SilenceRuleTest, PartOfAFramePostponesTheHeartbeatButNotTheDrop) {
    server.SetSilent(true);
    ConnectAndWait();
    ASSERT_TRUE(server.Push(0x2000, ""));  // a whole frame at t0: the worker is reading
    ASSERT_TRUE(com.Wait(com.messages, 1, kWait));
    At(10);
    ASSERT_TRUE(server.PushBytes(ZqapFrameBytes(0x1001, "never finished").substr(0, 10)));
    ZQPlatform::SleepMs(kQuiet);
    At(15);
    EXPECT_FALSE(server.WaitHeartbeats(1, kQuiet, 0));
    At(25);
    ASSERT_TRUE(server.WaitHeartbeats(1, kWait, 0));
    At(40);
    ASSERT_TRUE(com.Wait(com.disconnects, 1, kWait));
    EXPECT_EQ(server.HeartbeatCount(0), 1);
    EXPECT_TRUE(server.WaitConnections(2, kWait));
}

// The same rule on the real clock, in seconds shortened from 15 and 30 to 1 and 2.
TEST_F(SilenceRuleTest, RealClockShortenedRule) {
    client.reset();
    ZQPlatform::SetClock(nullptr);
    client.reset(new jxapi::CZQComTcpClient(&com));
    client->idleSeconds = 1;
    client->silenceSeconds = 2;
    server.SetSilent(true);
    ConnectAndWait();
    auto up = std::chrono::steady_clock::now();
    ASSERT_TRUE(com.Wait(com.disconnects, 1, 8000));
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - up).count();
    // Dropped only once more than 2 whole seconds have passed since the link came up.
    EXPECT_GE(took, 1900);
    int heartbeats = server.HeartbeatCount(0);
    EXPECT_GE(heartbeats, 1);
    EXPECT_LE(heartbeats, 2);
    EXPECT_TRUE(server.WaitClosed(0, kWait));
    EXPECT_TRUE(server.WaitConnections(2, kWait));
}

}  // namespace
