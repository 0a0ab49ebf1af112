// ZQJxSrvCallback turns whole frames into calls of the host's table, on the
// link's worker thread. Records of 0x1002 and 0x1003 are handed over one by
// one; a rest shorter than a record is not. Once the handle is silenced (a
// release from inside a table function) no table function is called again.
#pragma once

#include "IZQComUserCallback.h"
#include "ZQJxSrvApi.h"

namespace jxapi {

class ZQJxSrvCallback : public IZQComUserCallback {
public:
    ZQJxSrvCallback(ZQJxSrvHandle* handle, const ZQJxSrvCallbackTable& table);

    void OnConnect(int, const char*, int) override {}
    void OnMessage(ZQComApiHeader* header, const void* body) override;
    void OnSendFailed(ZQComApiHeader*, const void*) override {}
    void OnDisconnect(int connId) override;

private:
    using RecordFunction = void (*)(ZQJxSrvHandle*, const ZQJxSrvRecord*);
    void Records(RecordFunction fn, std::int32_t bodyLength, const void* body);
    bool Silenced() const;

    ZQJxSrvHandle* handle;
    ZQJxSrvCallbackTable table;
};

}  // namespace jxapi
