// The message buffer that the TCP client fills and drains without knowing the
// protocol. A frame class overrides the receive sizing so that one buffer never
// asks past the end of its current frame and thus receives exactly one frame.
// Invariant: start <= end <= start + capacity; buffered data begins at start.
#pragma once

namespace ZQLib {

class CZQTcpDataTransferObject {
public:
    virtual ~CZQTcpDataTransferObject() = default;
    virtual char* DataBegin();
    virtual char* DataEnd();
    virtual bool CommitRecv(int n);
    virtual bool ConsumeSent(int n);
    virtual int DataSize();
    virtual int RecvWanted();
    virtual bool IsRecvComplete();
    virtual bool IsSendComplete();
    virtual void ResetBuffer();

    // Bytes that a receive may still place after DataEnd(), whatever the frame wants.
    int FreeSpace() const { return capacity - static_cast<int>(end - start); }
    int Capacity() const { return capacity; }

protected:
    CZQTcpDataTransferObject() = default;

    char* start = nullptr;
    char* end = nullptr;
    int capacity = 0;
};

}  // namespace ZQLib
