// Windows Sockets 2 side of the socket layer.
//
// Winsock's shutdown is not sure to wake a select, recv or connect that another
// thread is blocked in (wine's wakes none of them, and it refuses a socket that is
// still connecting), so the blocking behaviour promised by the header is built here: every socket is kept
// non-blocking, each call that would block waits in short select slices, and
// ShutdownSocket marks the socket so that the next slice ends the wait. The mark
// lives until the owner closes the socket; a marked socket only reports failure.
// A thread that must be woken sooner than a slice includes a WakeEvent in its
// WaitSocket; the calls that never wait (SendGather, RecvAvailable) need none.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_set>

#include "ZQPlatformSocket.h"
#include "ZQPlatformWindows.h"

namespace ZQPlatform {

namespace {

// Longest time a wait goes without looking for a shutdown mark.
constexpr int kWakeSliceMs = 10;

SOCKET Sock(SocketHandle s) { return static_cast<SOCKET>(s); }
SocketHandle Handle(SOCKET s) { return s == INVALID_SOCKET ? kInvalidSocket : static_cast<SocketHandle>(s); }

std::mutex& MarkLock() {
    static std::mutex lock;
    return lock;
}
std::unordered_set<SocketHandle>& Marks() {
    static std::unordered_set<SocketHandle> marks;
    return marks;
}

bool IsShutDown(SocketHandle s) {
    std::lock_guard<std::mutex> lock(MarkLock());
    return Marks().count(s) != 0;
}

bool SetNonBlocking(SOCKET s) {
    u_long on = 1;
    return ioctlsocket(s, FIONBIO, &on) == 0;
}

// A new socket in the layer's own (non-blocking) mode, or invalid.
SocketHandle Adopt(SOCKET s) {
    if (s == INVALID_SOCKET) return kInvalidSocket;
    if (!SetNonBlocking(s)) {
        closesocket(s);
        return kInvalidSocket;
    }
    return Handle(s);
}

bool WouldBlock() {
    int e = WSAGetLastError();
    return e == WSAEWOULDBLOCK || e == WSAEINPROGRESS || e == WSAEINTR;
}

enum Wait { kWaitRead = 1, kWaitWrite = 2, kWaitError = 4 };

// One select of at most ms. kWaitError reports the exception set, where a failed
// non-blocking connect shows. -1 on failure.
int SelectOnce(SOCKET s, int what, int ms) {
    fd_set rd, wr, ex;
    FD_ZERO(&rd);
    FD_ZERO(&wr);
    FD_ZERO(&ex);
    if (what & kWaitRead) FD_SET(s, &rd);
    if (what & kWaitWrite) FD_SET(s, &wr);
    FD_SET(s, &ex);
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    // The first argument is ignored by Winsock; fd_set holds a count, not a bitmap.
    int r = ::select(0, &rd, &wr, &ex, &tv);
    if (r < 0) return -1;
    int mask = 0;
    if (FD_ISSET(s, &rd)) mask |= kWaitRead;
    if (FD_ISSET(s, &wr)) mask |= kWaitWrite;
    if (FD_ISSET(s, &ex)) mask |= kWaitError;
    return mask;
}

// Waits in slices until s is ready for what, fails, is shut down or timeoutMs
// (negative: no limit) passed. Returns the select mask, 0 on time-out, -1 on
// failure or shutdown.
int SlicedWait(SocketHandle s, int what, int timeoutMs) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (IsShutDown(s)) return -1;
        int slice = kWakeSliceMs;
        if (timeoutMs >= 0) {
            auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
            slice = static_cast<int>(std::max<long long>(0, std::min<long long>(left, kWakeSliceMs)));
        }
        int r = SelectOnce(Sock(s), what, slice);
        if (r != 0) return IsShutDown(s) ? -1 : r;
        if (timeoutMs >= 0 && steady_clock::now() >= deadline) return 0;
    }
}

// Finishes a connect started on a non-blocking socket.
bool ConnectNow(SocketHandle s, const sockaddr* addr, int len, int timeoutMs) {
    if (IsShutDown(s)) return false;
    if (::connect(Sock(s), addr, len) == 0) return true;
    if (!WouldBlock()) return false;
    int r = SlicedWait(s, kWaitWrite, timeoutMs);
    if (r <= 0 || !(r & kWaitWrite) || (r & kWaitError)) return false;
    int err = 0;
    int elen = sizeof err;
    return getsockopt(Sock(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &elen) == 0 && err == 0;
}

// Listening unless backlog < 0.
SocketHandle BoundLoopback(int& port, int backlog) {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return kInvalidSocket;
    // Exclusive: no other socket may take over a port that a test relies on.
    BOOL one = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<u_short>(port));
    int len = sizeof addr;
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), len) != 0 || (backlog >= 0 && ::listen(s, backlog) != 0) ||
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        closesocket(s);
        return kInvalidSocket;
    }
    port = ntohs(addr.sin_port);
    return Adopt(s);
}

}  // namespace

bool NetStartup(int major, int minor) {
    WSADATA data;
    return WSAStartup(MAKEWORD(major, minor), &data) == 0;
}

void NetCleanup() { WSACleanup(); }

SocketHandle ResolvedAddresses::OpenFor(int i) const {
    auto* a = static_cast<const addrinfo*>(entries_.at(i));
    return Adopt(::socket(a->ai_family, SOCK_STREAM, IPPROTO_TCP));
}

bool ResolvedAddresses::Connect(SocketHandle s, int i) const {
    auto* a = static_cast<const addrinfo*>(entries_.at(i));
    // No limit of our own, as with a blocking connect: the stack gives up in time.
    return ConnectNow(s, a->ai_addr, static_cast<int>(a->ai_addrlen), -1);
}

std::string ResolveIPv4Text(const char* host) {
    if (!host) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0 || !result) return {};
    const char* text = inet_ntoa(reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr);
    std::string out = text ? text : "";
    freeaddrinfo(result);
    return out;
}

SocketHandle OpenTcp4() { return Adopt(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)); }

bool ConnectIPv4(SocketHandle s, const char* dottedHost, int port, int timeoutMs) {
    if (!dottedHost || !IsPortNumber(port)) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(port));
    // Dotted text only: no name is resolved. 255.255.255.255 is no server either.
    addr.sin_addr.s_addr = inet_addr(dottedHost);
    if (addr.sin_addr.s_addr == INADDR_NONE) return false;
    return ConnectNow(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr, timeoutMs);
}

void ShutdownSocket(SocketHandle s) {
    if (s == kInvalidSocket) return;
    std::lock_guard<std::mutex> lock(MarkLock());
    Marks().insert(s);
    // Tells the peer; refused (and harmless) while s is still connecting.
    ::shutdown(Sock(s), SD_BOTH);
}

void CloseSocket(SocketHandle s) {
    if (s == kInvalidSocket) return;
    std::lock_guard<std::mutex> lock(MarkLock());
    // Under the lock: the handle may be reused as soon as it is closed.
    Marks().erase(s);
    closesocket(Sock(s));
}

int SendSome(SocketHandle s, const char* data, int len) {
    for (;;) {
        int n = ::send(Sock(s), data, len, 0);
        if (n >= 0) return n;
        if (!WouldBlock() || SlicedWait(s, kWaitWrite, -1) < 0) return -1;
    }
}

int RecvSome(SocketHandle s, char* data, int len) {
    for (;;) {
        if (IsShutDown(s)) return -1;
        int n = ::recv(Sock(s), data, len, 0);
        if (n >= 0) return n;
        if (!WouldBlock() || SlicedWait(s, kWaitRead, -1) < 0) return -1;
    }
}

int PollSocket(SocketHandle s, bool wantWrite, int timeoutMs) {
    // A shut-down socket is ready at once, as on POSIX, so that the next read
    // reports the end.
    int r = SlicedWait(s, wantWrite ? kWaitRead | kWaitWrite : +kWaitRead, timeoutMs);
    if (r < 0) {
        if (!IsShutDown(s)) return -1;
        return wantWrite ? kPollReadable | kPollWritable : +kPollReadable;
    }
    int mask = 0;
    if (r & (kWaitRead | kWaitError)) mask |= kPollReadable;
    if (r & kWaitWrite) mask |= kPollWritable;
    return mask;
}

bool WakeEvent::Open() {
    if (IsOpen()) return true;
    // A datagram socket connected to its own loopback address: a signal is a
    // datagram to itself, which the waiter's select sees in its read set.
    SOCKET u = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (u == INVALID_SOCKET) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int len = sizeof addr;
    if (::bind(u, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        getsockname(u, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::connect(u, reinterpret_cast<sockaddr*>(&addr), len) != 0 || !SetNonBlocking(u)) {
        closesocket(u);
        return false;
    }
    handle = ZQPlatform::Handle(u);
    return true;
}

void WakeEvent::Close() {
    SocketHandle u = handle.exchange(kInvalidSocket);
    if (u != kInvalidSocket) closesocket(Sock(u));
}

void WakeEvent::Signal() {
    SocketHandle u = handle.load();
    // A full socket buffer (would block) still holds signals enough.
    if (u != kInvalidSocket) ::send(Sock(u), "w", 1, 0);
}

void WakeEvent::Clear() {
    SocketHandle u = handle.load();
    if (u == kInvalidSocket) return;
    char drain[64];
    // One datagram per signal; bounded, so that a flood of signals cannot hold the waiter.
    for (int i = 0; i < 1024 && ::recv(Sock(u), drain, sizeof drain, 0) > 0; ++i) {
    }
}

int WaitSocket(SocketHandle s, bool wantRead, bool wantWrite, const WakeEvent* wake, int timeoutMs) {
    using namespace std::chrono;
    const SocketHandle w = wake ? wake->Handle() : kInvalidSocket;
    const int shutMask = kPollReadable | (wantWrite ? +kPollWritable : 0);
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        // A shut-down socket is ready at once, as on POSIX, so that the next
        // read reports the end.
        if (IsShutDown(s)) return shutMask;
        int slice = kWakeSliceMs;
        if (timeoutMs >= 0) {
            auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
            slice = static_cast<int>(std::max<long long>(0, std::min<long long>(left, kWakeSliceMs)));
        }
        fd_set rd, wr, ex;
        FD_ZERO(&rd);
        FD_ZERO(&wr);
        FD_ZERO(&ex);
        if (wantRead) FD_SET(Sock(s), &rd);
        if (w != kInvalidSocket) FD_SET(Sock(w), &rd);
        if (wantWrite) FD_SET(Sock(s), &wr);
        FD_SET(Sock(s), &ex);
        timeval tv{slice / 1000, (slice % 1000) * 1000};
        int r = ::select(0, &rd, &wr, &ex, &tv);
        if (r < 0) return IsShutDown(s) ? shutMask : -1;
        int mask = 0;
        if (FD_ISSET(Sock(s), &rd) || FD_ISSET(Sock(s), &ex)) mask |= kPollReadable;
        if (FD_ISSET(Sock(s), &wr)) mask |= kPollWritable;
        if (w != kInvalidSocket && FD_ISSET(Sock(w), &rd)) mask |= kPollWoken;
        if (mask != 0) return IsShutDown(s) ? (shutMask | (mask & kPollWoken)) : mask;
        if (timeoutMs >= 0 && steady_clock::now() >= deadline) return 0;
    }
}

int SendGather(SocketHandle s, const SendSlice* slices, int count) {
    if (IsShutDown(s)) return -1;
    WSABUF bufs[kMaxSendSlices];
    if (count > kMaxSendSlices) count = kMaxSendSlices;
    for (int i = 0; i < count; ++i) {
        bufs[i].len = static_cast<ULONG>(slices[i].len);
        bufs[i].buf = const_cast<char*>(slices[i].data);
    }
    DWORD sent = 0;
    // The socket is non-blocking: a full buffer fails with would-block.
    if (WSASend(Sock(s), bufs, static_cast<DWORD>(count), &sent, 0, nullptr, nullptr) == SOCKET_ERROR) return -1;
    return sent > 0 ? static_cast<int>(sent) : -1;
}

int RecvAvailable(SocketHandle s, char* data, int len) {
    if (IsShutDown(s)) return -1;
    int n = ::recv(Sock(s), data, len, 0);
    if (n >= 0) return n;
    return WouldBlock() ? kRecvNothing : -1;
}

SocketHandle ListenLoopback(int& port) { return BoundLoopback(port, 16); }

SocketHandle ReserveLoopbackPort(int& port) {
    port = 0;
    return BoundLoopback(port, -1);
}

SocketHandle Accept(SocketHandle listener) {
    for (;;) {
        SOCKET s = ::accept(Sock(listener), nullptr, nullptr);
        if (s != INVALID_SOCKET) return Adopt(s);
        if (!WouldBlock() && WSAGetLastError() != WSAECONNRESET) return kInvalidSocket;
        if (SlicedWait(listener, kWaitRead, -1) < 0) return kInvalidSocket;
    }
}

void SetNoDelay(SocketHandle s) {
    BOOL one = TRUE;
    setsockopt(Sock(s), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
}

bool HasNoDelay(SocketHandle s) {
    DWORD on = 0;
    int len = sizeof on;
    return getsockopt(Sock(s), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&on), &len) == 0 && on != 0;
}

SocketHandle ListenSaturated(int& port, std::vector<SocketHandle>& fillers) {
    port = 0;
    SocketHandle listener = BoundLoopback(port, 0);
    if (listener == kInvalidSocket) return kInvalidSocket;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<u_short>(port));
    // Fill the accept queue; once it is full new handshakes are dropped. That is
    // the Linux stack's way, which wine runs on; a Windows stack refuses them
    // instead, and then connects here fail at once rather than hang.
    for (int i = 0; i < 8; ++i) {
        SocketHandle c = OpenTcp4();
        if (c == kInvalidSocket) break;
        fillers.push_back(c);
        if (::connect(Sock(c), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 || !WouldBlock()) continue;
        if (SlicedWait(c, kWaitWrite, 200) == 0) break;  // this one hangs: the queue is full
    }
    return listener;
}

}  // namespace ZQPlatform
