// First-in-first-out queue of buffer pointers between users' threads and the
// worker. It does not own the buffers. The mutex is held for one push, pop or
// look only and is the innermost lock: a caller may hold its own around it (the
// client's send lock), never the other way round, and never during a callback.
// A queue given a wake-up notifies it after each push (outside the mutex), so
// that a push made directly on the queue wakes the worker as PostSend and
// PostReceive do.
#pragma once

#include <deque>
#include <mutex>

namespace ZQLib {

class CZQTcpDataTransferObject;
class CZQTcpWake;

class CZQLockedQueue {
public:
    void Push(CZQTcpDataTransferObject* buffer);
    // False, leaving buffer alone, when the queue is empty.
    bool Pop(CZQTcpDataTransferObject*& buffer);
    // Takes up to max buffers from the front under one lock; returns how many.
    int PopSome(CZQTcpDataTransferObject** out, int max);
    bool Empty();

    // Set once, before any push; the wake-up must outlive the queue's users.
    void SetWake(CZQTcpWake* w) { wake = w; }

private:
    std::mutex mutex;
    std::deque<CZQTcpDataTransferObject*> items;
    CZQTcpWake* wake = nullptr;
};

}  // namespace ZQLib
