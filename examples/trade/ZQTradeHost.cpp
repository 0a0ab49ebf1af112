// A trading host: starts the scripted trading server in-process with its test
// account and order desk, logs in through the library's object interface,
// follows the initialisation chain to ready and prints the books the library
// reported, as a terminal would; then revalues on one market price, queries the
// fund and the rates, inserts an order and cancels it, has one refused, reads
// and confirms the settlement statement, and logs out.
#include <chrono>
#include <cstdarg>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "IZQTradeApi.h"
#include "ZQHostText.h"
#include "ZQTestTradeData.h"
#include "ZQTestTradeDesk.h"
#include "ZQTestTradeServer.h"

namespace {

// A text field: up to its first zero byte, never past its width.
template <size_t N>
std::string Text(const char (&field)[N]) {
    return Utf8FromGbk(field, strnlen(field, N));
}

// The error part of an answer: its code and catalogue text.
std::string Outcome(const ZQRspInfo* rsp) {
    // An answer without an error part gives an empty text, which is distinct from "ok" for code 0.
    if (!rsp) return "";
    if (rsp->errorId == 0) return "ok" + (rsp->errorMsg[0] ? " \"" + Text(rsp->errorMsg) + "\"" : std::string());
    return "error " + std::to_string(rsp->errorId) + " \"" + Text(rsp->errorMsg) + "\"";
}

const char* Side(char direction) { return direction == ZQDirectionBuy ? "buy" : "sell"; }

const char* Offset(char offsetFlag) {
    switch (offsetFlag) {
        case ZQOffsetOpen: return "open";
        case ZQOffsetCloseToday: return "close today";
        default: return "close";
    }
}

// Every callback of the library runs on its callback thread (except those of
// the calling thread named in the header); the host keeps what it hears, and
// the lines it would print, under one mutex, and prints from the main thread
// each time it has waited for something.
class Host : public IZQTradeSpi {
public:
    void OnServerConnected() override { Say("connected to the trading server\n"); }
    void OnServerDisconnected() override {
        // The line is queued before the counter changes, here and in the answers below, so a Wait
        // that sees the new count also prints the line in its Flush.
        Say("link to the trading server lost\n");
        Signal([this] { ++disconnects; });
    }
    void OnRspLogin(const ZQLoginRecord* rec, const ZQRspInfo* rsp, bool) override {
        if (rec)
            Say("logged in, trading day %s\n", Text(rec->tradingDay).c_str());
        else
            Say("login refused: %s\n", Outcome(rsp).c_str());
        // Kept because Trade asks for the settlement statement of this day. After a refusal
        // nothing is signalled but the printed line, so main's wait for ready runs into its time
        // limit.
        if (rec) Signal([&] { tradingDay = Text(rec->tradingDay); });
    }
    void OnRspLogout(const ZQRspInfo* rsp, bool) override {
        Say("logout answer: %s\n", Outcome(rsp).c_str());
        Signal([this] { ++logouts; });
    }
    void OnProgress(bool done, double percent, const char* text) override {
        Say("[%5.1f%%]%s %s\n", percent, done ? " done" : "", Utf8FromGbk(text, std::strlen(text)).c_str());
        // Steps before the last one only print; main goes on to Trade when the step marked done
        // has set ready.
        if (done) Signal([this] { ready = true; });
    }
    void OnOrder(const ZQOrderInfo* o) override {
        // Each report is appended, so one order can appear several times as its status changes.
        // FindOrder relies on the newest being last.
        Signal([&] { orders.push_back(*o); });
    }
    void OnTrade(const ZQTradeInfo* t) override {
        Signal([&] { trades.push_back(*t); });
    }
    void OnPosition(const ZQPositionInfo* p) override {
        // Keyed by instrument and direction: a long and a short position in one instrument are two
        // entries, and a later report replaces the earlier one of its key.
        Signal([&] { positions[Text(p->instrument) + " " + p->posDirection] = *p; });
    }
    void OnFund(const ZQFundInfo* f) override {
        Signal([&] { fund = *f; });
    }
    void OnNotice(const ZQNoticeInfo* n) override {
        Signal([&] { notices.push_back(Text(n->text)); });
    }
    void OnRspOrderInsert(const ZQOrderInfo* o, ZQRspInfo* rsp, bool) override {
        Say("insert answer: order ref %d, %s %s %s %d @ %.2f: %s\n", o->orderRefNumber,
                    Text(o->instrument).c_str(), Side(o->direction), Offset(o->offsetFlag), o->volume, o->price,
                    Outcome(rsp).c_str());
        // Counts accepted and refused inserts alike, so Trade waits for more than 0 after its
        // first order and more than 1 after the refused one.
        Signal([this] { ++insertAnswers; });
    }
    void OnRspCancelOrderAction(const ZQCancelOrderRequest* payload, const ZQRspInfo* rsp, bool) override {
        Say("cancel answer for order #%d: %s\n", payload ? payload->orderId : 0, Outcome(rsp).c_str());
        Signal([this] { ++cancelAnswers; });
    }
    void OnRspQrySubAccountFund(const ZQFundInfo* f) override {
        Say("fund answer %s: static equity %.2f, equity %.2f, available %.2f, margin %.2f, risk %.2f%%\n",
                    Text(f->account).c_str(), f->staticEquity, f->equity, f->available, f->margin, f->riskRatio);
        // The answer is printed but not stored; the fund that PrintPositionsAndFund shows comes
        // from OnFund.
        Signal([this] { ++fundAnswers; });
    }
    void OnRspQryTradeRate(const ZQTradeRateInfo* r, const ZQRspInfo*, bool isLast) override {
        // No counter is needed, since the rates arrive on the thread that asked for them and Trade
        // flushes right after the call.
        Say("  1 %s = %.4f %s%s\n", Text(r->instrumentCurrency).c_str(), r->rate, Text(r->fundCurrency).c_str(),
                    isLast ? " (last)" : "");
    }
    void OnRspQrySettlementInfo(const ZQSettlementInfo* info, const ZQRspInfo* rsp, bool) override {
        if (info) {
            Say("settlement statement of %s for %s (%d bytes), %s:\n", Text(info->tradingDay).c_str(),
                        Text(info->account).c_str(), info->textLength, Outcome(rsp).c_str());
            // The length comes from the record rather than from a zero byte, and the whole text is
            // converted before it is split, so no multi-byte character is cut.
            const std::string text = Utf8FromGbk(info->text, static_cast<size_t>(info->textLength));
            // Queued line by line, because Say holds one short line. For "ab\ncd" the first pass
            // has end 2 and goes on at 3; the second finds no newline, takes end 5 and goes on at
            // 6, which ends the loop. A final newline adds no empty line.
            for (size_t at = 0; at < text.size();) {
                size_t end = text.find('\n', at);
                if (end == std::string::npos) end = text.size();
                Say("  | %s\n", text.substr(at, end - at).c_str());
                at = end + 1;
            }
        } else {
            Say("settlement statement: none, %s\n", Outcome(rsp).c_str());
        }
        Signal([this] { ++statements; });
    }
    void OnRspQryConfirmSettlementInfo(const void* payload, const ZQRspInfo* rsp, bool) override {
        // A null payload is what marks the statement as unconfirmed; the error part is printed
        // separately.
        Say("statement confirmation: %s, %s\n", payload ? "confirmed" : "not confirmed yet", Outcome(rsp).c_str());
        Signal([this] { ++confirmQueries; });
    }
    void OnRspConfirmSettlementInfo(const void*, const ZQRspInfo* rsp, bool) override {
        Say("statement confirmed: %s\n", Outcome(rsp).c_str());
        Signal([this] { ++confirmations; });
    }

    // Waits (at most a few seconds) until pred holds; pred runs under the mutex.
    bool Wait(const std::function<bool()>& pred, const char* what) {
        bool held;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The predicate is tested before the first sleep, so an answer that came in before
            // this call is not missed. After 5 seconds the result is the predicate's last value.
            held = changed.wait_for(lock, std::chrono::seconds(5), pred);
        }
        // Outside the block above because Flush takes the same mutex, which is not recursive. It
        // runs after a timeout too, so the lines heard so far still appear before the message.
        Flush();
        if (!held) std::fprintf(stderr, "gave up waiting for %s\n", what);
        return held;
    }
    void Flush() {
        std::vector<std::string> out;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Taking the whole list in one swap keeps the lock short; the callbacks can queue new
            // lines while these are written.
            out.swap(lines);
        }
        for (auto& line : out) std::fputs(line.c_str(), stdout);
    }
    // The last order record reported from index from on with an order
    // reference: references count per session, so an older order may carry it too.
    bool FindOrder(int orderRef, size_t from, ZQOrderInfo& out) {
        // Takes no lock itself: call it with the mutex held, as the predicates of Wait do. With
        // from 3 and 5 orders it looks at index 4, then 3; when nothing was added since from, it
        // finds nothing.
        for (size_t i = orders.size(); i > from; --i)
            if (orders[i - 1].orderRefNumber == orderRef) {
                out = orders[i - 1];
                return true;
            }
        return false;
    }
    size_t OrderCount() {
        // Locks by itself, so it must not be called from a predicate of Wait.
        std::lock_guard<std::mutex> lock(mutex);
        return orders.size();
    }

    void PrintBooks(IZQTradeApi& api) {
        // Copied out first so that the library can be asked without the lock. The map also merges
        // the long and short position of an instrument into one line.
        std::map<std::string, std::string> instruments;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto& e : positions)
                instruments[Text(e.second.instrument)] =
                    Text(e.second.instrumentName) + " on " + Text(e.second.exchangeName);
        }
        // Never into the library while holding the mutex that its callbacks take.
        std::printf("instruments held:\n");
        for (auto& e : instruments)
            std::printf("  %-8s %s, at most %d a order\n", e.first.c_str(), e.second.c_str(),
                        api.GetMaxInsertOrderVolume(e.first.c_str(), 0));
        // The library calls are over, so the lock can now be held to the end while the lists are
        // printed.
        std::lock_guard<std::mutex> lock(mutex);
        std::printf("orders:\n");
        for (auto& o : orders) PrintOrder(o);
        std::printf("trades:\n");
        for (auto& t : trades)
            std::printf("  #%d %s %s %d @ %.2f at %s %s\n", t.tradeId, Text(t.instrument).c_str(), Side(t.direction),
                        t.volume, t.price, Text(t.tradeDate).c_str(), Text(t.tradeTime).c_str());
        for (auto& n : notices) std::printf("notice: %s\n", n.c_str());
    }
    void PrintPositionsAndFund() {
        // The lock is held throughout, so positions and fund cannot change between two printed
        // lines.
        std::lock_guard<std::mutex> lock(mutex);
        std::printf("positions:\n");
        for (auto& e : positions) {
            const ZQPositionInfo& p = e.second;
            std::printf("  %-8s %-5s %d+%d at %.2f (position price %.2f): profit %.2f, open profit %.2f, closable %d\n",
                        Text(p.instrument).c_str(), p.posDirection == ZQPosDirectionLong ? "long" : "short",
                        p.yesterdayVolume, p.todayVolume, p.lastPrice, p.positionPrice, p.positionProfit, p.openProfit,
                        p.closableVolume);
        }
        std::printf("fund %s (%s): equity %.2f, available %.2f, position profit %.2f, margin %.2f, risk %.2f%%\n",
                    Text(fund.account).c_str(), Text(fund.currency).c_str(), fund.equity, fund.available,
                    fund.positionProfit, fund.margin, fund.riskRatio);
    }
    static void PrintOrder(const ZQOrderInfo& o) {
        std::printf("  #%d %s %s %s %d @ %.2f status %c (%s), traded %d\n", o.orderId, Text(o.instrument).c_str(),
                    Side(o.direction), Offset(o.offsetFlag), o.volume, o.price, o.status, Text(o.orderText).c_str(),
                    o.tradedVolume);
    }

    // Guards the data members below. Methods that lock it must not be called while it is held;
    // FindOrder and the predicates expect it to be held already.
    std::mutex mutex;
    std::condition_variable changed;
    bool ready = false;
    std::string tradingDay;
    int disconnects = 0, logouts = 0, insertAnswers = 0, cancelAnswers = 0, fundAnswers = 0;
    int statements = 0, confirmQueries = 0, confirmations = 0;
    // Only ever grows, so a count taken earlier stays valid as the index where newer reports
    // begin.
    std::vector<ZQOrderInfo> orders;
    std::vector<ZQTradeInfo> trades;
    std::map<std::string, ZQPositionInfo> positions;
    ZQFundInfo fund{};
    std::vector<std::string> notices;
    std::vector<std::string> lines;  // to print

private:
    void Say(const char* format, ...) {
        // Longer lines are cut to 511 characters plus the zero byte. The text is formatted before
        // the lock is taken; the lambda runs inside Signal, so it may refer to this local buffer.
        char line[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        Signal([&] { lines.push_back(line); });
    }
    // Notified under the mutex: once main has seen the change it may end and
    // destroy this host, so the callback thread must be done with it by then.
    template <typename F>
    void Signal(F f) {
        // f runs under the lock, so it may touch the guarded members but must not call Say, Signal
        // or Flush.
        std::lock_guard<std::mutex> lock(mutex);
        f();
        changed.notify_all();
    }
};

ZQDepthMarketData Price(const char* instrument, double lastPrice) {
    const std::string bytes = ZQTest::DepthMarketDataBytes(instrument, lastPrice);
    ZQDepthMarketData md;
    // Copies exactly one record, so the bytes must be at least that long; memcpy needs no
    // alignment of the string's data.
    std::memcpy(&md, bytes.data(), sizeof md);
    return md;
}

// The host's part once the library is ready. False when an answer failed to come.
bool Trade(IZQTradeApi& api, Host& host) {
    host.PrintBooks(api);
    host.PrintPositionsAndFund();
    host.Flush();

    // Market data is valued on this thread, which also hears the changes.
    std::printf("\nmarket data: rb2705 at 3530\n");
    ZQDepthMarketData md = Price("rb2705", 3530);
    api.PushDepthMarketData(&md);
    // No Wait: the changes were already heard during the push, so the books printed next hold the
    // new values.
    host.Flush();
    host.PrintPositionsAndFund();

    // The request goes out before this line is printed, and its answer may already be there. Being
    // queued, the answer still prints below, when Wait flushes.
    std::printf("\nfund query: %d\n", api.ReqQrySubAccountFund());
    if (!host.Wait([&] { return host.fundAnswers > 0; }, "the fund answer")) return false;
    std::printf("currency rates (from the library's book, on this thread):\n");
    api.ReqQryTradeRate();
    host.Flush();

    std::printf("\norder: buy 2 rb2705 to open at 3500\n");
    int orderRef = 0;
    // Taken before the insert, so that reports of the new order lie at this index or later and an
    // older order with the same reference is passed over.
    const size_t known = host.OrderCount();
    const int inserted = api.ReqOrderInsert("rb2705", ZQDirectionBuy, ZQOffsetOpen, '1', 2, '1', 3500.0, 0, &orderRef);
    std::printf("insert: %d (order ref %d)\n", inserted, orderRef);
    ZQOrderInfo order{};
    // The answer and the order report are separate callbacks, so both are awaited. The record is
    // copied into order under the mutex and can be read freely afterwards.
    if (!host.Wait([&] { return host.insertAnswers > 0 && host.FindOrder(orderRef, known, order); }, "the order"))
        return false;
    Host::PrintOrder(order);

    std::printf("\ncancel order #%d\n", order.orderId);
    std::printf("cancel: %d\n", api.ReqCancelOrderAction(order.orderId));
    // The newest record must already show the cancelled status; the answer alone could come while
    // the last report is still the working order.
    if (!host.Wait([&] { return host.cancelAnswers > 0 && host.FindOrder(orderRef, known, order) &&
                                order.status == ZQOrderStatusCancelled; },
                   "the cancellation"))
        return false;
    Host::PrintOrder(order);

    std::printf("\norder: sell 1 zz9999 to open at 10 (the desk refuses it)\n");
    std::printf("insert: %d\n", api.ReqOrderInsert("zz9999", ZQDirectionSell, ZQOffsetOpen, '1', 1, '1', 10.0, 0, nullptr));
    if (!host.Wait([&] { return host.insertAnswers > 1; }, "the refusal")) return false;

    std::string day;
    {
        std::lock_guard<std::mutex> lock(host.mutex);
        // Copied out so that the query below is made without the lock.
        day = host.tradingDay;
    }
    std::printf("\nsettlement statement query for %s: %d\n", day.c_str(), api.ReqQrySettlementInfo(day.c_str()));
    if (!host.Wait([&] { return host.statements > 0; }, "the statement")) return false;
    std::printf("confirmation query: %d\n", api.ReqQryConfirmSettlementInfo());
    if (!host.Wait([&] { return host.confirmQueries > 0; }, "the confirmation state")) return false;
    std::printf("confirm: %d\n", api.ReqConfirmSettlementInfo());
    if (!host.Wait([&] { return host.confirmations > 0; }, "the confirmation")) return false;
    std::printf("confirmation query: %d\n", api.ReqQryConfirmSettlementInfo());
    // The second query needs a count above 1, because the first one, before the confirmation, has
    // already raised it to 1.
    if (!host.Wait([&] { return host.confirmQueries > 1; }, "the confirmation state")) return false;

    std::printf("\nlogout: %d\n", api.Logout());
    return host.Wait([&] { return host.logouts > 0; }, "the logout answer");
}

}  // namespace

int main() {
    ZQTest::CZQTestTradeServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "cannot start the test server\n");
        return 1;
    }
    // The data and the desk are in place before the login, since the initialisation chain starts
    // from it.
    ZQTest::InstallTradeData(server);
    ZQTest::CZQTestTradeDesk desk(server, ZQTest::DemoDeskScript());
    Host host;
    IZQTradeApi* api = IZQTradeApi::createTradeApi();
    if (!api) return 1;
    // Set before Login so that the host hears the connection and the login answer.
    api->SetTradeSpi(&host);
    std::string address = server.Address();
    std::printf("logging in at %s\n", address.c_str());
    if (api->Login(address.c_str(), "demo01", "demo-password") != 0) return 1;
    bool done = host.Wait([&] { return host.ready; }, "the initialisation chain");
    if (done) done = Trade(*api, host);

    api->Close();
    // The closing callback must be through before the host is detached and destroyed. The exit
    // code depends on the earlier steps, not on this wait.
    host.Wait([&] { return host.disconnects > 0; }, "the link to close");
    api->SetTradeSpi(nullptr);
    return done ? 0 : 1;
}
