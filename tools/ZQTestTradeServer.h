// A scripted trading server for tests and the example host. It parses and keeps
// every frame the client sends, byte for byte, answers by script (a responder
// per message id; by default the login answer and a header-only last frame for
// every query, echoing the request id), pushes any frame at any time, and
// misbehaves on demand. It never prints payloads: they hold passwords.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ZQTestPayload.h"
#include "ZQTestTcpServer.h"

namespace ZQTest {

constexpr int kTradeHeaderSize = 43;

struct TradeFrame {
    int conn = 0;
    std::int32_t totalLength = 0;
    std::int32_t msgId = 0;
    std::int32_t requestId = 0;
    char lastFlag = 0;
    std::string account;     // the 16 raw bytes
    std::int32_t errorId = 0;
    std::string errorParam;  // the 10 raw bytes
    std::string payload;
    std::string raw;         // the whole frame as it came
};

// One frame as the server sends it.
std::string TradeFrameBytes(std::int32_t msgId, std::int32_t requestId, char lastFlag, const std::string& payload = "",
                            std::int32_t errorId = 0, const std::string& errorParam = "",
                            const std::string& account = "");

class CZQTestTradeServer {
public:
    // Returns the frames to send back, in order.
    using Responder = std::function<std::vector<std::string>(const TradeFrame& request)>;

    CZQTestTradeServer();
    ~CZQTestTradeServer();

    bool Start();
    void Stop() { tcp.Stop(); }
    int Port() const { return tcp.Port(); }
    std::string Address() const { return "tcp://127.0.0.1:" + std::to_string(Port()); }

    // Script. A responder replaces the default answer of its message id.
    void On(std::int32_t msgId, Responder responder);
    void Forget(std::int32_t msgId);
    // The login answer's trading day and account text; errorId != 0 refuses the login.
    void SetLogin(const std::string& tradingDay, const std::string& accountText, std::int32_t errorId = 0);
    // No answer at all while set.
    void SetSilent(bool silent) { this->silent = silent; }
    // Pause before each answer.
    void SetAnswerDelay(int ms) { answerDelayMs = ms; }
    // The 86-byte login answer that the defaults send.
    std::string LoginAnswerPayload() const;

    // Pushing and misbehaving; conn -1 is the newest connection.
    bool Push(const std::string& frame, int conn = -1);
    bool PushSplit(const std::string& bytes, std::size_t chunk, int pauseMs, int conn = -1);
    void CloseLink(int conn = -1);

    // What the client sent.
    int ConnectionCount() const { return tcp.ConnectionCount(); }
    bool WaitConnections(int count, int timeoutMs) const { return tcp.WaitConnections(count, timeoutMs); }
    bool WaitClosed(int conn, int timeoutMs) const { return tcp.WaitClosed(conn, timeoutMs); }
    std::vector<TradeFrame> Frames(int conn = -2) const;  // -2: every connection
    std::vector<TradeFrame> FramesWithId(std::int32_t msgId) const;
    bool WaitFrames(std::int32_t msgId, std::size_t count, int timeoutMs) const;
    bool WaitAnyFrames(std::size_t count, int timeoutMs) const;
    std::string Received(int conn) const { return tcp.Received(conn); }

private:
    void OnData(int conn, const char* data, std::size_t len);
    void Answer(const TradeFrame& request);
    int Resolve(int conn) const { return conn < 0 ? tcp.Latest() : conn; }

    CZQTestTcpServer tcp;
    mutable std::mutex lock;  // guards everything below
    mutable std::condition_variable changed;
    std::map<int, std::string> pending;  // bytes of an incomplete frame per connection
    std::vector<TradeFrame> frames;
    std::map<std::int32_t, Responder> responders;
    std::string tradingDay = "20261228";
    std::string accountText = "Test Account";
    std::int32_t loginError = 0;
    std::atomic<bool> silent{false};
    std::atomic<int> answerDelayMs{0};
};

}  // namespace ZQTest
