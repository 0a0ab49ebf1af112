// What the push-server link reports upwards. Every call is made on the link's
// worker thread; header and body point into the link's buffer and are valid
// only during the call. body is null when the frame has none.
#pragma once

#include "ZQComApiDto.h"

namespace jxapi {

class IZQComUserCallback {
public:
    virtual ~IZQComUserCallback() = default;
    virtual void OnConnect(int result, const char* host, int port) = 0;
    virtual void OnMessage(ZQComApiHeader* header, const void* body) = 0;
    virtual void OnSendFailed(ZQComApiHeader* header, const void* body) = 0;
    virtual void OnDisconnect(int connId) = 0;
};

}  // namespace jxapi
