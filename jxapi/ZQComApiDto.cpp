/*
 * Holds one ZQAP frame, a fixed header and a body of the length it announces, in a malloc block. A
 * frame is either built whole from header and body or received piecemeal: RecvWanted says how much
 * to read, IsRecvComplete then judges the frame and enlarges the block if needed, and ResetBuffer
 * readies it for the next one.
 */
#include "ZQComApiDto.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace jxapi {

ZQComApiHeader HeartbeatHeader(std::int64_t sendTime) {
    ZQComApiHeader h;
    std::memcpy(h.magic, "ZQAP", 4);
    h.reserved1 = 1;
    h.reserved2 = 0;
    h.command = kCommandHeartbeat;
    h.connId = -1;
    h.reserved3 = -1;
    h.bodyLength = 0;
    h.sendTime = sendTime;
    return h;
}

CZQComApiDto::CZQComApiDto() {
    block = static_cast<char*>(std::malloc(kInitialBlock));
    if (!block) throw std::bad_alloc();
    allocSize = capacity = kInitialBlock;
    start = end = block;
}

CZQComApiDto::CZQComApiDto(const ZQComApiHeader* header, const void* body) : complete(true) {
    // A negative length counts as no body.
    std::int32_t bodyLength = header->bodyLength > 0 ? header->bodyLength : 0;
    if (bodyLength > INT_MAX - kHeaderSize) throw std::length_error("ZQAP body too long");
    int total = kHeaderSize + bodyLength;
    // Sized for the frame, so that no body can run past the block.
    allocSize = total > kInitialBlock ? total : kInitialBlock;
    block = static_cast<char*>(std::malloc(static_cast<std::size_t>(allocSize)));
    if (!block) throw std::bad_alloc();
    capacity = allocSize;
    start = block;
    std::memcpy(block, header, kHeaderSize);
    if (bodyLength > 0) {
        if (body) {
            std::memcpy(block + kHeaderSize, body, static_cast<std::size_t>(bodyLength));
        } else {
            // The header still announces these bytes, so a missing body is sent as zeros.
            std::memset(block + kHeaderSize, 0, static_cast<std::size_t>(bodyLength));
        }
    }
    end = block + total;
}

CZQComApiDto::~CZQComApiDto() { std::free(block); }

std::int32_t CZQComApiDto::BodyLength() {
    std::int32_t b;
    // Needs a whole header in the buffer; callers on the receive path check that first.
    std::memcpy(&b, start + offsetof(ZQComApiHeader, bodyLength), sizeof b);
    return b;
}

const char* CZQComApiDto::Body() { return BodyLength() > 0 ? start + kHeaderSize : nullptr; }

// Decided on the announced length alone, before any sum that could overflow.
bool CZQComApiDto::Oversize() { return BodyLength() > kMaxBody; }

int CZQComApiDto::RecvWanted() {
    int used = DataSize();
    if (used < kHeaderSize) return kHeaderSize - used;
    if (refused || Oversize()) return 0;
    std::int32_t b = BodyLength();
    // With 40 of 100 body bytes received, 60 are still wanted.
    int rest = kHeaderSize + (b > 0 ? b : 0) - used;
    // Never past the block, whoever drives the buffer.
    return rest < FreeSpace() ? rest : FreeSpace();
}

bool CZQComApiDto::IsRecvComplete() {
    int used = DataSize();
    if (used < kHeaderSize) return false;
    if (refused || Oversize()) {
        refused = true;
        return false;
    }
    std::int32_t b = BodyLength();
    int total = kHeaderSize + (b > 0 ? b : 0);
    if (total > allocSize) {
        void* grown = GrowBlock(block, static_cast<std::size_t>(total));
        if (!grown) {
            // The old block stays; the frame is refused like an oversize one.
            refused = true;
            return false;
        }
        block = static_cast<char*>(grown);
        // realloc keeps the bytes but may move them, so the pointers are set anew and CommitRecv
        // counts the used bytes in again.
        start = end = block;
        capacity = total;
        CommitRecv(used);
        allocSize = total;
        b = BodyLength();
    }
    // With a zero or negative length the header alone completes the frame.
    if (used - kHeaderSize < b) return false;
    complete = true;
    return true;
}

void CZQComApiDto::ResetBuffer() {
    // A grown block is kept for later frames.
    end = start;
    complete = false;
    refused = false;
}

void* CZQComApiDto::GrowBlock(void* old, std::size_t size) { return std::realloc(old, size); }

}  // namespace jxapi
