// The only place that knows the socket interface of the operating system.
// Threading rule: a socket is closed only by the thread that owns it; any other
// thread that must stop a blocked wait, connect or send calls ShutdownSocket.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace ZQPlatform {

using SocketHandle = std::intptr_t;
constexpr SocketHandle kInvalidSocket = -1;

// Windows Sockets start-up and clean-up; nothing to do on POSIX.
bool NetStartup(int major, int minor);
void NetCleanup();

// The addresses a host text resolves to (names, IPv4 and IPv6 text).
class ResolvedAddresses {
public:
    ResolvedAddresses() = default;
    ~ResolvedAddresses();
    ResolvedAddresses(const ResolvedAddresses&) = delete;
    ResolvedAddresses& operator=(const ResolvedAddresses&) = delete;

    bool Resolve(const char* host, int port);
    int Count() const { return static_cast<int>(entries_.size()); }
    // A blocking stream socket of the family of entry i.
    SocketHandle OpenFor(int i) const;
    // Blocking connect of s to entry i; true on success.
    bool Connect(SocketHandle s, int i) const;

private:
    void* list_ = nullptr;
    std::vector<const void*> entries_;
};

// First IPv4 address of a host as dotted text, or empty.
std::string ResolveIPv4Text(const char* host);

// Outside this range a port would wrap onto another one in the 16-bit field.
constexpr bool IsPortNumber(int port) { return port >= 0 && port <= 65535; }

SocketHandle OpenTcp4();
// Connects s to dotted IPv4 text (never resolved) within timeoutMs. Afterwards the
// socket blocks as usual. Another thread's ShutdownSocket(s) makes it fail at once.
bool ConnectIPv4(SocketHandle s, const char* dottedHost, int port, int timeoutMs);

void ShutdownSocket(SocketHandle s);
void CloseSocket(SocketHandle s);

// Both retry on interruption; a peer reset never raises a signal.
// Results: bytes moved, 0 when the peer closed (receive), -1 on error.
int SendSome(SocketHandle s, const char* data, int len);
int RecvSome(SocketHandle s, char* data, int len);

enum PollResult : unsigned {
    kPollReadable = 1u,  // also set on hang-up or error, so that a read reports it
    kPollWritable = 2u,
    kPollWoken = 4u,     // WaitSocket only: the wake event was signalled
};
// Waits until s is readable, or writable when wantWrite. Returns -1 on failure,
// otherwise a mask of PollResult (0 on time-out).
int PollSocket(SocketHandle s, bool wantWrite, int timeoutMs);

// A wake-up that a waiting thread includes in its WaitSocket, so that another
// thread can end that wait at once. POSIX: an eventfd. Win32: a loopback UDP
// socket connected to itself (shutdown wakes nothing under wine, a datagram in
// the select's read set does). Signals do not count: one Clear takes them all.
class WakeEvent {
public:
    WakeEvent() = default;
    ~WakeEvent() { Close(); }
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    // False when the system refuses (on Win32 also before NetStartup); the
    // waits that include a closed event then only run into their time-out.
    bool Open();
    bool IsOpen() const { return handle.load() != kInvalidSocket; }
    // Only once no thread signals or waits any more.
    void Close();
    // Any thread. Cheap to repeat; never blocks.
    void Signal();
    // The waiter, after a wait that reported kPollWoken: takes every signal.
    void Clear();
    SocketHandle Handle() const { return handle.load(); }

private:
    std::atomic<SocketHandle> handle{kInvalidSocket};
};

// Waits until s is readable (asked for by wantRead; a hang-up or an error is
// reported as readable even unasked), writable (wantWrite), wake (may be null
// or closed) was signalled, or timeoutMs passed. -1 on failure, otherwise a
// mask of PollResult (0 on time-out). A shut-down socket is ready at once.
int WaitSocket(SocketHandle s, bool wantRead, bool wantWrite, const WakeEvent* wake, int timeoutMs);

// Never block, whatever the socket's mode.
// Gathered send of the slices in order, as many bytes as the socket takes now:
// the bytes taken (> 0), or -1 when it takes none (its buffer is full, the
// peer is gone or it was shut down). At most kMaxSendSlices slices are used.
struct SendSlice {
    const char* data;
    int len;
};
constexpr int kMaxSendSlices = 128;
int SendGather(SocketHandle s, const SendSlice* slices, int count);
// Bytes read (> 0), 0 when the peer closed, -1 on error or after a shutdown,
// kRecvNothing when no byte is waiting.
constexpr int kRecvNothing = -2;
int RecvAvailable(SocketHandle s, char* data, int len);

// Listening side, for the loopback test peers.
SocketHandle ListenLoopback(int& port);  // 127.0.0.1, port 0 picks one
SocketHandle Accept(SocketHandle listener);
// A bound socket that does not listen: connects to its port are refused, and
// while it is open no outgoing connect is given that port as its own (one to a
// merely closed port can be, and then connects to itself).
SocketHandle ReserveLoopbackPort(int& port);
// Small writes leave at once instead of waiting for the peer's acknowledgement.
void SetNoDelay(SocketHandle s);
bool HasNoDelay(SocketHandle s);
// A listener that accepts nothing, with a full backlog: connects to it hang (on
// Linux and under wine; a Windows stack refuses them once its backlog is full).
SocketHandle ListenSaturated(int& port, std::vector<SocketHandle>& fillers);

}  // namespace ZQPlatform
