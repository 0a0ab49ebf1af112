// First-in-first-out queue of buffer pointers between users' threads and the
// worker. It does not own the buffers. The mutex is held for one push or pop only.
#pragma once

#include <deque>
#include <mutex>

namespace ZQLib {

class CZQTcpDataTransferObject;

class CZQLockedQueue {
public:
    void Push(CZQTcpDataTransferObject* buffer);
    // False, leaving buffer alone, when the queue is empty.
    bool Pop(CZQTcpDataTransferObject*& buffer);

private:
    std::mutex mutex;
    std::deque<CZQTcpDataTransferObject*> items;
};

}  // namespace ZQLib
