/*
 * Holds one frame in a fixed buffer, either copied in whole from a header and payload or received
 * in two stages: the header first, then as many bytes as it announces. The start and end pointers
 * bound the bytes held. ResetBuffer must run between received frames, because the complete flag
 * stays set until then.
 */
#include "ZQTraderDto.h"

#include <cstring>

#include "ZQFixedText.h"

CZQTraderDto::CZQTraderDto() {
    start = end = buffer;
    capacity = kTradeMaxFrame;
}

CZQTraderDto::CZQTraderDto(const ZQTradeMsgHeader& header, const char* payload) : CZQTraderDto() {
    std::memcpy(buffer, &header, kTradeHeaderSize);
    int payloadLength = header.totalLength - kTradeHeaderSize;
    if (payloadLength > kTradeMaxFrame - kTradeHeaderSize) payloadLength = kTradeMaxFrame - kTradeHeaderSize;
    if (payloadLength > 0 && payload) std::memcpy(buffer + kTradeHeaderSize, payload, static_cast<size_t>(payloadLength));
    end = buffer + kTradeHeaderSize + (payloadLength > 0 ? payloadLength : 0);
    complete = true;
}

CZQTraderDto::~CZQTraderDto() { ZQTradeApi::WipeBytes(buffer, sizeof buffer); }

// Meaningful only once the header is in; both callers check DataSize first.
std::int32_t CZQTraderDto::TotalLength() const {
    std::int32_t total;
    std::memcpy(&total, buffer, sizeof total);
    return total;
}

int CZQTraderDto::RecvWanted() {
    int used = DataSize();
    // With 10 bytes held this asks for 33; a header announcing 100 then leaves 57.
    if (used < kTradeHeaderSize) return kTradeHeaderSize - used;
    std::int32_t total = TotalLength();
    if (!ValidLength(total)) return 0;
    return total - used;
}

bool CZQTraderDto::IsRecvComplete() {
    int used = DataSize();
    if (used >= kTradeHeaderSize && ValidLength(TotalLength()) && used == TotalLength()) complete = true;
    return complete;
}

// The receive buffer is reused for every frame: a password answer must not
// stay in it until a longer frame happens to overwrite it.
void CZQTraderDto::ResetBuffer() {
    // Wipes up to end, so it must precede moving end back.
    ZQTradeApi::WipeBytes(buffer, static_cast<size_t>(end - buffer));
    end = start;
    complete = false;
}

// A partial or bare header counts as no payload.
int CZQTraderDto::PayloadLength() const {
    int used = static_cast<int>(end - start);
    return used > kTradeHeaderSize ? used - kTradeHeaderSize : 0;
}
