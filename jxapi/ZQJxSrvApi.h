// Public header of the push-server client library.
//
// A handle keeps one TCP link to a push server alive: it sends heartbeats,
// drops a link on which nothing arrived for more than 30 seconds and
// reconnects by itself. Every table function is called on the handle's own
// worker thread, one call at a time; body and record pointers are valid only
// during the call. Nothing is reported about connect attempts.
#pragma once

#if defined(_WIN32)
#  if defined(JXAPI_BUILD)
#    define JXAPI_API __declspec(dllexport)
#  else
#    define JXAPI_API __declspec(dllimport)
#  endif
#else
#  define JXAPI_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZQJxSrvHandle ZQJxSrvHandle;

// 132 bytes pushed by the server; the library neither reads nor checks them.
typedef struct ZQJxSrvRecord {
    unsigned char bytes[132];
} ZQJxSrvRecord;

// Copied by ZQJxSrvApiCreateHandle; a null entry is skipped.
typedef struct ZQJxSrvCallbackTable {
    // After every loss of a link that was up, once all its buffers came back.
    void (*onDisconnect)(ZQJxSrvHandle* handle);
    // Once per frame of command 0x1001; body is null for a frame without one.
    void (*onCommand1001)(ZQJxSrvHandle* handle, const void* body);
    // Once per whole record of a 0x1002 frame; once with null for an empty frame.
    void (*onRecord1002)(ZQJxSrvHandle* handle, const ZQJxSrvRecord* record);
    // As onRecord1002, for command 0x1003.
    void (*onRecord1003)(ZQJxSrvHandle* handle, const ZQJxSrvRecord* record);
    // Kept with the table, never called.
    void (*onReserved)(void);
} ZQJxSrvCallbackTable;

// Null when table is null. The worker thread starts at once and stays idle
// until the first ZQJxSrvApiConnect.
JXAPI_API ZQJxSrvHandle* ZQJxSrvApiCreateHandle(const ZQJxSrvCallbackTable* table);
// Adds one address (dotted IPv4 text; each call adds one more) and starts
// connecting. 0, or -1 for a null handle or host.
JXAPI_API int ZQJxSrvApiConnect(ZQJxSrvHandle* handle, const char* host, int port);
// Forgets the addresses and closes the link; onDisconnect follows when a link
// was up. Nothing reconnects until the next ZQJxSrvApiConnect.
JXAPI_API int ZQJxSrvApiDisconnect(ZQJxSrvHandle* handle);
// Closes the link and frees the handle. onDisconnect may still be called
// before it returns. Called from inside a table function, it returns at once,
// no table function is called again, and the handle is freed once the worker
// has left that function.
JXAPI_API void ZQJxSrvApiRelease(ZQJxSrvHandle* handle);
JXAPI_API void ZQJxSrvApiBindUserData(ZQJxSrvHandle* handle, void* value);
// The bound value, null before any ZQJxSrvApiBindUserData.
JXAPI_API void* ZQJxSrvApiGetUserData(ZQJxSrvHandle* handle);

#ifdef __cplusplus
}
#endif
