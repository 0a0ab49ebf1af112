// The six exports. They take only handles that ZQJxSrvApiCreateHandle
// returned; null arguments are refused.
#include "ZQJxSrvApi.h"

#include <memory>
#include <system_error>
#include <thread>

#include "ZQComTcpClient.h"
#include "ZQJxSrvCallback.h"
#include "ZQJxSrvHandle.h"
#include "ZQPlatformSocket.h"

namespace jxapi {

namespace {

std::atomic<int> liveHandles{0};

// Sockets are started once when the library is loaded and never cleaned up.
[[maybe_unused]] const bool netStarted = ZQPlatform::NetStartup(1, 1);

void Destroy(ZQJxSrvHandle* handle) {
    delete handle->comClient;  // joins the worker
    delete handle->srvCallback;
    delete handle;
    --liveHandles;
}

}  // namespace

int LiveHandleCount() { return liveHandles.load(); }

}  // namespace jxapi

using jxapi::CZQComTcpClient;
using jxapi::ZQJxSrvCallback;

extern "C" {

JXAPI_API ZQJxSrvHandle* ZQJxSrvApiCreateHandle(const ZQJxSrvCallbackTable* table) {
    if (!table) return nullptr;
    try {
        std::unique_ptr<ZQJxSrvHandle> handle(new ZQJxSrvHandle);
        std::unique_ptr<ZQJxSrvCallback> callback(new ZQJxSrvCallback(handle.get(), *table));
        handle->comClient = new CZQComTcpClient(callback.get());
        handle->srvCallback = callback.release();
        ++jxapi::liveHandles;
        return handle.release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

JXAPI_API int ZQJxSrvApiConnect(ZQJxSrvHandle* handle, const char* host, int port) {
    if (!handle || !host) return -1;
    handle->comClient->Connect(host, port);
    return 0;
}

JXAPI_API int ZQJxSrvApiDisconnect(ZQJxSrvHandle* handle) {
    if (!handle) return 0;
    handle->comClient->Stop();
    return 0;
}

JXAPI_API void ZQJxSrvApiRelease(ZQJxSrvHandle* handle) {
    if (!handle || handle->releasing.exchange(true)) return;
    handle->comClient->Stop();
    if (!handle->comClient->IsWorkerThread()) {
        jxapi::Destroy(handle);
        return;
    }
    // Inside a table function: the worker cannot join itself. The host hears
    // nothing more, and another thread frees everything once the worker has
    // left the host's function and ended.
    handle->silenced = true;
    try {
        std::thread([handle] { jxapi::Destroy(handle); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the handle stays allocated, its link closed.
    }
}

JXAPI_API void ZQJxSrvApiBindUserData(ZQJxSrvHandle* handle, void* value) {
    if (handle) handle->userData = value;
}

JXAPI_API void* ZQJxSrvApiGetUserData(ZQJxSrvHandle* handle) { return handle ? handle->userData.load() : nullptr; }

}  // extern "C"
