#include "ZQLockedQueue.h"

namespace ZQLib {

void CZQLockedQueue::Push(CZQTcpDataTransferObject* buffer) {
    std::lock_guard<std::mutex> lock(mutex);
    items.push_back(buffer);
}

bool CZQLockedQueue::Pop(CZQTcpDataTransferObject*& buffer) {
    std::lock_guard<std::mutex> lock(mutex);
    if (items.empty()) return false;
    buffer = items.front();
    items.pop_front();
    return true;
}

}  // namespace ZQLib
