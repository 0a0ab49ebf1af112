// What lies behind the host's opaque handle. The host never reads inside it.
#pragma once

#include <atomic>

#include "ZQJxSrvApi.h"

namespace jxapi {
class ZQJxSrvCallback;
class CZQComTcpClient;

// Handles not yet freed, for tests of the deferred release.
int LiveHandleCount();
}  // namespace jxapi

struct ZQJxSrvHandle {
    std::atomic<void*> userData{nullptr};  // written by the host, read on the worker
    jxapi::ZQJxSrvCallback* srvCallback = nullptr;
    jxapi::CZQComTcpClient* comClient = nullptr;
    std::atomic<bool> releasing{false};
    std::atomic<bool> silenced{false};  // no table function is called once set
};
