// The trading library against a plain client on a bare socket, on the same
// scripted server in the same run:
//   - login to ready on the standard test account, and on an account of 10 000
//     instruments and 10 000 orders: from Login (connect included) until the
//     chain's last progress line, against a plain client that connects and
//     sends the same requests the library sent, each after the last frame of
//     the answer before, reading the answers with 64 KiB reads;
//   - ReqOrderInsert on an idle, ready link until the server has parsed the
//     frame, against one send() of the same frame bytes.
// The ratios are printed at the end; bench/README.md has the figures of a run.
//
//   build/bench/ZQTradeBench
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ZQBenchSupport.h"
#include "ZQPlatformSocket.h"
#include "ZQPlatformTime.h"
#include "ZQTestTradeData.h"
#include "ZQTestTradeServer.h"
#include "ZQTradeApi.h"

namespace {

using namespace ZQPlatform;
using ZQBench::NowNs;

constexpr std::int32_t kHeartbeat = 1;
constexpr std::int32_t kReqOrderInsert = 16037;
constexpr std::int32_t kReqTerminalInfo = 16043;
constexpr std::int64_t kWaitNs = 20'000'000'000LL;

// Stamps the chain's last progress line on the callback thread itself.
class ReadySpi : public IZQTradeSpi {
public:
    void OnProgress(bool done, double, const char*) override {
        if (!done) return;
        readyNs = NowNs();
        ++ready;
    }
    std::atomic<int> ready{0};
    std::atomic<std::int64_t> readyNs{0};
};

// A trading object made and ended by the benchmark, as the tests do.
class Library {
public:
    Library() { api->SetTradeSpi(&spi); }
    ~Library() { api.reset(); }
    // Login until the chain has finished; the time taken, or -1.
    std::int64_t LoginReady(const std::string& address) {
        int before = spi.ready.load();
        std::int64_t t0 = NowNs();
        if (api->Login(address.c_str(), "acct01", "secret") != 0) return -1;
        if (!ZQBench::WaitUntil([&] { return spi.ready.load() != before; }, kWaitNs)) return -1;
        return spi.readyNs.load() - t0;
    }
    ReadySpi spi;
    std::unique_ptr<CZQTradeApi> api{new CZQTradeApi};
};

// The plain client: a bare socket and a 64 KiB read buffer cut into frames.
class PlainClient {
public:
    explicit PlainClient(int port) {
        socket = OpenTcp4();
        if (socket != kInvalidSocket && !ConnectIPv4(socket, "127.0.0.1", port, 5000)) {
            CloseSocket(socket);
            socket = kInvalidSocket;
        }
        if (socket != kInvalidSocket) SetNoDelay(socket);
    }
    ~PlainClient() { CloseSocket(socket); }
    bool Ok() const { return socket != kInvalidSocket; }
    bool Send(const std::string& frame) { return ZQBench::SendAll(socket, frame.data(), frame.size()); }
    // Reads frames until one whose last-frame flag is '1'.
    bool UntilLast() {
        for (;;) {
            while (end - begin >= 43) {
                std::int32_t total;
                std::memcpy(&total, buf.data() + begin, 4);
                if (total < 43 || total > static_cast<std::int32_t>(buf.size())) return false;
                if (end - begin < static_cast<size_t>(total)) break;
                char last = buf[begin + 12];
                begin += static_cast<size_t>(total);
                if (last == '1') return true;
            }
            if (begin > 0) {
                std::memmove(buf.data(), buf.data() + begin, end - begin);
                end -= begin;
                begin = 0;
            }
            int n = RecvSome(socket, buf.data() + end, static_cast<int>(buf.size() - end));
            if (n <= 0) return false;
            end += static_cast<size_t>(n);
        }
    }

private:
    SocketHandle socket = kInvalidSocket;
    std::vector<char> buf = std::vector<char>(64 * 1024);
    size_t begin = 0;
    size_t end = 0;
};

// The requests the library sent on its newest link, in order.
std::vector<ZQTest::TradeFrame> LoginRequests(const ZQTest::CZQTestTradeServer& server) {
    return server.Frames(server.ConnectionCount() - 1);
}

bool Answered(std::int32_t msgId) { return msgId != kHeartbeat && msgId != kReqTerminalInfo; }

// Connects and sends the requests, each after the answer to the one before.
std::int64_t PlainLoginReady(int port, const std::vector<ZQTest::TradeFrame>& requests) {
    std::int64_t t0 = NowNs();
    PlainClient c(port);
    if (!c.Ok()) return -1;
    for (const auto& request : requests) {
        if (!c.Send(request.raw)) return -1;
        if (Answered(request.msgId) && !c.UntilLast()) return -1;
    }
    return NowNs() - t0;
}

ZQTest::TradeDataSet LargeAccount() {
    ZQTest::TradeDataSet d = ZQTest::StandardTradeData();
    d.instruments.clear();
    d.orders.clear();
    char code[16];
    for (int i = 0; i < 10000; ++i) {
        std::snprintf(code, sizeof code, "in%05d", i);
        d.instruments.push_back(ZQTest::InstrumentRow(code, "SHFE", "instrument", 10, 500, "CNY"));
        ZQTest::TestOrder o;
        o.orderId = 100000 + i;
        o.instrument = code;
        o.price = 3500 + i % 100;
        o.volume = 1 + i % 7;
        o.status = i % 3 == 0 ? '0' : '3';
        o.orderText = "order";
        o.exchangeName = "SHFE";
        o.orderRef = "000000000001";
        d.orders.push_back(ZQTest::OrderRow(o));
    }
    return d;
}

size_t FrameCount(const ZQTest::TradeDataSet& d) {
    // Each answer is one frame per row, or one header-only frame; and the login answer.
    const std::vector<std::string>* lists[] = {&d.exchanges, &d.instruments, &d.accountInfo, &d.cashMovements,
                                               &d.orders,    &d.trades,      &d.funds,       &d.rates,
                                               &d.positions, &d.notices};
    size_t n = 1;
    for (auto* l : lists) n += l->empty() ? 1 : l->size();
    return n;
}

// Alternates library and plain logins, so that both meet the same machine state.
void LoginToReady(benchmark::State& state, const ZQTest::TradeDataSet& data, const char* libraryName,
                  const char* plainName) {
    ZQTest::CZQTestTradeServer server;
    ZQTest::InstallTradeData(server, data);
    if (!server.Start()) return state.SkipWithError("no server");
    Library lib;
    // A first login, untimed: it gives the requests the plain client replays.
    if (lib.LoginReady(server.Address()) < 0) return state.SkipWithError("no first login");
    std::vector<ZQTest::TradeFrame> requests = LoginRequests(server);
    lib.api->Close();
    ZQBench::Samples libraryTimes, plainTimes;
    for (auto _ : state) {
        std::int64_t t = lib.LoginReady(server.Address());
        if (t < 0) return state.SkipWithError("login did not finish");
        libraryTimes.Add(t);
        state.SetIterationTime(static_cast<double>(t) / 1e9);
        lib.api->Close();
        std::int64_t p = PlainLoginReady(server.Port(), requests);
        if (p < 0) return state.SkipWithError("plain login did not finish");
        plainTimes.Add(p);
    }
    state.counters["frames"] = static_cast<double>(FrameCount(data));
    state.counters["library_median_ms"] = libraryTimes.Quantile(0.5) / 1e6;
    state.counters["plain_median_ms"] = plainTimes.Quantile(0.5) / 1e6;
    ZQBench::Record(libraryName, libraryTimes.Quantile(0.5));
    ZQBench::Record(plainName, plainTimes.Quantile(0.5));
}

void BM_LoginToReady_Standard(benchmark::State& state) {
    LoginToReady(state, ZQTest::StandardTradeData(), "login.standard.library", "login.standard.plain");
}
BENCHMARK(BM_LoginToReady_Standard)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_LoginToReady_10kInstruments10kOrders(benchmark::State& state) {
    LoginToReady(state, LargeAccount(), "login.large.library", "login.large.plain");
}
BENCHMARK(BM_LoginToReady_10kInstruments10kOrders)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

// ReqOrderInsert on a ready, idle link until the server has the whole frame,
// against one send() of the same frame on a bare socket to the same server.
void BM_OrderInsertToServer(benchmark::State& state) {
    ZQTest::CZQTestTradeServer server;
    ZQTest::InstallTradeData(server);
    std::atomic<long> arrivals{0};
    std::atomic<std::int64_t> arrivalNs{0};
    server.On(kReqOrderInsert, [&](const ZQTest::TradeFrame&) {
        arrivalNs = NowNs();
        ++arrivals;
        return std::vector<std::string>{};  // no answer: the link stays idle
    });
    if (!server.Start()) return state.SkipWithError("no server");
    Library lib;
    if (lib.LoginReady(server.Address()) < 0) return state.SkipWithError("no login");
    PlainClient plain(server.Port());
    if (!plain.Ok()) return state.SkipWithError("no plain link");
    std::minstd_rand rng(4321);
    auto waitArrival = [&](long n) { return ZQBench::WaitUntil([&] { return arrivals.load() >= n; }, kWaitNs); };
    std::string frame;
    ZQBench::Samples libraryTimes, plainTimes;
    long expected = 0;
    for (auto _ : state) {
        SleepMs(1 + static_cast<int>(rng() % 3));
        int ref = 0;
        std::int64_t t0 = NowNs();
        if (lib.api->ReqOrderInsert("rb2705", '0', '0', '1', 1, '0', 3500.0, 0, &ref) != 0)
            return state.SkipWithError("order refused");
        if (!waitArrival(++expected)) return state.SkipWithError("order lost");
        std::int64_t t = arrivalNs.load() - t0;
        libraryTimes.Add(t);
        state.SetIterationTime(static_cast<double>(t) / 1e9);

        if (frame.empty()) frame = server.FramesWithId(kReqOrderInsert).back().raw;
        SleepMs(1 + static_cast<int>(rng() % 3));
        t0 = NowNs();
        if (!plain.Send(frame)) return state.SkipWithError("plain send failed");
        if (!waitArrival(++expected)) return state.SkipWithError("plain order lost");
        plainTimes.Add(arrivalNs.load() - t0);
    }
    libraryTimes.Report(state, "library");
    plainTimes.Report(state, "plain");
    ZQBench::Record("order.library", libraryTimes.Quantile(0.5));
    ZQBench::Record("order.plain", plainTimes.Quantile(0.5));
}
BENCHMARK(BM_OrderInsertToServer)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

const std::vector<ZQBench::Ratio> kRatios = {
    {"ReqOrderInsert to the server, median", "order.library", "order.plain", false, "<= 2"},
    {"login to ready, standard account, median", "login.standard.library", "login.standard.plain", false, "<= 3"},
    {"login to ready, 10k instruments + 10k orders, median", "login.large.library", "login.large.plain", false,
     "<= 1.3"},
};

}  // namespace

ZQ_BENCHMARK_MAIN_WITH_RATIOS(kRatios)
