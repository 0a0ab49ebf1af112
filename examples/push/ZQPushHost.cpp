// Push host: connects a jxapi handle to a push server and prints each pushed
// frame and each loss of the link as it arrives.
//
//   zq-push-host                      starts the test push server in-process, has
//                                     it push a few frames, close the link once
//                                     and push again after the reconnection
//   zq-push-host <host> <port> [s]    connects to a running server (for example
//                                     build/tools/zq-test-push-server) for s seconds
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "ZQJxSrvApi.h"
#include "ZQTestPushServer.h"

namespace {

struct HostState {
    std::atomic<int> frames{0};
    std::atomic<int> losses{0};
};

HostState& State(ZQJxSrvHandle* handle) { return *static_cast<HostState*>(ZQJxSrvApiGetUserData(handle)); }

// The text at the front of a body or record, up to its zero byte. The bodies
// of this host's servers end with one: the library does not pass the length.
std::string Text(const void* p, std::size_t most) {
    if (!p) return "(none)";
    const char* s = static_cast<const char*>(p);
    return std::string(s, strnlen(s, most));
}

void OnDisconnect(ZQJxSrvHandle* handle) {
    std::printf("link lost\n");
    ++State(handle).losses;
}

void OnCommand1001(ZQJxSrvHandle* handle, const void* body) {
    std::printf("command 0x1001: %s\n", Text(body, 200).c_str());
    ++State(handle).frames;
}

void OnRecord1002(ZQJxSrvHandle* handle, const ZQJxSrvRecord* record) {
    std::printf("record 0x1002: %s\n", Text(record, sizeof(ZQJxSrvRecord)).c_str());
    ++State(handle).frames;
}

void OnRecord1003(ZQJxSrvHandle* handle, const ZQJxSrvRecord* record) {
    std::printf("record 0x1003: %s\n", Text(record, sizeof(ZQJxSrvRecord)).c_str());
    ++State(handle).frames;
}

bool Wait(const std::atomic<int>& value, int atLeast) {
    for (int i = 0; i < 500 && value < atLeast; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return value >= atLeast;
}

const ZQJxSrvCallbackTable kTable = {OnDisconnect, OnCommand1001, OnRecord1002, OnRecord1003, nullptr};

int Demo() {
    ZQTest::CZQTestPushServer server;
    if (!server.Start()) return 1;
    std::printf("test push server on 127.0.0.1:%d\n", server.Port());
    HostState state;
    ZQJxSrvHandle* handle = ZQJxSrvApiCreateHandle(&kTable);
    if (!handle) return 1;
    ZQJxSrvApiBindUserData(handle, &state);
    ZQJxSrvApiConnect(handle, "127.0.0.1", server.Port());

    bool ok = server.WaitConnections(1, 5000);
    if (ok) {
        server.Push(0x1001, std::string("hello from the push server") + '\0');
        server.Push(0x1002, ZQTest::ZqapRecords({"IF2612 long 2", "IF2612 short 1"}));
        server.Push(0x1003, ZQTest::ZqapRecords({"notice: margin call"}));
        ok = Wait(state.frames, 4);
    }
    if (ok) {
        std::printf("server closes the link\n");
        server.CloseLink();
        ok = Wait(state.losses, 1) && server.WaitConnections(2, 5000);
    }
    if (ok) {
        std::printf("client reconnected\n");
        server.PushSplit(ZQTest::ZqapFrameBytes(0x1001, std::string("after reconnecting, in pieces") + '\0'), 7, 2);
        ok = Wait(state.frames, 5);
    }
    std::printf("releasing the handle\n");
    ZQJxSrvApiRelease(handle);
    std::printf("%s: %d frames, %d losses\n", ok ? "done" : "failed", state.frames.load(), state.losses.load());
    return ok ? 0 : 1;
}

int Run(const char* host, int port, int seconds) {
    HostState state;
    ZQJxSrvHandle* handle = ZQJxSrvApiCreateHandle(&kTable);
    if (!handle) return 1;
    ZQJxSrvApiBindUserData(handle, &state);
    if (ZQJxSrvApiConnect(handle, host, port) != 0) return 1;
    std::printf("connecting to %s:%d for %d s\n", host, port, seconds);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    ZQJxSrvApiRelease(handle);
    std::printf("%d frames, %d losses\n", state.frames.load(), state.losses.load());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 1) return Demo();
    if (argc == 3 || argc == 4) return Run(argv[1], std::atoi(argv[2]), argc == 4 ? std::atoi(argv[3]) : 60);
    std::fprintf(stderr, "usage: %s [<host> <port> [seconds]]\n", argv[0]);
    return 2;
}
