// A trading host: starts the scripted trading server in-process with its test
// account, logs in through the library's object interface, follows the
// initialisation chain to ready and prints the books the library reported, as
// a terminal would; then feeds one market price and shows the revaluation.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "IZQTradeApi.h"
#include "ZQHostText.h"
#include "ZQTestTradeData.h"
#include "ZQTestTradeServer.h"

namespace {

// A text field: up to its first zero byte, never past its width.
template <size_t N>
std::string Text(const char (&field)[N]) {
    return Utf8FromGbk(field, strnlen(field, N));
}

class Host : public IZQTradeSpi {
public:
    void OnServerConnected() override { std::printf("connected to the trading server\n"); }
    void OnServerDisconnected() override {
        std::printf("link to the trading server lost\n");
        Signal([this] { ++disconnects; });
    }
    void OnRspLogin(const ZQLoginRecord* rec, const ZQRspInfo* rsp, bool) override {
        if (rec)
            std::printf("logged in, trading day %s\n", Text(rec->tradingDay).c_str());
        else
            std::printf("login refused: %d %s\n", rsp ? rsp->errorId : 0, rsp ? Text(rsp->errorMsg).c_str() : "");
    }
    void OnProgress(bool done, double percent, const char* text) override {
        std::printf("[%5.1f%%]%s %s\n", percent, done ? " done" : "", Utf8FromGbk(text, std::strlen(text)).c_str());
        if (done) Signal([this] { ready = true; });
    }
    void OnOrder(const ZQOrderInfo* o) override {
        Keep([&] { orders.push_back(*o); });
    }
    void OnTrade(const ZQTradeInfo* t) override {
        Keep([&] { trades.push_back(*t); });
    }
    void OnPosition(const ZQPositionInfo* p) override {
        Keep([&] { positions[Text(p->instrument) + " " + p->posDirection] = *p; });
    }
    void OnFund(const ZQFundInfo* f) override {
        Keep([&] { fund = *f; });
    }
    void OnNotice(const ZQNoticeInfo* n) override {
        Keep([&] { notices.push_back(Text(n->text)); });
    }

    bool WaitReady() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [this] { return ready; });
    }
    void WaitDisconnect() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(5), [this] { return disconnects > 0; });
    }

    void PrintBooks() {
        PrintOrdersAndTrades();
        PrintPositionsAndFund();
    }
    void PrintOrdersAndTrades() {
        std::lock_guard<std::mutex> lock(mutex);
        std::printf("instruments held:\n");
        std::map<std::string, std::string> instruments;
        for (auto& e : positions)
            instruments[Text(e.second.instrument)] = Text(e.second.instrumentName) + " on " + Text(e.second.exchangeName);
        for (auto& e : instruments) std::printf("  %-8s %s\n", e.first.c_str(), e.second.c_str());
        std::printf("orders:\n");
        for (auto& o : orders)
            std::printf("  #%d %s %s %s %d @ %.2f status %c, traded %d\n", o.orderId, Text(o.instrument).c_str(),
                        o.direction == ZQDirectionBuy ? "buy" : "sell", o.offsetFlag == ZQOffsetOpen ? "open" : "close",
                        o.volume, o.price, o.status, o.tradedVolume);
        std::printf("trades:\n");
        for (auto& t : trades)
            std::printf("  #%d %s %s %d @ %.2f at %s %s\n", t.tradeId, Text(t.instrument).c_str(),
                        t.direction == ZQDirectionBuy ? "buy" : "sell", t.volume, t.price, Text(t.tradeDate).c_str(),
                        Text(t.tradeTime).c_str());
        for (auto& n : notices) std::printf("notice: %s\n", n.c_str());
    }
    void PrintPositionsAndFund() {
        std::lock_guard<std::mutex> lock(mutex);
        std::printf("positions:\n");
        for (auto& e : positions) {
            const ZQPositionInfo& p = e.second;
            std::printf("  %-8s %-5s %d+%d at %.2f (position price %.2f): profit %.2f, open profit %.2f\n",
                        Text(p.instrument).c_str(), p.posDirection == ZQPosDirectionLong ? "long" : "short",
                        p.yesterdayVolume, p.todayVolume, p.lastPrice, p.positionPrice, p.positionProfit, p.openProfit);
        }
        std::printf("fund %s (%s): equity %.2f, available %.2f, position profit %.2f, margin %.2f, risk %.2f%%\n",
                    Text(fund.account).c_str(), Text(fund.currency).c_str(), fund.equity, fund.available,
                    fund.positionProfit, fund.margin, fund.riskRatio);
    }

private:
    template <typename F>
    void Signal(F f) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            f();
        }
        changed.notify_all();
    }
    template <typename F>
    void Keep(F f) {
        std::lock_guard<std::mutex> lock(mutex);
        f();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool ready = false;
    int disconnects = 0;
    std::vector<ZQOrderInfo> orders;
    std::vector<ZQTradeInfo> trades;
    std::map<std::string, ZQPositionInfo> positions;
    ZQFundInfo fund{};
    std::vector<std::string> notices;
};

ZQDepthMarketData Price(const char* instrument, double lastPrice) {
    const std::string bytes = ZQTest::DepthMarketDataBytes(instrument, lastPrice);
    ZQDepthMarketData md;
    std::memcpy(&md, bytes.data(), sizeof md);
    return md;
}

}  // namespace

int main() {
    ZQTest::CZQTestTradeServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "cannot start the test server\n");
        return 1;
    }
    ZQTest::InstallTradeData(server);
    Host host;
    IZQTradeApi* api = IZQTradeApi::createTradeApi();
    if (!api) return 1;
    api->SetTradeSpi(&host);
    std::string address = server.Address();
    std::printf("logging in at %s\n", address.c_str());
    if (api->Login(address.c_str(), "demo01", "demo-password") != 0) return 1;
    if (!host.WaitReady()) {
        std::fprintf(stderr, "the initialisation chain did not complete\n");
        return 1;
    }
    host.PrintBooks();

    // Market data is valued on this thread, which also hears the changes.
    std::printf("market data: rb2705 at 3530\n");
    ZQDepthMarketData md = Price("rb2705", 3530);
    api->PushDepthMarketData(&md);
    host.PrintPositionsAndFund();

    api->Close();
    host.WaitDisconnect();
    api->SetTradeSpi(nullptr);
    return 0;
}
