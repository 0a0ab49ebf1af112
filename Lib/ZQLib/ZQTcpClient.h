// CZQTcpClient keeps one TCP connection to the first reachable address of a list.
//
// Threads: the owner's threads construct and destroy the client, add servers,
// post buffers, call Disconnect and write the settings. One worker thread,
// started by the constructor, connects, sends, receives, runs the idle check and
// makes every IZQTcpUserCallback call. Sequential and parallel connect passes run
// each address's attempt on a short-lived asynchronous task.
//
// Buffers belong to the user: each posted buffer comes back exactly once,
// through OnReceive or OnSend with status 0 or -1, also when the client is
// destroyed with buffers still queued (then on the destroying thread).
//
// Only the worker closes the connection's socket; Disconnect and the destructor
// shut it down and wake the worker, and the worker runs its error path.
//
// Latency and system calls:
// - The worker's wait for its socket includes a wake-up (CZQTcpWake) that
//   every push on its queues, Disconnect and the destructor signal, so nothing
//   posted waits for the wait's 10 ms time-out; setting connectRequest or
//   autoReconnect ends the connect step's idle pause the same way.
// - Direct send: a buffer posted from a user's thread while no unsent byte is
//   on the link's send side (nothing queued, at hand or being written) and
//   pacing is off is written by the posting thread itself, at once and without
//   blocking. The worker reports it through OnSend in its next pass (within one
//   wait; at once when many are waiting), or is woken to send its rest before
//   anything posted later. Wire order, OnSend order and thread, and the
//   exactly-once hand-back are those of a queued buffer; a loss reports whole
//   direct writes as sent, before the receive buffers come back.
// - Without pacing one pass writes as many queued buffers as the socket takes
//   in one gathered write and hands each back in order.
// - Receiving reads what the socket holds into a read-ahead block that the
//   client owns and fills the posted buffers from it, one frame per buffer as
//   before; each link starts with it empty.
// - The client's sockets have TCP_NODELAY: a small frame never waits for the
//   peer's delayed acknowledgement of the one before.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "IZQTcpUserCallback.h"
#include "ZQLockedQueue.h"
#include "ZQPlatformSocket.h"
#include "ZQTcpDataTransferObject.h"
#include "ZQTcpWake.h"

namespace ZQLib {

enum ZQTcpConnectMode : int {
    ConnectModeInTurn = 0,
    ConnectModeAll = 1,  // also any value other than 0 and 2
    ConnectModeNonBlocking = 2,
};

enum ZQTcpActivityMode : int {
    ActivityRecv = 0,
    ActivitySend = 1,
    ActivityBoth = 2,
    ActivityNone = 3,  // also any value other than 0, 1 and 2: OnIdle is a timer
};

class CZQTcpConnectAttempt;
class CZQTcpClientImpl;

// autoReconnect and connectRequest: an atomic flag whose setting ends the
// worker's idle pause, so that a connect asked for while the worker idles
// starts at once instead of after the pause (500 ms, 100 ms non-blocking).
class CZQConnectFlag {
public:
    explicit CZQConnectFlag(CZQTcpClientImpl& owner) : owner(owner) {}
    CZQConnectFlag(const CZQConnectFlag&) = delete;
    CZQConnectFlag& operator=(bool on);
    operator bool() const { return value.load(); }
    bool load() const { return value.load(); }

private:
    std::atomic<bool> value{false};
    CZQTcpClientImpl& owner;
};

class CZQTcpClientImpl {
public:
    explicit CZQTcpClientImpl(IZQTcpUserCallback* callback);
    ~CZQTcpClientImpl();
    CZQTcpClientImpl(const CZQTcpClientImpl&) = delete;
    CZQTcpClientImpl& operator=(const CZQTcpClientImpl&) = delete;

    void AddServer(const char* host, int port);
    void ClearServers();
    // Stops connecting and drops the link; the worker hands the buffers back and
    // reports OnDisconnect on its own thread. Also allowed inside a callback.
    void Disconnect();

    // PostSend of CZQTcpClient: a direct write when the send side is empty,
    // otherwise a push on sendQueue.
    void PostSend(CZQTcpDataTransferObject* buffer);

    bool IsConnected() const { return socketHandle.load() != ZQPlatform::kInvalidSocket; }
    bool IsWorkerThread() const { return std::this_thread::get_id() == worker.get_id(); }

    // Settings: written by the user at any time; connectRequest (or
    // autoReconnect) written last is what starts connecting.
    std::atomic<int> connectMode{ConnectModeInTurn};
    std::atomic<int> reconnectPause{1000};   // ms, after each non-blocking pass
    std::atomic<bool> running{true};
    CZQConnectFlag autoReconnect{*this};
    CZQConnectFlag connectRequest{*this};  // one-shot, cleared when a pass starts
    std::atomic<std::int64_t> idleInterval{-1};  // seconds; > 0 enables OnIdle
    std::atomic<int> sendPacing{-1};          // ms between completed sends; <= 0 off
    std::atomic<int> activityMode{ActivityRecv};
    // Test seams, not written by the users: the longest wait of a connected pass
    // (10 ms, the idle check's resolution) and the connect step's idle pause
    // (<= 0: the pass's own), which tests lengthen to show that posting and
    // asking for a connect never wait for them; and whether posting threads may
    // send directly.
    std::atomic<int> waitTimeoutMs{10};
    std::atomic<int> idlePauseMs{0};
    std::atomic<bool> directSend{true};

    static constexpr int kReadAheadSize = 64 * 1024;
    // Whole direct writes that may wait for the worker's next pass to be reported.
    static constexpr int kMaxDirect = 32;

private:
    CZQTcpWake wake;  // before the queues, which notify it

public:
    CZQLockedQueue sendQueue;
    CZQLockedQueue recvQueue;

    // For tests, while a link is up and the test knows it stays up.
    ZQPlatform::SocketHandle SocketForTest() const { return socketHandle.load(); }

private:
    void WorkerLoop();
    void RunConnected();
    bool ConnectStep();
    // generation: disconnects when the step began.
    bool ConnectInTurn(unsigned generation);
    bool ConnectAll(unsigned generation);
    bool ConnectNonBlocking(unsigned generation);
    // Makes s the connection unless a Disconnect or the destructor came since the
    // pass began; otherwise closes s. True when adopted.
    bool Adopt(ZQPlatform::SocketHandle s, unsigned passGeneration);
    bool PassCancelled(unsigned passGeneration) const;
    void Track(CZQTcpConnectAttempt* attempt, bool add, unsigned passGeneration);

    bool SendingAllowed() const;
    bool TryDirectSend(CZQTcpDataTransferObject* buffer);
    // Empties the direct slots: the buffers written whole go to done (the caller
    // reports them, in order, before anything else), a rest heads the hand.
    // Under sendLock; returns how many went to done.
    int TakeDirectLocked(CZQTcpDataTransferObject** done);
    bool SendBufferAtHand();
    void TopUpSendHandLocked();
    bool RecvBufferAtHand();
    void DoSend();
    // socketReadable: the wait reported the socket readable; otherwise only the
    // read-ahead is drained.
    bool DoReceive(bool socketReadable);
    void IdleCheck();
    void ErrorPath();
    void ReturnPending();
    void Touch(int forMode);
    // untilConnectWanted: the idle pause, which a connect flag's setting ends.
    void Pause(int ms, bool untilConnectWanted = false);
    void WakePause();
    friend class CZQConnectFlag;

    IZQTcpUserCallback* callback;

    std::mutex serverLock;
    std::vector<std::pair<std::string, int>> servers;

    // socketLock orders the worker's adopt and close against another thread's shutdown.
    std::mutex socketLock;
    std::atomic<ZQPlatform::SocketHandle> socketHandle{ZQPlatform::kInvalidSocket};
    ZQPlatform::SocketHandle candidate = ZQPlatform::kInvalidSocket;  // non-blocking pass
    std::vector<CZQTcpConnectAttempt*> attempts;                      // under socketLock
    std::mutex requestLock;                // Disconnect against the step's reading of the flags
    std::atomic<unsigned> disconnects{0};  // bumped by Disconnect and the destructor
    unsigned linkGeneration = 0;           // disconnects when the link came up

    // The send side. sendLock is held by whoever writes to the socket (the
    // worker's send step or a poster's direct write) and for every change of the
    // hand and the direct slots; it is taken before a queue's mutex, never after
    // one and never while a callback runs.
    std::mutex sendLock;
    bool directOpen = false;        // a link is up and posters may write to it
    unsigned directGeneration = 0;  // disconnects when directOpen was set
    // Buffers posters wrote, in posting order, not yet taken by the worker:
    // every one but the last was written whole; the last may hold a rest.
    // directPending mirrors directCount > 0 for the worker's look without the lock.
    CZQTcpDataTransferObject* directSlots[kMaxDirect] = {};
    int directCount = 0;
    bool directWrote = false;
    std::atomic<bool> directPending{false};
    // The send buffers taken from the queue, in queue order: sendHand[sendHead]
    // is the one being sent, the rest follow it in the next gathered write.
    // Handed back before the queue on a loss.
    // One place more than a write takes: a direct rest can always go in front.
    CZQTcpDataTransferObject* sendHand[ZQPlatform::kMaxSendSlices + 1] = {};
    int sendHead = 0;
    int sendTail = 0;
    ZQPlatform::SendSlice sendSlices[ZQPlatform::kMaxSendSlices] = {};

    // Worker's own.
    CZQTcpDataTransferObject* currentRecv = nullptr;
    // Bytes read from the socket and not yet given to a buffer: [readBegin, readEnd).
    std::unique_ptr<char[]> readAhead;
    int readBegin = 0;
    int readEnd = 0;
    std::int64_t lastActivity = 0;
    std::int64_t lastSendClock = 0;

    std::mutex pauseLock;
    std::condition_variable pauseWake;

    std::thread worker;
};

class CZQTcpClient {
public:
    explicit CZQTcpClient(IZQTcpUserCallback* callback);
    // Must not run on the worker thread (inside a callback).
    virtual ~CZQTcpClient();
    CZQTcpClient(const CZQTcpClient&) = delete;
    CZQTcpClient& operator=(const CZQTcpClient&) = delete;

    void PostSend(CZQTcpDataTransferObject* buffer) { impl->PostSend(buffer); }
    // The buffer must be empty (ResetBuffer done).
    void PostReceive(CZQTcpDataTransferObject* buffer) { impl->recvQueue.Push(buffer); }

    std::unique_ptr<CZQTcpClientImpl> impl;
};

}  // namespace ZQLib
