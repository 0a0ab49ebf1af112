// A host that releases its handle from inside one of its table functions: the
// process goes on, no table function is called again, and the handle is
// freed once the worker has left the host's function.
#include <gtest/gtest.h>

#include "ZQJxHostRecorder.h"
#include "ZQJxSrvHandle.h"
#include "ZQTestGbk.h"
#include "ZQPlatformTime.h"
#include "ZQTestPushServer.h"

namespace {

using namespace ZQTest;
using Kind = HostCall::Kind;

constexpr int kWait = 5000;

class ReleaseInsideTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }

    CZQTestPushServer server;
    HostRecorder host;
};

TEST_P(ReleaseInsideTest, ReleaseInsideATableFunctionFinishesAfterIt) {
    const Kind kind = GetParam();
    const int before = jxapi::LiveHandleCount();
    std::atomic<int> releases{0};
    host.inside = [&](ZQJxSrvHandle* h, Kind k) {
        if (k == kind && releases++ == 0) ZQJxSrvApiRelease(h);
    };
    ZQJxSrvHandle* handle = host.Create();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(jxapi::LiveHandleCount(), before + 1);
    ASSERT_EQ(ZQJxSrvApiConnect(handle, "127.0.0.1", server.Port()), 0);
    ASSERT_TRUE(server.WaitConnections(1, kWait));

    host.bodyBytes = 5;
    switch (kind) {
        case Kind::Command1001:
            ASSERT_TRUE(server.PushBytes(ZqapFrameBytes(0x1001, "first") + ZqapFrameBytes(0x1001, "later")));
            break;
        case Kind::Record1002:
            ASSERT_TRUE(server.Push(0x1002, ZqapRecords({"one", "two", "three"})));
            break;
        default:
            server.CloseLink();
            break;
    }
    ASSERT_TRUE(WaitUntil([] { return jxapi::LiveHandleCount() == 0; }, kWait));
    EXPECT_EQ(jxapi::LiveHandleCount(), before);
    EXPECT_EQ(releases.load(), 1);
    // The call that released is the last one the host heard.
    auto calls = host.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, kind);
    EXPECT_TRUE(server.WaitClosed(0, kWait));
    EXPECT_EQ(server.ConnectionCount(), 1);
}

std::string FunctionName(const ::testing::TestParamInfo<Kind>& info) {
    static const char* const names[] = {"OnDisconnect", "OnCommand1001", "OnRecord1002", "OnRecord1003"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Functions, ReleaseInsideTest,
                         ::testing::Values(Kind::Command1001, Kind::Record1002, Kind::Disconnect), FunctionName);

// onDisconnect runs while the host's own release waits for the worker; a
// second release from there is ignored.
TEST(ReleaseInside, ReleaseFromTheLossReportDuringReleaseIsIgnored) {
    CZQTestPushServer server;
    ASSERT_TRUE(server.Start());
    HostRecorder host;
    std::atomic<int> inner{0};
    host.inside = [&](ZQJxSrvHandle* h, Kind k) {
        if (k == Kind::Disconnect) {
            ++inner;
            ZQJxSrvApiRelease(h);
        }
    };
    ZQJxSrvHandle* handle = host.Create();
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(ZQJxSrvApiConnect(handle, "127.0.0.1", server.Port()), 0);
    ASSERT_TRUE(server.WaitConnections(1, kWait));
    ZQPlatform::SleepMs(100);
    ZQJxSrvApiRelease(handle);
    EXPECT_EQ(inner.load(), 1);
    EXPECT_EQ(jxapi::LiveHandleCount(), 0);
}

}  // namespace
