// The frame buffer of the trading link: one whole frame of a 43-byte header and
// up to 4096 payload bytes, inside the object.
//
// Threads: an outgoing frame is built on the thread that sends the request and
// then belongs to the transport's worker until it comes back through OnSend;
// the receive buffer is filled and reset by the worker only.
#pragma once

#include "ZQTcpDataTransferObject.h"
#include "ZQTradeMsg.h"
#include "ZQTradeWireRecords.h"

class CZQTraderDto : public ZQLib::CZQTcpDataTransferObject {
public:
    // An empty buffer to receive into.
    CZQTraderDto();
    // An outgoing frame: the header and totalLength - 43 payload bytes. The
    // caller has checked totalLength against the frame limit.
    CZQTraderDto(const ZQTradeMsgHeader& header, const char* payload);
    // Login and password frames carry passwords: nothing stays behind in freed memory.
    ~CZQTraderDto() override;

    int RecvWanted() override;
    bool IsRecvComplete() override;
    void ResetBuffer() override;

    bool Complete() const { return complete; }
    const ZQTradeMsgHeader& Header() const { return *reinterpret_cast<const ZQTradeMsgHeader*>(buffer); }
    const char* Payload() const { return buffer + kTradeHeaderSize; }
    int PayloadLength() const;

private:
    // A header whose totalLength no buffer can hold is refused: the link is
    // dropped and rebuilt rather than the frame dispatched.
    static bool ValidLength(std::int32_t totalLength) {
        return totalLength >= kTradeHeaderSize && totalLength <= kTradeMaxFrame;
    }
    std::int32_t TotalLength() const;

    char buffer[kTradeMaxFrame];
    bool complete = false;
};
