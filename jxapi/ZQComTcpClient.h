// CZQComTcpClient keeps the push-server link: it posts one frame buffer per
// link, hands every whole frame upwards and re-posts the buffer, and runs the
// silence rule on the transport's idle check.
//
// Threads: the host's threads construct and destroy it and call Connect and
// Stop. The transport's worker makes every IZQTcpUserCallback call, and so
// every IZQComUserCallback call; lastRecvTime is the worker's own.
//
// Silence rule: with the idle check after idleSeconds without a received byte,
// a heartbeat goes out while at most silenceSeconds have passed since the last
// connect report or whole frame; past that the link is dropped and rebuilt.
#pragma once

#include <atomic>
#include <cstdint>

#include "IZQComUserCallback.h"
#include "ZQTcpClient.h"

namespace jxapi {

class CZQComTcpClient : public ZQLib::IZQTcpUserCallback {
public:
    static constexpr int kIdleSeconds = 15;
    static constexpr int kSilenceSeconds = 30;
    static constexpr int kReconnectPauseMs = 1000;

    // The worker starts here and stays idle until Connect.
    explicit CZQComTcpClient(IZQComUserCallback* comCallback);
    // Joins the worker, so it must not run on it. A link still up reports its
    // loss first.
    ~CZQComTcpClient() override;
    CZQComTcpClient(const CZQComTcpClient&) = delete;
    CZQComTcpClient& operator=(const CZQComTcpClient&) = delete;

    // Adds one address and starts connecting.
    void Connect(const char* host, int port);
    // Forgets the addresses and drops the link; nothing reconnects.
    void Stop();
    bool IsWorkerThread() const { return tcpClient.impl->IsWorkerThread(); }
    bool IsConnected() const { return tcpClient.impl->IsConnected(); }

    void OnConnect(int connId, int result, const char* host, int port) override;
    void OnReceive(int connId, int status, ZQLib::CZQTcpDataTransferObject* buffer) override;
    void OnSend(int connId, int status, ZQLib::CZQTcpDataTransferObject* buffer) override;
    void OnDisconnect(int connId, int code) override;
    void OnIdle(int connId) override;
    virtual void SendHeartbeat();

    // The rule's seconds, read by Connect and by the idle check; tests shorten them.
    std::atomic<int> idleSeconds{kIdleSeconds};
    std::atomic<int> silenceSeconds{kSilenceSeconds};

private:
    // Closes the link and lets the next pass rebuild it to the same addresses.
    void DropLink();

    IZQComUserCallback* comCallback;
    std::int64_t lastRecvTime = 0;
    ZQLib::CZQTcpClient tcpClient;  // last: its worker uses the members above
};

}  // namespace jxapi
