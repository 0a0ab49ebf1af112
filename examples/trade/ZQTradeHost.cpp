// A trading host: starts the scripted trading server in-process, logs in through
// the library's exports and prints what the library reports, as a terminal would.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "IZQTradeApi.h"
#include "ZQHostText.h"
#include "ZQTestTradeServer.h"

namespace {

std::mutex mutex;
std::condition_variable changed;
int connects = 0;
int disconnects = 0;

void Notify(int& counter) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++counter;
    }
    changed.notify_all();
}

bool WaitFor(const int& counter, int atLeast) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(5), [&] { return counter >= atLeast; });
}

class Host : public IZQTradeSpi {
public:
    void OnServerConnected() override {
        std::printf("connected to the trading server\n");
        Notify(connects);
    }
    void OnServerDisconnected() override {
        std::printf("link to the trading server lost\n");
        Notify(disconnects);
    }
    void OnProgress(bool done, double percent, const char* text) override {
        std::printf("[%5.1f%%]%s %s\n", percent, done ? " done" : "", Utf8FromGbk(text, std::strlen(text)).c_str());
    }
};

}  // namespace

int main() {
    ZQTest::CZQTestTradeServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "cannot start the test server\n");
        return 1;
    }
    Host host;
    IZQTradeApi* api = IZQTradeApi::createTradeApi();
    if (!api) return 1;
    api->SetTradeSpi(&host);
    std::string address = server.Address();
    std::printf("logging in at %s\n", address.c_str());
    if (api->Login(address.c_str(), "demo01", "demo-password") != 0) return 1;
    if (!WaitFor(connects, 1)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    api->Close();
    WaitFor(disconnects, 1);
    api->SetTradeSpi(nullptr);
    return 0;
}
