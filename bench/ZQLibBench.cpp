// Transport hot paths, each against a plain baseline measured in the same run
// (the two alternate inside one benchmark, so that both meet the same machine):
// the locked queue against an unlocked deque; a buffer posted on an idle link
// until the peer has it, against one send() on a bare socket; 64-byte frames
// sent and received through the client against a bare socket doing one
// send()/recv() per frame (and one batched send); 1 KiB frames received
// against a bare socket reading them. The ratios are printed at the end;
// bench/README.md has the figures of a run.
//
//   build/bench/ZQLibBench
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "ZQBenchSupport.h"
#include "ZQLockedQueue.h"
#include "ZQPlatformSocket.h"
#include "ZQPlatformTime.h"
#include "ZQTcpClient.h"

namespace {

using namespace ZQPlatform;
using ZQBench::NowNs;
using ZQBench::SendAll;

// Frames per second over the timed part of a throughput run.
class Rate {
public:
    void Add(std::int64_t ns, long frames) {
        seconds += static_cast<double>(ns) / 1e9;
        count += frames;
    }
    void Record(const char* name) const {
        if (seconds > 0) ZQBench::Record(name, static_cast<double>(count) / seconds);
    }
    std::int64_t Time(benchmark::State& state, std::int64_t t0, long frames) {
        std::int64_t ns = NowNs() - t0;
        state.SetIterationTime(static_cast<double>(ns) / 1e9);
        Add(ns, frames);
        return ns;
    }

private:
    double seconds = 0;
    long count = 0;
};

constexpr int kLatencySamples = 400;
constexpr int kFrames64 = 50000;  // frames per throughput iteration (3.2 MB)

// A frame of a 4-byte little-endian length and a body, like the protocols' frames:
// the header is received first, then exactly the body.
class Frame : public ZQLib::CZQTcpDataTransferObject {
public:
    explicit Frame(int size) : block(static_cast<size_t>(size)) {
        start = end = block.data();
        capacity = size;
    }
    // An outgoing frame of size bytes (size - 4 of body).
    void FillFrame(int size) {
        std::uint32_t body = static_cast<std::uint32_t>(size - 4);
        std::memcpy(start, &body, 4);
        std::memset(start + 4, 'f', static_cast<size_t>(size - 4));
        end = start + size;
    }
    int RecvWanted() override {
        int used = DataSize();
        if (used < 4) return 4 - used;
        std::uint32_t body;
        std::memcpy(&body, start, 4);
        return 4 + static_cast<int>(body) - used;
    }
    bool IsRecvComplete() override { return DataSize() >= 4 && RecvWanted() == 0; }
    std::vector<char> block;
};

std::string Frames(int count, int size) {
    Frame f(size);
    f.FillFrame(size);
    std::string one(f.DataBegin(), f.DataEnd());
    std::string all;
    all.reserve(static_cast<size_t>(count) * static_cast<size_t>(size));
    for (int i = 0; i < count; ++i) all += one;
    return all;
}

// A loopback listener and the one connection it accepts.
class Listener {
public:
    Listener() {
        NetStartup(2, 2);
        socket = ListenLoopback(port);
    }
    ~Listener() {
        CloseSocket(socket);
        NetCleanup();
    }
    SocketHandle AcceptOne() {
        if (PollSocket(socket, false, 5000) <= 0) return kInvalidSocket;
        SocketHandle s = Accept(socket);
        if (s != kInvalidSocket) SetNoDelay(s);
        return s;
    }
    int Port() const { return port; }

private:
    SocketHandle socket = kInvalidSocket;
    int port = 0;
};

// A plain client socket, as a program without the library would make it.
SocketHandle PlainConnect(int port) {
    SocketHandle s = OpenTcp4();
    if (s == kInvalidSocket || !ConnectIPv4(s, "127.0.0.1", port, 5000)) return kInvalidSocket;
    SetNoDelay(s);
    return s;
}

// Reads everything that arrives at a socket on a thread of its own, counting
// the bytes and stamping the time of the newest arrival.
class DrainPeer {
public:
    explicit DrainPeer(SocketHandle s, int readSize = 256 * 1024) : socket(s), readSize(readSize) {
        thread = std::thread([this] { Run(); });
    }
    ~DrainPeer() {
        ShutdownSocket(socket);
        thread.join();
        CloseSocket(socket);
    }
    // Spins until at least bytes have arrived; false after 10 s.
    bool WaitBytes(long long bytes) {
        return ZQBench::WaitUntil([&] { return received.load() >= bytes; });
    }
    std::atomic<long long> received{0};
    std::atomic<std::int64_t> lastArrivalNs{0};

private:
    void Run() {
        std::vector<char> buf(static_cast<size_t>(readSize));
        for (;;) {
            int n = RecvSome(socket, buf.data(), readSize);
            if (n <= 0) break;
            lastArrivalNs = NowNs();
            received += n;
        }
    }
    SocketHandle socket;
    int readSize;
    std::thread thread;
};

// The client under test, with counters for what came back.
class BenchClient : public ZQLib::IZQTcpUserCallback {
public:
    explicit BenchClient(int recvFrameSize = 0) {
        if (recvFrameSize > 0) recv.reset(new Frame(recvFrameSize));
    }
    ~BenchClient() override { client.reset(); }
    bool Connect(int port) {
        client->impl->AddServer("127.0.0.1", port);
        client->impl->connectRequest = true;
        return ZQBench::WaitUntil([&] { return up.load(); }, 5'000'000'000LL);
    }
    void OnConnect(int, int result, const char*, int) override {
        if (result != 0) return;
        if (recv) client->PostReceive(recv.get());
        up = true;
    }
    void OnReceive(int, int status, ZQLib::CZQTcpDataTransferObject* b) override {
        if (status != 0) return;
        ++frames;
        b->ResetBuffer();
        client->PostReceive(b);
    }
    void OnSend(int, int status, ZQLib::CZQTcpDataTransferObject*) override {
        if (status == 0) ++sent;
    }
    void OnDisconnect(int, int) override { up = false; }

    std::unique_ptr<Frame> recv;
    std::atomic<bool> up{false};
    std::atomic<long> sent{0};
    std::atomic<long> frames{0};
    std::unique_ptr<ZQLib::CZQTcpClient> client{new ZQLib::CZQTcpClient(this)};
};

// Pauses of 0.5 to 3 ms between latency samples: the link is idle when the
// buffer is posted, at every phase of the worker's wait.
class IdleGaps {
public:
    void Sleep() { SleepMs(1 + static_cast<int>(rng() % 3)); }

private:
    std::minstd_rand rng{12345};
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

// Idle-link send latency: from PostSend of a 64-byte frame on a link that has
// been quiet for a while until the peer's recv() returns it, against one send()
// of the same frame on a bare socket to a peer of its own. The two alternate,
// so that both meet the same machine.
// A third client with direct writes off shows what the wake-up alone gives
// (the worker woken to send: one thread hand-off more).
void BM_IdleSendLatency(benchmark::State& state) {
    Listener clientListener, plainListener, wokenListener;
    BenchClient c, w;
    w.client->impl->directSend = false;
    if (!c.Connect(clientListener.Port()) || !w.Connect(wokenListener.Port())) return state.SkipWithError("no link");
    DrainPeer clientPeer(clientListener.AcceptOne(), 4096);
    DrainPeer wokenPeer(wokenListener.AcceptOne(), 4096);
    SocketHandle s = PlainConnect(plainListener.Port());
    DrainPeer plainPeer(plainListener.AcceptOne(), 4096);
    std::string bytes = Frames(1, 64);
    Frame frame(64), wokenFrame(64);
    ZQBench::Samples client, plain, posts, woken;
    IdleGaps gaps;
    long long expected = 0;
    int turn = 0;
    // Each arm sends one frame after a pause and waits for the peer to have it;
    // false when it was lost. The arms take turns in a rotating order.
    auto clientArm = [&]() {
        frame.FillFrame(64);
        std::int64_t t0 = NowNs();
        c.client->PostSend(&frame);
        posts.Add(NowNs() - t0);
        if (!clientPeer.WaitBytes(expected)) return false;
        std::int64_t took = clientPeer.lastArrivalNs.load() - t0;
        client.Add(took);
        state.SetIterationTime(static_cast<double>(took) / 1e9);
        // The frame is the client's until OnSend.
        return ZQBench::WaitUntil([&] { return c.sent.load() * 64 >= expected; });
    };
    auto plainArm = [&]() {
        std::int64_t t0 = NowNs();
        SendAll(s, bytes.data(), bytes.size());
        if (!plainPeer.WaitBytes(expected)) return false;
        plain.Add(plainPeer.lastArrivalNs.load() - t0);
        return true;
    };
    auto wokenArm = [&]() {
        wokenFrame.FillFrame(64);
        std::int64_t t0 = NowNs();
        w.client->PostSend(&wokenFrame);
        if (!wokenPeer.WaitBytes(expected)) return false;
        woken.Add(wokenPeer.lastArrivalNs.load() - t0);
        return ZQBench::WaitUntil([&] { return w.sent.load() * 64 >= expected; });
    };
    for (auto _ : state) {
        expected += 64;
        for (int k = 0; k < 3; ++k) {
            gaps.Sleep();
            int arm = (turn + k) % 3;
            bool ok = arm == 0 ? clientArm() : arm == 1 ? plainArm() : wokenArm();
            if (!ok) return state.SkipWithError("frame lost");
        }
        ++turn;
    }
    client.Report(state, "client");
    plain.Report(state, "plain");
    woken.Report(state, "woken");
    state.counters["post_call_median_us"] = posts.Quantile(0.5) / 1e3;
    ZQBench::Record("idle.client", client.Quantile(0.5));
    ZQBench::Record("idle.woken", woken.Quantile(0.5));
    ZQBench::Record("idle.plain", plain.Quantile(0.5));
    CloseSocket(s);
}
BENCHMARK(BM_IdleSendLatency)->UseManualTime()->Iterations(kLatencySamples)->Unit(benchmark::kMicrosecond);

// 64-byte frames sent: kFrames64 frames posted at once (faster than the link
// drains them) until the peer has every byte; against the same frames through
// a bare socket, one send() per frame, and in one batched send(). The three
// alternate; the reported time is the client's.
void BM_Send64(benchmark::State& state) {
    Listener clientListener, plainListener;
    BenchClient c;
    if (!c.Connect(clientListener.Port())) return state.SkipWithError("no link");
    DrainPeer clientPeer(clientListener.AcceptOne());
    SocketHandle s = PlainConnect(plainListener.Port());
    DrainPeer plainPeer(plainListener.AcceptOne());
    std::vector<std::unique_ptr<Frame>> frames;
    for (int i = 0; i < kFrames64; ++i) frames.emplace_back(new Frame(64));
    std::string one = Frames(1, 64), all = Frames(kFrames64, 64);
    Rate client, perFrame, batched;
    long long clientBytes = 0, plainBytes = 0;
    for (auto _ : state) {
        for (auto& f : frames) f->FillFrame(64);
        clientBytes += 64LL * kFrames64;
        std::int64_t t0 = NowNs();
        for (auto& f : frames) c.client->PostSend(f.get());
        if (!clientPeer.WaitBytes(clientBytes)) return state.SkipWithError("frames lost");
        client.Time(state, t0, kFrames64);
        ZQBench::WaitUntil([&] { return c.sent.load() * 64 >= clientBytes; });

        plainBytes += 64LL * kFrames64;
        t0 = NowNs();
        for (int i = 0; i < kFrames64; ++i) SendAll(s, one.data(), one.size());
        if (!plainPeer.WaitBytes(plainBytes)) return state.SkipWithError("frames lost");
        perFrame.Add(NowNs() - t0, kFrames64);

        plainBytes += static_cast<long long>(all.size());
        t0 = NowNs();
        SendAll(s, all.data(), all.size());
        if (!plainPeer.WaitBytes(plainBytes)) return state.SkipWithError("frames lost");
        batched.Add(NowNs() - t0, kFrames64);
    }
    state.SetItemsProcessed(state.iterations() * kFrames64);
    client.Record("send64.client");
    perFrame.Record("send64.plain");
    batched.Record("send64.batched");
    CloseSocket(s);
}
BENCHMARK(BM_Send64)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The same frames read by a bare socket with one recv() per frame.
class PlainFrameReader {
public:
    PlainFrameReader(SocketHandle s, int frameSize) : socket(s), frameSize(frameSize) {
        thread = std::thread([this] { Run(); });
    }
    ~PlainFrameReader() {
        ShutdownSocket(socket);
        thread.join();
        CloseSocket(socket);
    }
    std::atomic<long> frames{0};

private:
    void Run() {
        std::vector<char> buf(static_cast<size_t>(frameSize));
        for (;;) {
            int got = 0;
            while (got < frameSize) {
                int n = RecvSome(socket, buf.data() + got, frameSize - got);
                if (n <= 0) return;
                got += n;
            }
            ++frames;
        }
    }
    SocketHandle socket;
    int frameSize;
    std::thread thread;
};


// Frames received: the peer writes count frames of size bytes in one write;
// the time runs until the client has handed the last one over; against a bare
// socket reading the same frames with one recv() per frame. They alternate;
// the reported time is the client's.
void ReceiveAgainstPlain(benchmark::State& state, int size, int count, const char* clientName,
                         const char* plainName) {
    Listener clientListener, plainListener;
    BenchClient c(size);
    if (!c.Connect(clientListener.Port())) return state.SkipWithError("no link");
    SocketHandle clientPeer = clientListener.AcceptOne();
    PlainFrameReader reader(PlainConnect(plainListener.Port()), size);
    SocketHandle plainPeer = plainListener.AcceptOne();
    std::string all = Frames(count, size);
    Rate client, plain;
    long expected = 0;
    for (auto _ : state) {
        expected += count;
        std::int64_t t0 = NowNs();
        SendAll(clientPeer, all.data(), all.size());
        ZQBench::WaitUntil([&] { return c.frames.load() >= expected; });
        client.Time(state, t0, count);

        t0 = NowNs();
        SendAll(plainPeer, all.data(), all.size());
        ZQBench::WaitUntil([&] { return reader.frames.load() >= expected; });
        plain.Add(NowNs() - t0, count);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * count * size);
    client.Record(clientName);
    plain.Record(plainName);
    c.client->impl->Disconnect();
    CloseSocket(clientPeer);
    CloseSocket(plainPeer);
}

// 64-byte frames, kFrames64 per write.
void BM_Recv64(benchmark::State& state) { ReceiveAgainstPlain(state, 64, kFrames64, "recv64.client", "recv64.plain"); }
BENCHMARK(BM_Recv64)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Frames of 1024 bytes, 64 per write.
void BM_ClientReceive1K(benchmark::State& state) {
    ReceiveAgainstPlain(state, 1024, 64, "recv1k.client", "recv1k.plain");
}
BENCHMARK(BM_ClientReceive1K)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

const std::vector<ZQBench::Ratio> kRatios = {
    {"idle-link send latency, median", "idle.client", "idle.plain", false, "<= 2"},
    {"idle-link send latency, worker woken (no direct write)", "idle.woken", "idle.plain", false, "none"},
    {"64-byte frames sent, against one send() per frame", "send64.client", "send64.plain", true, ">= 2"},
    {"64-byte frames sent, against one batched send()", "send64.client", "send64.batched", true, "none"},
    {"64-byte frames received, against one recv() per frame", "recv64.client", "recv64.plain", true, ">= 1"},
    {"1 KiB frames received, against one recv() per frame", "recv1k.client", "recv1k.plain", true, "none"},
};

}  // namespace

ZQ_BENCHMARK_MAIN_WITH_RATIOS(kRatios)
