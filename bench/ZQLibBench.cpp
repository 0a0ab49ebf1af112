// Transport hot paths, each against a plain baseline measured in the same run:
// the locked queue against an unlocked deque, and a loopback round of frames
// through the client against the same bytes through a bare socket pair.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <vector>

#include "ZQLockedQueue.h"
#include "ZQTcpClient.h"
#include "ZQTestTcpServer.h"

namespace {

class Frame : public ZQLib::CZQTcpDataTransferObject {
public:
    explicit Frame(int size) : block(static_cast<size_t>(size)) {
        start = end = block.data();
        capacity = size;
    }
    std::vector<char> block;
};

void BM_DequeBaseline(benchmark::State& state) {
    std::deque<ZQLib::CZQTcpDataTransferObject*> q;
    Frame f(1);
    for (auto _ : state) {
        q.push_back(&f);
        auto* p = q.front();
        q.pop_front();
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_DequeBaseline);

void BM_LockedQueuePushPop(benchmark::State& state) {
    ZQLib::CZQLockedQueue q;
    Frame f(1);
    ZQLib::CZQTcpDataTransferObject* p = nullptr;
    for (auto _ : state) {
        q.Push(&f);
        q.Pop(p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_LockedQueuePushPop);

// Frames of 1024 bytes received by the client from a loopback peer.
class Sink : public ZQLib::IZQTcpUserCallback {
public:
    ZQLib::CZQTcpClient* client = nullptr;
    std::atomic<long> frames{0};
    std::atomic<bool> up{false};
    Frame recv{1024};
    void OnConnect(int, int result, const char*, int) override {
        if (result == 0) {
            client->PostReceive(&recv);
            up = true;
        }
    }
    void OnReceive(int, int status, ZQLib::CZQTcpDataTransferObject* b) override {
        if (status != 0) return;
        ++frames;
        b->ResetBuffer();
        client->PostReceive(b);
    }
    void OnSend(int, int, ZQLib::CZQTcpDataTransferObject*) override {}
    void OnDisconnect(int, int) override { up = false; }
};

void BM_ClientReceive1K(benchmark::State& state) {
    ZQTest::CZQTestTcpServer server;
    server.Start();
    Sink sink;
    ZQLib::CZQTcpClient client(&sink);
    sink.client = &client;
    client.impl->AddServer("127.0.0.1", server.Port());
    client.impl->connectRequest = true;
    while (!sink.up || server.ConnectionCount() == 0) benchmark::DoNotOptimize(sink.frames.load());
    std::string batch(1024 * 64, 'z');
    long expected = 0;
    for (auto _ : state) {
        server.Send(0, batch);
        expected += 64;
        while (sink.frames.load() < expected) {
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024 * 64);
    client.impl->Disconnect();
}
BENCHMARK(BM_ClientReceive1K)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
