/*
 * Implements the socket layer on POSIX calls, with poll as the one way to wait. Sockets are left
 * in blocking mode, and calls that must not block ask for that per call or switch the mode for a
 * while. Waits go through one helper that survives signals without losing its deadline. The owning
 * thread opens, connects, transfers and closes; another thread can end its wait by shutting the
 * socket down or by signalling an eventfd that is polled beside it. Failures come back as false,
 * -1 or the invalid handle.
 */
#include "ZQPlatformSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace ZQPlatform {

namespace {

int Fd(SocketHandle s) { return static_cast<int>(s); }

bool SetNonBlocking(int fd, bool on) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    // Changes the one bit and keeps the descriptor's other status flags.
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0;
}

// Retried after a signal with what is left of the wait, so that signals
// arriving faster than the time-out cannot stretch it without end.
int PollRetry(pollfd* p, int timeoutMs, nfds_t count = 1) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        int r = ::poll(p, count, timeoutMs);
        if (r >= 0 || errno != EINTR) return r;
        // A negative time-out stays as it is, so poll keeps waiting without limit. With 200 ms and
        // a signal after 150, the next poll gets about 50.
        if (timeoutMs > 0) {
            auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
            timeoutMs = left > 0 ? static_cast<int>(left) : 0;
        }
    }
}

// connect() interrupted by a signal keeps connecting in the background; wait for it.
bool FinishInterruptedConnect(int fd) {
    pollfd p{fd, POLLOUT, 0};
    if (PollRetry(&p, -1) <= 0) return false;
    int err = 0;
    socklen_t len = sizeof err;
    // A failed connect makes the socket writable too; only SO_ERROR tells the two outcomes apart.
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
}

// A stream socket bound to 127.0.0.1:port (0 picks one), listening unless
// backlog < 0; port becomes the bound port.
SocketHandle BoundLoopback(int& port, int backlog, bool reuseAddress) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kInvalidSocket;
    int one = 1;
    // Lets a fixed port be bound again while old connections on it are still in TIME_WAIT.
    if (reuseAddress) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || (backlog >= 0 && ::listen(fd, backlog) != 0) ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return kInvalidSocket;
    }
    // Read back through getsockname, so a request for port 0 returns the port the kernel picked.
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

bool NetStartup(int, int) { return true; }
void NetCleanup() {}

SocketHandle ResolvedAddresses::OpenFor(int i) const {
    // at() throws std::out_of_range for an index outside the resolved entries, negative ones
    // included.
    auto* a = static_cast<const addrinfo*>(entries_.at(i));
    int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? kInvalidSocket : fd;
}

bool ResolvedAddresses::Connect(SocketHandle s, int i) const {
    auto* a = static_cast<const addrinfo*>(entries_.at(i));
    if (::connect(Fd(s), a->ai_addr, a->ai_addrlen) == 0) return true;
    return errno == EINTR && FinishInterruptedConnect(Fd(s));
}

std::string ResolveIPv4Text(const char* host) {
    if (!host) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0 || !result) return {};
    char text[INET_ADDRSTRLEN] = {};
    // The AF_INET hint makes this cast valid; only the first address of the list is used.
    auto* in = reinterpret_cast<sockaddr_in*>(result->ai_addr);
    const char* ok = inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    freeaddrinfo(result);
    return ok ? std::string(text) : std::string();
}

SocketHandle OpenTcp4() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? kInvalidSocket : fd;
}

bool ConnectIPv4(SocketHandle s, const char* dottedHost, int port, int timeoutMs) {
    if (!IsPortNumber(port)) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // Dotted text only, as inet_addr takes it: no name is resolved.
    if (!dottedHost || inet_pton(AF_INET, dottedHost, &addr.sin_addr) != 1) return false;
    int fd = Fd(s);
    // In blocking mode connect would wait as long as the kernel likes; non-blocking, it returns at
    // once and the poll below applies timeoutMs.
    if (!SetNonBlocking(fd, true)) return false;
    bool ok = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        ok = true;
    } else if (errno == EINPROGRESS || errno == EINTR) {
        pollfd p{fd, POLLOUT, 0};
        // A time-out gives 0 and leaves ok false. The socket stays open whatever the result, and
        // closing it is up to the caller.
        if (PollRetry(&p, timeoutMs) > 0) {
            int err = 0;
            socklen_t len = sizeof err;
            ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
            // A shut-down candidate can report writable with no pending error.
            if (ok) {
                sockaddr_in peer{};
                socklen_t plen = sizeof peer;
                ok = getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &plen) == 0;
            }
        }
    }
    // Runs after failure as well as success, since the other calls rely on a blocking socket.
    SetNonBlocking(fd, false);
    return ok;
}

void ShutdownSocket(SocketHandle s) {
    // Wakes a thread blocked on the socket but keeps the descriptor number taken, so that thread
    // cannot end up using an unrelated, newly opened descriptor.
    if (s != kInvalidSocket) ::shutdown(Fd(s), SHUT_RDWR);
}

void CloseSocket(SocketHandle s) {
    // Not retried on EINTR: on Linux the descriptor is released anyway.
    if (s != kInvalidSocket) ::close(Fd(s));
}

int SendSome(SocketHandle s, const char* data, int len) {
    ssize_t n;
    do {
        // With MSG_NOSIGNAL a vanished peer gives an EPIPE error instead of a SIGPIPE that would
        // end the process. Fewer than len bytes may be taken, so the caller has to go on from the
        // returned count.
        n = ::send(Fd(s), data, static_cast<size_t>(len), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<int>(n);
}

int RecvSome(SocketHandle s, char* data, int len) {
    ssize_t n;
    do {
        n = ::recv(Fd(s), data, static_cast<size_t>(len), 0);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<int>(n);
}

int PollSocket(SocketHandle s, bool wantWrite, int timeoutMs) {
    // Reading is watched even when wantWrite is set, so the wait can end with only the readable
    // bit.
    pollfd p{Fd(s), static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0};
    int r = PollRetry(&p, timeoutMs);
    if (r < 0) return -1;
    if (r == 0) return 0;
    if (p.revents & POLLNVAL) return -1;
    int mask = 0;
    // poll reports hang-up and error without being asked for them.
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) mask |= kPollReadable;
    if (p.revents & POLLOUT) mask |= kPollWritable;
    return mask;
}

bool WakeEvent::Open() {
    if (IsOpen()) return true;
    // Non-blocking, so that Clear returns when nothing is pending and Signal returns when the
    // counter is full.
    int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) return false;
    handle = fd;
    return true;
}

void WakeEvent::Close() {
    // The exchange hands the descriptor to one caller only, so a later Close, such as the
    // destructor's, finds nothing to close.
    SocketHandle fd = handle.exchange(kInvalidSocket);
    if (fd != kInvalidSocket) ::close(Fd(fd));
}

void WakeEvent::Signal() {
    SocketHandle fd = handle.load();
    if (fd == kInvalidSocket) return;
    // An eventfd takes eight-byte writes and adds the value to its counter: three signals before a
    // Clear make it 3, and one read sets it back to 0.
    const std::uint64_t one = 1;
    // A full counter (EAGAIN) is still a pending signal.
    while (::write(Fd(fd), &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void WakeEvent::Clear() {
    SocketHandle fd = handle.load();
    if (fd == kInvalidSocket) return;
    std::uint64_t count;
    // One read takes the whole count; EAGAIN means nothing was pending.
    while (::read(Fd(fd), &count, sizeof count) < 0 && errno == EINTR) {
    }
}

int WaitSocket(SocketHandle s, bool wantRead, bool wantWrite, const WakeEvent* wake, int timeoutMs) {
    pollfd p[2];
    p[0] = pollfd{Fd(s), static_cast<short>((wantRead ? POLLIN : 0) | (wantWrite ? POLLOUT : 0)), 0};
    nfds_t count = 1;
    SocketHandle w = wake ? wake->Handle() : kInvalidSocket;
    // A null or closed event is left out of the poll, and the wait then depends on the socket and
    // the time-out alone.
    if (w != kInvalidSocket) {
        p[1] = pollfd{Fd(w), POLLIN, 0};
        count = 2;
    }
    int r = PollRetry(p, timeoutMs, count);
    if (r < 0) return -1;
    if (r == 0) return 0;
    if (p[0].revents & POLLNVAL) return -1;
    int mask = 0;
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) mask |= kPollReadable;
    if (p[0].revents & POLLOUT) mask |= kPollWritable;
    // Both sources can be ready in one wait: a readable socket and a signal give 1 | 4 = 5, so
    // callers must test bits, not compare values.
    if (count == 2 && (p[1].revents & POLLIN)) mask |= kPollWoken;
    return mask;
}

int SendGather(SocketHandle s, const SendSlice* slices, int count) {
    iovec io[kMaxSendSlices];
    // Slices past the limit are not sent; the returned byte count shows the caller where to
    // resume.
    if (count > kMaxSendSlices) count = kMaxSendSlices;
    for (int i = 0; i < count; ++i) {
        io[i].iov_base = const_cast<char*>(slices[i].data);
        io[i].iov_len = static_cast<size_t>(slices[i].len);
    }
    msghdr m{};
    m.msg_iov = io;
    m.msg_iovlen = static_cast<size_t>(count);
    ssize_t n;
    do {
        n = ::sendmsg(Fd(s), &m, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // The count may end inside a slice: with slices of 10 and 20 bytes, 15 means the first went
    // whole and 5 bytes of the second. Zero bytes taken also becomes -1.
    return n > 0 ? static_cast<int>(n) : -1;
}

int RecvAvailable(SocketHandle s, char* data, int len) {
    ssize_t n;
    do {
        n = ::recv(Fd(s), data, static_cast<size_t>(len), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // Tells an empty receive buffer from a real error; a result of 0, the peer's close, passes
    // through below.
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? kRecvNothing : -1;
    return static_cast<int>(n);
}

SocketHandle ListenLoopback(int& port) { return BoundLoopback(port, 16, true); }

SocketHandle ReserveLoopbackPort(int& port) {
    port = 0;
    return BoundLoopback(port, -1, false);
}

SocketHandle Accept(SocketHandle listener) {
    int fd;
    do {
        // An accepted socket does not inherit close-on-exec from the listener, so it is asked for
        // here.
        fd = ::accept4(Fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? kInvalidSocket : fd;
}

void SetNoDelay(SocketHandle s) {
    int one = 1;
    setsockopt(Fd(s), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool HasNoDelay(SocketHandle s) {
    int on = 0;
    socklen_t len = sizeof on;
    return getsockopt(Fd(s), IPPROTO_TCP, TCP_NODELAY, &on, &len) == 0 && on != 0;
}

SocketHandle ListenSaturated(int& port, std::vector<SocketHandle>& fillers) {
    port = 0;
    // A backlog of 0 keeps the accept queue as short as possible, so few fillers are needed.
    SocketHandle fd = BoundLoopback(port, 0, false);
    if (fd == kInvalidSocket) return kInvalidSocket;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // Fill the accept queue; once it is full the kernel drops new handshakes.
    for (int i = 0; i < 8; ++i) {
        int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (c < 0) break;
        SetNonBlocking(c, true);
        int r = ::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // Stored before the outcome is known, so the caller gets every opened filler to close, the
        // hanging one included.
        fillers.push_back(c);
        if (r != 0 && errno == EINPROGRESS) {
            pollfd p{c, POLLOUT, 0};
            if (PollRetry(&p, 200) == 0) break;  // this one hangs: the queue is full
        }
    }
    return fd;
}

}  // namespace ZQPlatform
