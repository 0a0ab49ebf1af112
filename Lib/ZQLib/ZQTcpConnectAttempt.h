// One try of one address by a sequential or parallel connect pass: resolves the
// host and connects on an asynchronous task that calls nothing back.
//
// Socket ownership: the task owns the socket it is connecting and is the only
// one that closes it while it runs; others stop it with Abort (shutdown). Once
// the task has ended, the pass either adopts the socket or Release closes it.
#pragma once

#include <atomic>
#include <future>
#include <mutex>
#include <string>

#include "ZQPlatformSocket.h"

namespace ZQLib {

class CZQTcpConnectAttempt {
public:
    static constexpr int kHostCapacity = 128;  // 127 characters and a terminator

    // host must be shorter than kHostCapacity (the pass checks it).
    CZQTcpConnectAttempt(const std::string& host, int port);
    ~CZQTcpConnectAttempt() { Release(); }
    CZQTcpConnectAttempt(const CZQTcpConnectAttempt&) = delete;
    CZQTcpConnectAttempt& operator=(const CZQTcpConnectAttempt&) = delete;

    void Start();
    // True when the task finished within ms.
    bool WaitDone(int ms);
    bool Done() const { return done.load(); }
    bool Connected() const { return connected.load(); }
    // Any thread: stop the task between addresses and wake a blocked connect.
    void Abort();
    // After Done() && Connected(): the socket becomes the caller's.
    ZQPlatform::SocketHandle TakeSocket();
    // Abort unless adopted, wait for the task, close what it left open.
    void Release();

    const char* Host() const { return host; }
    int Port() const { return port; }

private:
    void Run();

    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::atomic<bool> connected{false};
    char host[kHostCapacity] = {};
    int port = 0;
    std::mutex socketLock;  // orders the task's close against Abort's shutdown
    ZQPlatform::SocketHandle socketHandle = ZQPlatform::kInvalidSocket;
    bool adopted = false;
    std::future<void> task;
};

}  // namespace ZQLib
