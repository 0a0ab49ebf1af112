/*
 * Keeps buffered bytes packed from start, so receiving appends at end, sending removes from the
 * front, and only end ever moves.
 */
#include "ZQTcpDataTransferObject.h"

#include <cstring>

namespace ZQLib {

char* CZQTcpDataTransferObject::DataBegin() { return start; }

char* CZQTcpDataTransferObject::DataEnd() { return end; }

bool CZQTcpDataTransferObject::CommitRecv(int n) {
    if (n < 0 || capacity - DataSize() < n) return false;
    end += n;
    return true;
}

// With 10 bytes buffered and n = 4, the remaining 6 move down to start; they overlap their old
// place, hence memmove.
bool CZQTcpDataTransferObject::ConsumeSent(int n) {
    if (n < 0) return false;
    int rest = DataSize() - n;
    if (rest < 0) return false;
    end -= n;
    if (rest > 0) std::memmove(start, start + n, static_cast<size_t>(rest));
    return true;
}

int CZQTcpDataTransferObject::DataSize() { return static_cast<int>(end - start); }

int CZQTcpDataTransferObject::RecvWanted() { return capacity - DataSize(); }

// Follows an overridden RecvWanted(), so a frame can be complete before the buffer is full.
bool CZQTcpDataTransferObject::IsRecvComplete() { return RecvWanted() == 0; }

bool CZQTcpDataTransferObject::IsSendComplete() { return DataSize() == 0; }

void CZQTcpDataTransferObject::ResetBuffer() { end = start; }

}  // namespace ZQLib
