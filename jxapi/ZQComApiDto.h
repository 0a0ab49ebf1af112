// ZQAP frames: a 31-byte header and a body of the length it gives.
//
// CZQComApiDto receives exactly one frame into a heap block that starts at
// 2048 bytes and grows once a frame needs more, up to 4096 bytes. A frame that
// would be longer, or a growth that fails, is refused: the buffer then wants
// nothing while incomplete, which ends the link.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZQTcpDataTransferObject.h"

namespace jxapi {

constexpr std::int32_t kCommandHeartbeat = 1;
constexpr std::int32_t kCommand1001 = 0x1001;
constexpr std::int32_t kCommand1002 = 0x1002;
constexpr std::int32_t kCommand1003 = 0x1003;

#pragma pack(push, 1)
struct ZQComApiHeader {
    char magic[4];            // "ZQAP"; not checked on receive
    std::uint16_t reserved1;  // 1 when built here
    std::uint8_t reserved2;   // 0
    std::int32_t command;
    std::int32_t connId;      // -1 when built here; 0 when handed up
    std::int32_t reserved3;   // -1
    std::int32_t bodyLength;  // <= 0: no body
    std::int64_t sendTime;    // seconds since 1970
};
#pragma pack(pop)

constexpr int kHeaderSize = 31;
static_assert(sizeof(ZQComApiHeader) == kHeaderSize, "ZQAP header is 31 bytes");
static_assert(offsetof(ZQComApiHeader, command) == 7 && offsetof(ZQComApiHeader, connId) == 11 &&
                  offsetof(ZQComApiHeader, reserved3) == 15 && offsetof(ZQComApiHeader, bodyLength) == 19 &&
                  offsetof(ZQComApiHeader, sendTime) == 23,
              "ZQAP header offsets");

constexpr int kInitialBlock = 2048;
constexpr int kMaxFrame = 4096;
constexpr int kMaxBody = kMaxFrame - kHeaderSize;  // 4065

// The heartbeat header, stamped with sendTime.
ZQComApiHeader HeartbeatHeader(std::int64_t sendTime);

class CZQComApiDto : public ZQLib::CZQTcpDataTransferObject {
public:
    // An empty receive buffer.
    CZQComApiDto();
    // An outgoing frame: the header, then bodyLength bytes of body when
    // bodyLength > 0. The block is large enough for any such frame.
    CZQComApiDto(const ZQComApiHeader* header, const void* body);
    ~CZQComApiDto() override;
    CZQComApiDto(const CZQComApiDto&) = delete;
    CZQComApiDto& operator=(const CZQComApiDto&) = delete;

    int RecvWanted() override;
    bool IsRecvComplete() override;
    void ResetBuffer() override;

    bool Complete() const { return complete; }
    int AllocSize() const { return allocSize; }
    // The header of the buffered frame; valid once 31 bytes are buffered.
    ZQComApiHeader* Header() { return reinterpret_cast<ZQComApiHeader*>(start); }
    std::int32_t BodyLength();
    // The body, or null when the header announces none.
    const char* Body();

protected:
    // Moves the block to a larger one; null when that failed, the old block
    // then staying as it is. A seam for tests.
    virtual void* GrowBlock(void* old, std::size_t size);

private:
    bool Oversize();

    int allocSize = 0;
    char* block = nullptr;
    bool complete = false;
    bool refused = false;  // oversize or not grown: the frame can never complete
};

}  // namespace jxapi
