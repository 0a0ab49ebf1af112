// The library through its exports and public header only, against the test
// push server on loopback.
#include <gtest/gtest.h>

#include <chrono>

#include "ZQJxHostRecorder.h"
#include "ZQTestGbk.h"
#include "ZQTestPushServer.h"
#include "ZQTestTcpServer.h"

namespace {

using namespace ZQTest;
using Kind = HostCall::Kind;

constexpr int kWait = 5000;

std::string Records(int n, const std::string& tag) {
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) texts.push_back(tag + " record " + std::to_string(i));
    return ZqapRecords(texts);
}

HostCall Call(Kind kind, const std::string& bytes) { return {kind, false, bytes, {}}; }
HostCall Null(Kind kind) { return {kind, true, "", {}}; }

class JxSrvApiTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }
    void TearDown() override { Release(); }

    void Connect() {
        handle = host.Create();
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(ZQJxSrvApiConnect(handle, "127.0.0.1", server.Port()), 0);
        ASSERT_TRUE(server.WaitConnections(1, kWait));
    }
    void Release() {
        ZQJxSrvApiRelease(handle);
        handle = nullptr;
    }
    // Pushes bytes, then a marker frame, and returns the calls before the marker.
    std::vector<HostCall> CallsFor(const std::string& bytes) {
        std::size_t before = host.Calls().size();
        const std::string marker = "marker";
        host.bodyBytes = marker.size();
        EXPECT_TRUE(server.PushBytes(bytes + ZqapFrameBytes(0x1001, marker)));
        EXPECT_TRUE(WaitUntil(
            [&] {
                auto calls = host.Calls();
                return calls.size() > before && calls.back() == Call(Kind::Command1001, marker);
            },
            kWait));
        auto calls = host.Calls();
        return std::vector<HostCall>(calls.begin() + static_cast<long>(before), calls.end() - 1);
    }

    CZQTestPushServer server;
    HostRecorder host;
    ZQJxSrvHandle* handle = nullptr;
};

struct DispatchCase {
    const char* name;
    std::string frame;
    std::size_t bodyBytes;
    std::vector<HostCall> expected;
};

void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class JxSrvDispatchTest : public JxSrvApiTest, public ::testing::WithParamInterface<DispatchCase> {};

std::vector<DispatchCase> DispatchCases() {
    std::string opaque("opaque\0body\xff", 12);
    std::string two = Records(2, "a"), three = Records(3, "b");
    return {
        {"Command1001WithBody", ZqapFrameBytes(0x1001, opaque), 12, {Call(Kind::Command1001, opaque)}},
        {"Command1001WithoutBody", ZqapFrameBytes(0x1001, ""), 0, {Null(Kind::Command1001)}},
        {"Command1001NegativeLength", ZqapHeaderBytes(0x1001, -7), 0, {Null(Kind::Command1001)}},
        {"Record1002Empty", ZqapFrameBytes(0x1002, ""), 0, {Null(Kind::Record1002)}},
        {"Record1002Two", ZqapFrameBytes(0x1002, two), 0,
         {Call(Kind::Record1002, two.substr(0, 132)), Call(Kind::Record1002, two.substr(132))}},
        {"Record1002ShortRestDropped", ZqapFrameBytes(0x1002, two.substr(0, 200)), 0,
         {Call(Kind::Record1002, two.substr(0, 132))}},
        {"Record1002NegativeLength", ZqapHeaderBytes(0x1002, -1), 0, {}},
        {"Record1003Three", ZqapFrameBytes(0x1003, three), 0,
         {Call(Kind::Record1003, three.substr(0, 132)), Call(Kind::Record1003, three.substr(132, 132)),
          Call(Kind::Record1003, three.substr(264))}},
        {"Record1003Empty", ZqapFrameBytes(0x1003, ""), 0, {Null(Kind::Record1003)}},
        {"HeartbeatFromServer", ZqapFrameBytes(1, ""), 0, {}},
        {"UnknownCommand", ZqapFrameBytes(0x2000, "ignored"), 0, {}},
    };
}

// Each pushed command reaches its table function with its bytes intact, on
// one thread that is not the host's.
TEST_P(JxSrvDispatchTest, PushedFrameReachesItsTableFunction) {
    const DispatchCase& c = GetParam();
    Connect();
    std::size_t before = host.Calls().size();
    host.bodyBytes = c.bodyBytes;
    ASSERT_TRUE(server.PushBytes(c.frame));
    const std::string marker = "marker";
    // The marker's body length is read after the case's calls were made.
    ASSERT_TRUE(WaitUntil([&] { return host.Calls().size() >= before + c.expected.size(); }, kWait));
    host.bodyBytes = marker.size();
    ASSERT_TRUE(server.Push(0x1001, marker));
    ASSERT_TRUE(WaitUntil([&] { return host.Calls().size() >= before + c.expected.size() + 1; }, kWait));
    auto calls = host.Calls();
    std::vector<HostCall> got(calls.begin() + static_cast<long>(before), calls.end() - 1);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(calls.back(), Call(Kind::Command1001, marker));
    for (auto& call : calls) {
        EXPECT_EQ(call.thread, calls.front().thread);
        EXPECT_NE(call.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(HostRecorder::reservedCalls.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, JxSrvDispatchTest, ::testing::ValuesIn(DispatchCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JxSrvApiTest, FrameSplitAtEveryByteBoundaryArrivesWhole) {
    Connect();
    host.bodyBytes = 20;
    std::vector<HostCall> expected;
    std::string frame = ZqapFrameBytes(0x1001, "split body, cut 00  ");
    for (std::size_t cut = 1; cut < frame.size(); ++cut) {
        std::string body = "split body, cut " + std::to_string(100 + cut).substr(1) + "  ";
        frame = ZqapFrameBytes(0x1001, body);
        expected.push_back(Call(Kind::Command1001, body));
        ASSERT_TRUE(server.PushSplitAt(frame, cut, 2));
    }
    ASSERT_TRUE(host.WaitTotal(expected.size(), kWait));
    EXPECT_EQ(host.Calls(), expected);
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST_F(JxSrvApiTest, FramesCoalescedInOneWriteArriveOneByOne) {
    Connect();
    std::string two = Records(2, "c"), one = Records(1, "d");
    std::string all = ZqapFrameBytes(0x1002, two) + ZqapFrameBytes(0x2000, "skip") + ZqapFrameBytes(1, "") +
                      ZqapFrameBytes(0x1003, one) + ZqapFrameBytes(0x1001, "") + ZqapFrameBytes(0x1002, "");
    std::vector<HostCall> expected{Call(Kind::Record1002, two.substr(0, 132)), Call(Kind::Record1002, two.substr(132)),
                                   Call(Kind::Record1003, one), Null(Kind::Command1001), Null(Kind::Record1002)};
    EXPECT_EQ(CallsFor(all), expected);
}

// The largest frame grows the block once; a smaller one after it still fits.
TEST_F(JxSrvApiTest, LargestFrameIsAcceptedAndTheLinkStays) {
    Connect();
    std::string big(4065, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + 1);
    host.bodyBytes = big.size();
    ASSERT_TRUE(server.PushSplit(ZqapFrameBytes(0x1001, big), 1000, 2));
    ASSERT_TRUE(host.WaitCount(Kind::Command1001, 1, kWait));
    EXPECT_EQ(host.Calls().front(), Call(Kind::Command1001, big));
    std::string two = Records(2, "after");
    EXPECT_EQ(CallsFor(ZqapFrameBytes(0x1002, two)),
              (std::vector<HostCall>{Call(Kind::Record1002, two.substr(0, 132)), Call(Kind::Record1002, two.substr(132))}));
    EXPECT_EQ(host.Count(Kind::Disconnect), 0);
    EXPECT_EQ(server.ConnectionCount(), 1);
}

class JxSrvOversizeTest : public JxSrvApiTest, public ::testing::WithParamInterface<std::int32_t> {};

// 4066 is one past the largest body; the others overflow 31 + length in 32 bits.
TEST_P(JxSrvOversizeTest, OversizedHeaderEndsTheLinkAndTheClientReconnects) {
    Connect();
    ASSERT_TRUE(server.AnnounceOversized(GetParam()));
    ASSERT_TRUE(host.WaitCount(Kind::Disconnect, 1, kWait));
    EXPECT_TRUE(server.WaitClosed(0, kWait));
    ASSERT_TRUE(server.WaitConnections(2, kWait));
    host.bodyBytes = 5;
    ASSERT_TRUE(server.Push(0x1001, "again", 1));
    ASSERT_TRUE(host.WaitCount(Kind::Command1001, 1, kWait));
    EXPECT_EQ(host.Calls(), (std::vector<HostCall>{Call(Kind::Disconnect, ""), Call(Kind::Command1001, "again")}));
    EXPECT_EQ(host.Count(Kind::Command1001), 1);  // nothing of the refused frame reached the host
}

INSTANTIATE_TEST_SUITE_P(Lengths, JxSrvOversizeTest,
                         ::testing::Values(4066, 0x7FFFFFE1, 0x7FFFFFFF));

TEST_F(JxSrvApiTest, ServerClosingTheLinkIsReportedOnceAndTheClientReconnects) {
    Connect();
    server.CloseLink();
    ASSERT_TRUE(host.WaitCount(Kind::Disconnect, 1, kWait));
    ASSERT_TRUE(server.WaitConnections(2, kWait));
    host.bodyBytes = 3;
    ASSERT_TRUE(server.Push(0x1001, "new", 1));
    ASSERT_TRUE(host.WaitCount(Kind::Command1001, 1, kWait));
    EXPECT_EQ(host.Count(Kind::Disconnect), 1);
}

TEST_F(JxSrvApiTest, DisconnectLeavesNoLinkUntilTheNextConnect) {
    Connect();
    EXPECT_EQ(ZQJxSrvApiDisconnect(handle), 0);
    ASSERT_TRUE(host.WaitCount(Kind::Disconnect, 1, kWait));
    EXPECT_TRUE(server.WaitClosed(0, kWait));
    // Longer than the pause between connect passes: nothing comes back.
    EXPECT_FALSE(server.WaitConnections(2, 2500));
    EXPECT_EQ(host.Count(Kind::Disconnect), 1);

    ASSERT_EQ(ZQJxSrvApiConnect(handle, "127.0.0.1", server.Port()), 0);
    ASSERT_TRUE(server.WaitConnections(2, kWait));
    host.bodyBytes = 4;
    ASSERT_TRUE(server.Push(0x1001, "back", 1));
    ASSERT_TRUE(host.WaitCount(Kind::Command1001, 1, kWait));
}

// Where the worker is when the host releases: each case must return at once
// (ASan checks that nothing is left behind).
enum class Worker { NeverAsked, PausingAfterARefusal, ConnectingToASilentListener, Connected };

class JxSrvReleaseTest : public JxSrvApiTest, public ::testing::WithParamInterface<Worker> {};

TEST_P(JxSrvReleaseTest, ReleaseReturnsPromptly) {
    CZQSilentListener silent;
    CZQRefusedPort refused;
    handle = host.Create();
    ASSERT_NE(handle, nullptr);
    int port = 0;
    switch (GetParam()) {
        case Worker::NeverAsked:
            break;
        case Worker::PausingAfterARefusal:
            port = refused.Port();
            break;
        case Worker::ConnectingToASilentListener:
            port = silent.Port();
            break;
        case Worker::Connected:
            port = server.Port();
            break;
    }
    if (port) {
        ASSERT_EQ(ZQJxSrvApiConnect(handle, "127.0.0.1", port), 0);
    }
    if (GetParam() == Worker::Connected) {
        ASSERT_TRUE(server.WaitConnections(1, kWait));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // into the pass, the pause or the link
    auto t0 = std::chrono::steady_clock::now();
    Release();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(took, 800);
    // The loss of a link that was up is reported before the release returns.
    EXPECT_EQ(host.Count(Kind::Disconnect), GetParam() == Worker::Connected ? 1 : 0);
    EXPECT_EQ(host.Calls().size(), static_cast<std::size_t>(host.Count(Kind::Disconnect)));
    if (GetParam() == Worker::Connected) {
        EXPECT_TRUE(server.WaitClosed(0, kWait));
    }
}

const char* Name(Worker w) {
    static const char* const names[] = {"NeverAsked", "PausingAfterARefusal", "ConnectingToASilentListener",
                                        "Connected"};
    return names[static_cast<int>(w)];
}
void PrintTo(Worker w, std::ostream* os) { *os << Name(w); }
std::string WorkerName(const ::testing::TestParamInfo<Worker>& info) { return Name(info.param); }

INSTANTIATE_TEST_SUITE_P(Worker, JxSrvReleaseTest,
                         ::testing::Values(Worker::NeverAsked, Worker::PausingAfterARefusal,
                                           Worker::ConnectingToASilentListener, Worker::Connected),
                         WorkerName);

TEST(JxSrvApiArguments, NullArgumentsAreRefused) {
    EXPECT_EQ(ZQJxSrvApiCreateHandle(nullptr), nullptr);
    EXPECT_EQ(ZQJxSrvApiConnect(nullptr, "127.0.0.1", 1), -1);
    EXPECT_EQ(ZQJxSrvApiDisconnect(nullptr), 0);
    ZQJxSrvApiBindUserData(nullptr, &HostRecorder::reservedCalls);
    EXPECT_EQ(ZQJxSrvApiGetUserData(nullptr), nullptr);
    ZQJxSrvApiRelease(nullptr);

    ZQJxSrvHandle* handle = ZQJxSrvApiCreateHandle(&HostRecorder::Table());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ZQJxSrvApiConnect(handle, nullptr, 1), -1);
    EXPECT_EQ(ZQJxSrvApiGetUserData(handle), nullptr);
    int value = 0;
    ZQJxSrvApiBindUserData(handle, &value);
    EXPECT_EQ(ZQJxSrvApiGetUserData(handle), &value);
    ZQJxSrvApiRelease(handle);
}

// The table is copied, and a null entry is skipped.
TEST_F(JxSrvApiTest, TableIsCopiedAndNullEntriesAreSkipped) {
    ZQJxSrvCallbackTable table = HostRecorder::Table();
    table.onCommand1001 = nullptr;
    table.onRecord1002 = nullptr;
    handle = ZQJxSrvApiCreateHandle(&table);
    ASSERT_NE(handle, nullptr);
    ZQJxSrvApiBindUserData(handle, &host);
    table = ZQJxSrvCallbackTable{};
    ASSERT_EQ(ZQJxSrvApiConnect(handle, "127.0.0.1", server.Port()), 0);
    ASSERT_TRUE(server.WaitConnections(1, kWait));
    std::string one = Records(1, "e");
    ASSERT_TRUE(server.PushBytes(ZqapFrameBytes(0x1001, "x") + ZqapFrameBytes(0x1002, one) + ZqapFrameBytes(0x1003, one)));
    ASSERT_TRUE(host.WaitCount(Kind::Record1003, 1, kWait));
    EXPECT_EQ(host.Calls(), (std::vector<HostCall>{Call(Kind::Record1003, one)}));
}

}  // namespace
