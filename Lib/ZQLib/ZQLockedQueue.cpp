/*
 * Each operation locks the deque by itself, so an answer from Empty may be stale once it returns;
 * Pop therefore tests and takes under one lock.
 */
#include "ZQLockedQueue.h"

#include "ZQTcpWake.h"

namespace ZQLib {

void CZQLockedQueue::Push(CZQTcpDataTransferObject* buffer) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        items.push_back(buffer);
    }
    if (wake) wake->Notify();
}

bool CZQLockedQueue::Pop(CZQTcpDataTransferObject*& buffer) {
    std::lock_guard<std::mutex> lock(mutex);
    if (items.empty()) return false;
    buffer = items.front();
    items.pop_front();
    return true;
}

int CZQLockedQueue::PopSome(CZQTcpDataTransferObject** out, int max) {
    std::lock_guard<std::mutex> lock(mutex);
    int n = 0;
    // With max 4 and 6 queued, 4 leave in order and 2 stay; a max of 0 takes none.
    while (n < max && !items.empty()) {
        out[n++] = items.front();
        items.pop_front();
    }
    return n;
}

bool CZQLockedQueue::Empty() {
    std::lock_guard<std::mutex> lock(mutex);
    return items.empty();
}

}  // namespace ZQLib
