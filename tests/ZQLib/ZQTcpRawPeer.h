// A loopback peer that the test drives itself: it accepts one connection and
// reads only when told to, so that the client's socket buffers can be filled.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ZQPlatformSocket.h"
#include "ZQPlatformTime.h"

namespace ZQTest {

class RawPeer {
public:
    RawPeer() {
        ZQPlatform::NetStartup(2, 2);
        listener = ZQPlatform::ListenLoopback(port);
    }
    ~RawPeer() {
        ZQPlatform::CloseSocket(conn);
        ZQPlatform::CloseSocket(listener);
        ZQPlatform::NetCleanup();
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    int Port() const { return port; }
    bool Accept(int timeoutMs) {
        if (ZQPlatform::PollSocket(listener, false, timeoutMs) <= 0) return false;
        conn = ZQPlatform::Accept(listener);
        return conn != ZQPlatform::kInvalidSocket;
    }
    // Until bytes have come, the client closed or timeoutMs passed.
    std::string Read(std::size_t bytes, int timeoutMs) {
        std::string out;
        std::vector<char> buf(64 * 1024);
        const std::int64_t deadline = ZQPlatform::Clock().SteadyMillis() + timeoutMs;
        while (out.size() < bytes) {
            std::int64_t left = deadline - ZQPlatform::Clock().SteadyMillis();
            if (left <= 0 || ZQPlatform::PollSocket(conn, false, static_cast<int>(left)) <= 0) break;
            int want = static_cast<int>(std::min(buf.size(), bytes - out.size()));
            int n = ZQPlatform::RecvSome(conn, buf.data(), want);
            if (n <= 0) {
                closed = true;
                break;
            }
            out.append(buf.data(), static_cast<std::size_t>(n));
        }
        return out;
    }
    // Everything until the client closes (or timeoutMs passed).
    std::string ReadUntilClosed(int timeoutMs) {
        std::string out = Read(static_cast<std::size_t>(-1) / 2, timeoutMs);
        return out;
    }
    bool Send(const std::string& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            int n = ZQPlatform::SendSome(conn, bytes.data() + at, static_cast<int>(bytes.size() - at));
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }
    bool closed = false;

private:
    ZQPlatform::SocketHandle listener = ZQPlatform::kInvalidSocket;
    ZQPlatform::SocketHandle conn = ZQPlatform::kInvalidSocket;
    int port = 0;
};

}  // namespace ZQTest
