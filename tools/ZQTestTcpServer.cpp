/*
 * An accept thread takes clients from the listener and gives each its own Connection and reader
 * thread. A reader appends what arrives to the connection's history under lock, wakes the waiters,
 * then passes the chunk to the data handler. Callers name a connection by index, which stays valid
 * after it closes because entries are never removed. Sends run on the caller's thread, while Close
 * and Stop only shut a socket down and leave the reader to finish.
 */
#include "ZQTestTcpServer.h"

#include <chrono>

#include "ZQPlatformTime.h"

namespace ZQTest {

using namespace ZQPlatform;

namespace {
// Idle loops look at stopping only between polls, so this bounds how long Stop waits for them.
constexpr int kPollMs = 20;
}

CZQTestTcpServer::CZQTestTcpServer() { NetStartup(2, 2); }

CZQTestTcpServer::~CZQTestTcpServer() {
    Stop();
    NetCleanup();
}

bool CZQTestTcpServer::Start() {
    port = 0;
    listener = ListenLoopback(port);
    if (listener == kInvalidSocket) return false;
    acceptor = std::thread([this] { AcceptLoop(); });
    return true;
}

// Must not be called from a handler, since handlers run on the threads joined here. stopping is
// never cleared, so the object serves for one Start only.
void CZQTestTcpServer::Stop() {
    stopping = true;
    // Joining the acceptor first means no connection can be added after the list below is copied.
    if (acceptor.joinable()) acceptor.join();
    CloseSocket(listener);
    listener = kInvalidSocket;
    // Pointers are copied out because a reader takes lock on its way out, so joining it with lock
    // held would deadlock.
    std::vector<Connection*> all;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto& c : connections) all.push_back(c.get());
    }
    for (Connection* c : all) {
        {
            std::lock_guard<std::mutex> guard(c->socketLock);
            if (c->socket != kInvalidSocket) ShutdownSocket(c->socket);
        }
        if (c->reader.joinable()) c->reader.join();
    }
}

void CZQTestTcpServer::AcceptLoop() {
    while (!stopping) {
        int ready = PollSocket(listener, false, kPollMs);
        if (ready <= 0) continue;
        SocketHandle s = Accept(listener);
        if (s == kInvalidSocket) continue;
        // Split frames must leave byte by byte, not wait on delayed acknowledgements.
        SetNoDelay(s);
        int index;
        {
            std::lock_guard<std::mutex> guard(lock);
            connections.emplace_back(new Connection);
            index = static_cast<int>(connections.size()) - 1;
            connections.back()->socket = s;
        }
        // Runs before the reader thread exists, so the connect handler returns before the first
        // data callback for this index. lock is already released, so the handler may call Send.
        if (onConnect) onConnect(index);
        Connection* c = At(index);
        c->reader = std::thread([this, index] { ReadLoop(index); });
        changed.notify_all();
    }
}

void CZQTestTcpServer::ReadLoop(int conn) {
    Connection* c = At(conn);
    char buf[8192];
    while (!stopping) {
        int ready = PollSocket(c->socket, false, kPollMs);
        if (ready < 0) break;
        if (ready == 0) continue;
        int n = RecvSome(c->socket, buf, sizeof buf);
        if (n <= 0) break;
        {
            std::lock_guard<std::mutex> guard(lock);
            // Stored before the handler runs, so Received called from the handler already includes
            // this chunk.
            c->received.append(buf, static_cast<size_t>(n));
        }
        changed.notify_all();
        if (onData) onData(conn, buf, static_cast<size_t>(n));
    }
    {
        std::lock_guard<std::mutex> send(c->sendLock);
        std::lock_guard<std::mutex> socket(c->socketLock);
        CloseSocket(c->socket);
        c->socket = kInvalidSocket;
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        // Cleared after the socket is closed, so WaitClosed returns true only once the close is
        // done.
        c->open = false;
    }
    changed.notify_all();
}

// Takes lock itself, so callers must not hold it; the wait predicates index connections directly
// for that reason. The pointer survives growth of the vector, which holds unique_ptrs.
CZQTestTcpServer::Connection* CZQTestTcpServer::At(int conn) const {
    std::lock_guard<std::mutex> guard(lock);
    if (conn < 0 || conn >= static_cast<int>(connections.size())) return nullptr;
    return connections[static_cast<size_t>(conn)].get();
}

int CZQTestTcpServer::ConnectionCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(connections.size());
}

bool CZQTestTcpServer::WaitConnections(int count, int timeoutMs) const {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                            [&] { return static_cast<int>(connections.size()) >= count; });
}

std::string CZQTestTcpServer::Received(int conn) const {
    Connection* c = At(conn);
    if (!c) return {};
    std::lock_guard<std::mutex> guard(lock);
    return c->received;
}

// An index that has not connected yet is waited for, not refused.
bool CZQTestTcpServer::WaitReceived(int conn, std::size_t bytes, int timeoutMs) const {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        return conn >= 0 && conn < static_cast<int>(connections.size()) &&
               connections[static_cast<size_t>(conn)]->received.size() >= bytes;
    });
}

bool CZQTestTcpServer::IsOpen(int conn) const {
    Connection* c = At(conn);
    if (!c) return false;
    std::lock_guard<std::mutex> guard(lock);
    return c->open;
}

bool CZQTestTcpServer::WaitClosed(int conn, int timeoutMs) const {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        return conn >= 0 && conn < static_cast<int>(connections.size()) &&
               !connections[static_cast<size_t>(conn)]->open;
    });
}

// sendLock is held until the last byte, so sends from two threads do not mix.
bool CZQTestTcpServer::Send(int conn, const void* data, std::size_t len) {
    Connection* c = At(conn);
    if (!c) return false;
    std::lock_guard<std::mutex> guard(c->sendLock);
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
        if (c->socket == kInvalidSocket) return false;
        int n = SendSome(c->socket, p, static_cast<int>(len));
        if (n <= 0) return false;
        p += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

// Ten bytes with chunk 4 leave as 4, 4 and 2. A chunk of 0 would never advance, so it becomes 1.
bool CZQTestTcpServer::SendSplit(int conn, const std::string& bytes, std::size_t chunk, int pauseMs) {
    if (chunk == 0) chunk = 1;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        std::size_t n = bytes.size() - at < chunk ? bytes.size() - at : chunk;
        if (!Send(conn, bytes.data() + at, n)) return false;
        SleepMs(pauseMs);
    }
    return true;
}

// Returns before the reader has closed the socket; use WaitClosed to see it done.
void CZQTestTcpServer::Close(int conn) {
    Connection* c = At(conn);
    if (!c) return;
    std::lock_guard<std::mutex> guard(c->socketLock);
    if (c->socket != kInvalidSocket) ShutdownSocket(c->socket);
}

CZQSilentListener::CZQSilentListener() {
    NetStartup(2, 2);
    listener = ListenSaturated(port, fillers);
}

CZQSilentListener::~CZQSilentListener() {
    for (SocketHandle s : fillers) CloseSocket(s);
    CloseSocket(listener);
    NetCleanup();
}

CZQRefusedPort::CZQRefusedPort() {
    NetStartup(2, 2);
    socket = ReserveLoopbackPort(port);
}

CZQRefusedPort::~CZQRefusedPort() {
    CloseSocket(socket);
    NetCleanup();
}

}  // namespace ZQTest
