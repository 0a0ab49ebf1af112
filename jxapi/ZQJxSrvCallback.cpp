/*
 * Dispatches a whole frame by its command: 0x1001 passes its body on as it is, 0x1002 and 0x1003
 * go through Records, and a frame of another command is dropped. Silenced reads a flag inside the
 * handle, so the handle must outlive this object.
 */
#include "ZQJxSrvCallback.h"

#include "ZQJxSrvHandle.h"

namespace jxapi {

namespace {
constexpr std::int32_t kRecordSize = static_cast<std::int32_t>(sizeof(ZQJxSrvRecord));
static_assert(sizeof(ZQJxSrvRecord) == 132, "a pushed record is 132 bytes");
static_assert(sizeof(ZQJxSrvCallbackTable) == 5 * sizeof(void (*)()), "the host table is five function pointers");
}  // namespace

ZQJxSrvCallback::ZQJxSrvCallback(ZQJxSrvHandle* h, const ZQJxSrvCallbackTable& t) : handle(h), table(t) {}

bool ZQJxSrvCallback::Silenced() const { return handle->silenced.load(); }

void ZQJxSrvCallback::OnMessage(ZQComApiHeader* header, const void* body) {
    if (Silenced()) return;
    switch (header->command) {
        case kCommand1001:
            if (table.onCommand1001) table.onCommand1001(handle, body);
            break;
        case kCommand1002:
            Records(table.onRecord1002, header->bodyLength, body);
            break;
        case kCommand1003:
            Records(table.onRecord1003, header->bodyLength, body);
            break;
        default:
            break;
    }
}

void ZQJxSrvCallback::Records(RecordFunction fn, std::int32_t bodyLength, const void* body) {
    if (!fn || bodyLength < 0) return;
    if (bodyLength == 0) {
        fn(handle, nullptr);
        return;
    }
    const auto* records = static_cast<const ZQJxSrvRecord*>(body);
    // Silenced is asked again before each record, since the previous call may have released the
    // handle. The division drops the rest: 300 bytes give 300 / 132 = 2 records, and 100 bytes
    // give no call at all.
    for (std::int32_t i = 0, n = bodyLength / kRecordSize; i < n && !Silenced(); ++i) fn(handle, records + i);
}

void ZQJxSrvCallback::OnDisconnect(int) {
    if (table.onDisconnect && !Silenced()) table.onDisconnect(handle);
}

}  // namespace jxapi
