// A push server for tests and the example host. It parses and keeps every
// ZQAP frame the client sends, answers each heartbeat with one of its own
// unless silent, pushes frames of any command and body on demand, and
// misbehaves on demand: splits frames, coalesces them, announces an oversized
// body, closes the link.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ZQTestTcpServer.h"

namespace ZQTest {

constexpr int kZqapHeaderSize = 31;
constexpr int kZqapRecordSize = 132;
constexpr std::int32_t kZqapHeartbeat = 1;

struct ZqapFrame {
    int conn = 0;
    std::string magic;
    std::uint16_t reserved1 = 0;
    std::uint8_t reserved2 = 0;
    std::int32_t command = 0;
    std::int32_t connId = 0;
    std::int32_t reserved3 = 0;
    std::int32_t bodyLength = 0;
    std::int64_t sendTime = 0;
    std::string body;
    std::string raw;  // the whole frame as it came
};

// A header as the server sends it, announcing bodyLength body bytes.
std::string ZqapHeaderBytes(std::int32_t command, std::int32_t bodyLength, std::int64_t sendTime = 0);
// A whole frame: the header announcing body.size(), then the body.
std::string ZqapFrameBytes(std::int32_t command, const std::string& body, std::int64_t sendTime = 0);
// 132-byte records, each starting with its text, zero-padded.
std::string ZqapRecords(const std::vector<std::string>& texts);

class CZQTestPushServer {
public:
    CZQTestPushServer();
    ~CZQTestPushServer();
    CZQTestPushServer(const CZQTestPushServer&) = delete;
    CZQTestPushServer& operator=(const CZQTestPushServer&) = delete;

    bool Start();
    void Stop() { tcp.Stop(); }
    int Port() const { return tcp.Port(); }

    // While silent, heartbeats get no answer and nothing is sent unasked.
    void SetSilent(bool on) { silent = on; }

    // Pushing and misbehaving; conn -1 is the newest connection.
    bool Push(std::int32_t command, const std::string& body, int conn = -1);
    // Raw bytes in one write, e.g. several frames coalesced.
    bool PushBytes(const std::string& bytes, int conn = -1);
    // In two writes, the first of cut bytes, with a pause between.
    bool PushSplitAt(const std::string& bytes, std::size_t cut, int pauseMs, int conn = -1);
    // In writes of chunk bytes with a pause between.
    bool PushSplit(const std::string& bytes, std::size_t chunk, int pauseMs, int conn = -1);
    // A 0x1001 header that announces bodyLength body bytes, then the first
    // bytesSent of them.
    bool AnnounceOversized(std::int32_t bodyLength, std::size_t bytesSent = 64, int conn = -1);
    void CloseLink(int conn = -1);

    // What the client did.
    int ConnectionCount() const { return tcp.ConnectionCount(); }
    int Latest() const { return tcp.Latest(); }
    bool WaitConnections(int count, int timeoutMs) const { return tcp.WaitConnections(count, timeoutMs); }
    bool IsOpen(int conn) const { return tcp.IsOpen(conn); }
    bool WaitClosed(int conn, int timeoutMs) const { return tcp.WaitClosed(conn, timeoutMs); }
    std::string Received(int conn) const { return tcp.Received(conn); }
    std::vector<ZqapFrame> Frames(int conn = -2) const;  // -2: every connection
    int HeartbeatCount(int conn = -2) const;
    bool WaitHeartbeats(int count, int timeoutMs, int conn = -2) const;

private:
    void OnData(int conn, const char* data, std::size_t len);
    int Resolve(int conn) const { return conn < 0 ? tcp.Latest() : conn; }

    CZQTestTcpServer tcp;
    mutable std::mutex lock;  // guards everything below
    mutable std::condition_variable changed;
    std::map<int, std::string> pending;  // bytes of an incomplete frame per connection
    std::vector<ZqapFrame> frames;
    std::atomic<bool> silent{false};
};

}  // namespace ZQTest
