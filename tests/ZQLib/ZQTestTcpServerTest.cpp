// The loopback peer itself: its waits must stay bounded whatever the client does.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "ZQPlatformSocket.h"
#include "ZQPlatformTime.h"
#include "ZQTestTcpServer.h"

namespace {

using namespace ZQPlatform;
using ZQTest::CZQTestTcpServer;

constexpr int kWait = 5000;

// A client that never reads fills the socket buffers, so the server's Send
// blocks; Close and Stop must still get through and end it.
TEST(TestTcpServer, CloseAndStopEndASendBlockedOnAClientThatDoesNotRead) {
    ASSERT_TRUE(NetStartup(2, 2));
    CZQTestTcpServer server;
    ASSERT_TRUE(server.Start());
    SocketHandle client = OpenTcp4();
    ASSERT_NE(client, kInvalidSocket);
    ASSERT_TRUE(ConnectIPv4(client, "127.0.0.1", server.Port(), kWait));
    ASSERT_TRUE(server.WaitConnections(1, kWait));

    const std::string flood(64 * 1024 * 1024, 'x');  // more than any loopback buffers hold
    auto send = std::async(std::launch::async, [&] { return server.Send(0, flood); });
    ASSERT_EQ(send.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "did not block";

    auto close = std::async(std::launch::async, [&] {
        server.Close(0);
        server.Stop();
    });
    bool ended = close.wait_for(std::chrono::milliseconds(kWait)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "Close and Stop waited for the blocked Send";
    // Free the sender either way (a reset fails its send), so the test ends.
    CloseSocket(client);
    close.wait();
    ASSERT_EQ(send.wait_for(std::chrono::milliseconds(kWait)), std::future_status::ready);
    EXPECT_FALSE(send.get());
    NetCleanup();
}

}  // namespace
