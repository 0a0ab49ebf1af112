// The wake-up of a client's worker: lets users' threads end the worker's wait
// for its socket at once, so that a posted buffer never waits for the wait's
// time-out.
//
// Threads: Notify runs on any thread (the queues' Push, Disconnect, a
// connect-request write); the rest on the worker alone.
//
// The worker announces each wait (BeginWait) before it looks for work, and
// Notify signals the event only when it finds a wait announced, taking the
// announcement back. Every flag access is sequentially consistent, so either
// the worker's look for work sees what a poster did before Notify, or Notify
// sees the announcement and signals: no post is left waiting for the time-out.
// A post that comes while the worker is busy costs no system call.
#pragma once

#include <atomic>

#include "ZQPlatformSocket.h"

namespace ZQLib {

class CZQTcpWake {
public:
    // Worker (or before the worker starts). False when the system has no event
    // for us (on Windows before Windows Sockets is started): waits then run
    // into their time-out as if nobody had posted.
    bool Open() { return event.IsOpen() || event.Open(); }
    // After the worker has ended.
    void Close() { event.Close(); }

    void Notify() {
        if (waiting.load() && waiting.exchange(false)) event.Signal();
    }

    void BeginWait() { waiting.store(true); }
    // woken: the wait reported kPollWoken.
    void EndWait(bool woken) {
        waiting.store(false);
        if (woken) event.Clear();
    }
    const ZQPlatform::WakeEvent* Event() const { return &event; }

private:
    std::atomic<bool> waiting{false};
    ZQPlatform::WakeEvent event;
};

}  // namespace ZQLib
