// A loopback TCP server for tests and the example peers: accepts on 127.0.0.1
// with a kernel-chosen port, keeps every byte each connection sent, and lets the
// test send, split, delay and close at will. Each connection has a reader
// thread, the only one that closes its socket; other threads shut it down.
// Every wait is bounded.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ZQPlatformSocket.h"

namespace ZQTest {

class CZQTestTcpServer {
public:
    // Called on the connection's reader thread with each chunk that arrived.
    using DataHandler = std::function<void(int conn, const char* data, std::size_t len)>;
    using ConnectHandler = std::function<void(int conn)>;

    CZQTestTcpServer();
    virtual ~CZQTestTcpServer();
    CZQTestTcpServer(const CZQTestTcpServer&) = delete;
    CZQTestTcpServer& operator=(const CZQTestTcpServer&) = delete;

    // Handlers are set before Start.
    void SetDataHandler(DataHandler handler) { onData = std::move(handler); }
    void SetConnectHandler(ConnectHandler handler) { onConnect = std::move(handler); }

    bool Start();
    void Stop();
    int Port() const { return port; }

    int ConnectionCount() const;
    // Index of the newest connection, -1 before the first.
    int Latest() const { return ConnectionCount() - 1; }
    bool WaitConnections(int count, int timeoutMs) const;

    std::string Received(int conn) const;
    bool WaitReceived(int conn, std::size_t bytes, int timeoutMs) const;
    bool IsOpen(int conn) const;
    // True once the client closed (or the server closed) the connection.
    bool WaitClosed(int conn, int timeoutMs) const;

    // Sends every byte; false when the connection is gone.
    bool Send(int conn, const void* data, std::size_t len);
    bool Send(int conn, const std::string& bytes) { return Send(conn, bytes.data(), bytes.size()); }
    // Sends in pieces of chunk bytes with pauseMs between them.
    bool SendSplit(int conn, const std::string& bytes, std::size_t chunk, int pauseMs);
    void Close(int conn);

private:
    struct Connection {
        ZQPlatform::SocketHandle socket = ZQPlatform::kInvalidSocket;
        // The reader closes holding both: sendLock waits out a send, and
        // socketLock keeps a shutdown (which ends a blocked send) off a closed socket.
        std::mutex sendLock;
        std::mutex socketLock;
        bool open = true;
        std::string received;
        std::thread reader;
    };

    void AcceptLoop();
    void ReadLoop(int conn);
    Connection* At(int conn) const;

    DataHandler onData;
    ConnectHandler onConnect;
    std::atomic<bool> stopping{false};
    ZQPlatform::SocketHandle listener = ZQPlatform::kInvalidSocket;
    int port = 0;
    std::thread acceptor;

    mutable std::mutex lock;  // guards connections and each one's received/open
    mutable std::condition_variable changed;
    std::vector<std::unique_ptr<Connection>> connections;
};

// A loopback address whose accept queue is full: connects to it do not finish.
class CZQSilentListener {
public:
    CZQSilentListener();
    ~CZQSilentListener();
    int Port() const { return port; }

private:
    ZQPlatform::SocketHandle listener = ZQPlatform::kInvalidSocket;
    std::vector<ZQPlatform::SocketHandle> fillers;
    int port = 0;
};

// A loopback port that refuses connects. Unlike a port that was merely closed,
// it cannot become a connect's own port, so a connect to it never meets itself.
class CZQRefusedPort {
public:
    CZQRefusedPort();
    ~CZQRefusedPort();
    CZQRefusedPort(const CZQRefusedPort&) = delete;
    CZQRefusedPort& operator=(const CZQRefusedPort&) = delete;
    int Port() const { return port; }

private:
    ZQPlatform::SocketHandle socket = ZQPlatform::kInvalidSocket;
    int port = 0;
};

}  // namespace ZQTest
