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
// shut it down, which wakes the worker, and the worker runs its error path.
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

    bool IsConnected() const { return socketHandle.load() != ZQPlatform::kInvalidSocket; }
    bool IsWorkerThread() const { return std::this_thread::get_id() == worker.get_id(); }

    // Settings: written by the user at any time; connectRequest (or
    // autoReconnect) written last is what starts connecting.
    std::atomic<int> connectMode{ConnectModeInTurn};
    std::atomic<int> reconnectPause{1000};   // ms, after each non-blocking pass
    std::atomic<bool> running{true};
    std::atomic<bool> autoReconnect{false};
    std::atomic<bool> connectRequest{false};  // one-shot, cleared when a pass starts
    std::atomic<std::int64_t> idleInterval{-1};  // seconds; > 0 enables OnIdle
    std::atomic<int> sendPacing{-1};          // ms between completed sends; <= 0 off
    std::atomic<int> activityMode{ActivityRecv};

    CZQLockedQueue sendQueue;
    CZQLockedQueue recvQueue;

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
    bool SendBufferAtHand();
    bool RecvBufferAtHand();
    void DoSend();
    bool DoReceive();
    void IdleCheck();
    void ErrorPath();
    void ReturnPending();
    void Touch(int forMode);
    void Pause(int ms);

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

    // Worker's own.
    CZQTcpDataTransferObject* currentRecv = nullptr;
    CZQTcpDataTransferObject* currentSend = nullptr;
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

    void PostSend(CZQTcpDataTransferObject* buffer) { impl->sendQueue.Push(buffer); }
    // The buffer must be empty (ResetBuffer done).
    void PostReceive(CZQTcpDataTransferObject* buffer) { impl->recvQueue.Push(buffer); }

    std::unique_ptr<CZQTcpClientImpl> impl;
};

}  // namespace ZQLib
