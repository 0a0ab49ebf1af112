// Host-side recorders for the trading tests: a callback object and a callback
// table that log every event with its thread and a copy of what it carried.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "IZQTradeApi.h"
#include "ZQTradeWireRecords.h"

namespace ZQTest {

// Holds copies and no pointers, so a test can inspect an event after the callback has returned and
// the library has reused or freed its buffers. Fields that do not apply to a callback keep their
// defaults.
struct HostEvent {
    std::string channel;  // "spi" or "table"
    std::string name;
    // Filled in by HostLog::Add, which overwrites whatever the caller put here.
    std::thread::id thread;
    bool flag = false;     // isLast, or done for OnProgress
    // The progress value for OnProgress on a spi channel; events of the callback table store their
    // entry number here instead.
    double percent = 0;
    std::string text;      // progress text, or rsp errorMsg
    int errorId = 0;
    std::string bytes;     // a copy of the record handed over
    bool null = false;     // the record pointer was null
    std::string body;      // text behind the record's pointer (the statement)
    bool rspNull = false;  // the ZQRspInfo pointer was null
};

// Collects events from the callback thread while the test thread waits or reads. One mutex guards
// the list, and readers get copies, so no reference into the list escapes the lock.
class HostLog {
public:
    // One log for the whole process, never destroyed: the library's callback
    // thread outlives any test and may still be inside a callback when it ends.
    static HostLog& Shared() {
        static HostLog* log = new HostLog;
        return *log;
    }
    // Tests share one log, so counts from an earlier test remain until this is called. A callback
    // still in progress can add its event after the clear.
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        events.clear();
    }
    // Must run on the thread that delivered the callback, because the thread id is taken here and
    // not passed in.
    void Add(HostEvent e) {
        e.thread = std::this_thread::get_id();
        {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(std::move(e));
        }
        // Notified after the lock is released, so a woken waiter does not block on it at once. All
        // waiters are woken because each may be waiting for a different name.
        cv.notify_all();
    }
    std::vector<HostEvent> Events() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    // Filters a snapshot, so events that arrive during the loop are not included. The default
    // channel leaves out what the callback table logged under the same name.
    std::vector<HostEvent> Named(const std::string& name, const std::string& channel = "spi") {
        std::vector<HostEvent> out;
        for (auto& e : Events())
            if (e.name == name && e.channel == channel) out.push_back(e);
        return out;
    }
    // Returns true once at least count matching events are in the log, and false on timeout.
    // Events logged before the call count too: waiting for 2 when one is already there needs just
    // one more.
    bool Wait(const std::string& name, size_t count, int timeoutMs, const std::string& channel = "spi") {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate runs with the mutex held, so it walks the list directly. Calling Events()
        // or Named() here would lock the same non-recursive mutex again.
        return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            size_t n = 0;
            for (auto& e : events)
                if (e.name == name && e.channel == channel) ++n;
            return n >= count;
        });
    }

private:
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<HostEvent> events;
};

// Takes the record's sizeof(T) bytes as they are, embedded zeros included. A pointer inside the
// record is copied as an address only, so text behind it needs its own copy. Null gives an empty
// string.
template <typename T>
std::string Copy(const T* p) {
    return p ? std::string(reinterpret_cast<const char*>(p), sizeof(T)) : std::string();
}

// A null rsp leaves errorId at 0, the same as a success, so tests have to look at rspNull to tell
// them apart.
inline HostEvent Rsp(const char* name, const ZQRspInfo* rsp, bool isLast) {
    HostEvent e;
    e.name = name;
    e.flag = isLast;
    e.rspNull = rsp == nullptr;
    if (rsp) {
        e.errorId = rsp->errorId;
        // The length is bounded by the field, since a message that fills it has no terminator.
        e.text = std::string(rsp->errorMsg, strnlen(rsp->errorMsg, sizeof rsp->errorMsg));
    }
    return e;
}

template <typename T>
HostEvent Record(const char* name, const T* rec) {
    HostEvent e;
    e.name = name;
    e.bytes = Copy(rec);
    e.null = rec == nullptr;
    return e;
}

// Callbacks build an event and pass it to the private Add, which sets the channel before logging.
// The HostLog is held by reference and has to outlive this object and any callback still running
// on it.
class RecordingSpi : public IZQTradeSpi {
public:
    // A different channel name keeps two recorders apart in one log.
    explicit RecordingSpi(HostLog& log, const char* channel = "spi") : log(log), channel(channel) {}

    void OnServerConnected() override { Add(Named("OnServerConnected")); }
    void OnServerDisconnected() override { Add(Named("OnServerDisconnected")); }
    void OnRspLogin(const ZQLoginRecord* rec, const ZQRspInfo* rsp, bool isLast) override {
        HostEvent e = Rsp("OnRspLogin", rsp, isLast);
        e.bytes = Copy(rec);
        e.null = rec == nullptr;
        Add(e);
    }
    void OnRspLogout(const ZQRspInfo* rsp, bool isLast) override { Add(Rsp("OnRspLogout", rsp, isLast)); }
    // The payload has no type here, so its size is unknown; only whether it was null is recorded
    // and bytes stays empty.
    void OnRspQryConfirmSettlementInfo(const void* payload, const ZQRspInfo* rsp, bool isLast) override {
        HostEvent e = Rsp("OnRspQryConfirmSettlementInfo", rsp, isLast);
        e.null = payload == nullptr;
        Add(e);
    }
    void OnRspConfirmSettlementInfo(const void* payload, const ZQRspInfo* rsp, bool isLast) override {
        HostEvent e = Rsp("OnRspConfirmSettlementInfo", rsp, isLast);
        e.null = payload == nullptr;
        Add(e);
    }
    void OnRspQryAvailableOpenVolume(const void* payload, const ZQRspInfo* rsp, bool isLast) override {
        HostEvent e = Rsp("OnRspQryAvailableOpenVolume", rsp, isLast);
        e.null = payload == nullptr;
        Add(e);
    }
    void OnProgress(bool done, double percent, const char* text) override {
        HostEvent e = Named("OnProgress");
        e.flag = done;
        e.percent = percent;
        // Building a std::string from a null pointer is undefined, so a missing text is logged as
        // empty.
        e.text = text ? text : "";
        Add(e);
    }
    void OnAccountInfo(const ZQAccountInfo* info) override { Add(Record("OnAccountInfo", info)); }
    void OnOrder(const ZQOrderInfo* order) override { Add(Record("OnOrder", order)); }
    void OnTrade(const ZQTradeInfo* trade) override { Add(Record("OnTrade", trade)); }
    void OnPosition(const ZQPositionInfo* position) override { Add(Record("OnPosition", position)); }
    void OnFund(const ZQFundInfo* fund) override { Add(Record("OnFund", fund)); }
    void OnNotice(const ZQNoticeInfo* notice) override { Add(Record("OnNotice", notice)); }
    void OnAccountText(const ZQAccountTextPush* payload) override { Add(Record("OnAccountText", payload)); }
    void OnInstrumentStatus(const ZQInstrumentStatusRecord* rec) override { Add(Record("OnInstrumentStatus", rec)); }
    void OnRspQrySubAccountFund(const ZQFundInfo* fund) override { Add(Record("OnRspQrySubAccountFund", fund)); }
    void OnRspOrderInsert(const ZQOrderInfo* order, ZQRspInfo* rsp, bool isLast) override {
        Add(WithRecord(Rsp("OnRspOrderInsert", rsp, isLast), order));
    }
    void OnRspCancelOrderAction(const ZQCancelOrderRequest* payload, const ZQRspInfo* rsp, bool isLast) override {
        Add(WithRecord(Rsp("OnRspCancelOrderAction", rsp, isLast), payload));
    }
    void OnRspModifyPassword(const ZQModifyPasswordRequest* rec, const ZQRspInfo* rsp, bool isLast) override {
        Add(WithRecord(Rsp("OnRspModifyPassword", rsp, isLast), rec));
    }
    void OnRspQryTradeRate(const ZQTradeRateInfo* rate, const ZQRspInfo* rsp, bool isLast) override {
        Add(WithRecord(Rsp("OnRspQryTradeRate", rsp, isLast), rate));
    }
    void OnRspQrySettlementInfo(const ZQSettlementInfo* info, const ZQRspInfo* rsp, bool isLast) override {
        HostEvent e = WithRecord(Rsp("OnRspQrySettlementInfo", rsp, isLast), info);
        // The statement is copied during the callback and by length, so it needs no terminator.
        // The check for a positive length comes before the cast, because -1 would turn into a huge
        // size_t.
        if (info && info->text && info->textLength > 0) e.body.assign(info->text, static_cast<size_t>(info->textLength));
        Add(e);
    }

private:
    // Adds the record to an event that already carries the rsp fields. The event is passed by
    // value, so the result of Rsp() can be handed straight in.
    template <typename T>
    static HostEvent WithRecord(HostEvent e, const T* rec) {
        e.bytes = Copy(rec);
        e.null = rec == nullptr;
        return e;
    }
    static HostEvent Named(const char* name) {
        HostEvent e;
        e.name = name;
        return e;
    }
    void Add(HostEvent e) {
        e.channel = channel;
        log.Add(std::move(e));
    }
    HostLog& log;
    std::string channel;
};

// A callback table whose entries log into one HostLog, with the entry's number.
struct RecordingTable {
    // Returns a reference so that a test can assign the target log. It starts as null, and events
    // are dropped until it is set. The pointer itself has no lock, so set it before callbacks can
    // arrive.
    static HostLog*& Log() {
        static HostLog* log = nullptr;
        return log;
    }
    // The entry number travels in percent, so a test can tell which table entry was called as well
    // as its name.
    static void Add(const char* name, int entry) {
        HostEvent e;
        e.channel = "table";
        e.name = name;
        e.percent = entry;
        if (Log()) Log()->Add(e);
    }
    // The lambdas capture nothing and reach the log through the static Log(). They also ignore
    // their arguments, so a table event has empty bytes, and null stays false even if a null
    // record was passed. Numbers 0 to 21 are each used once; a new callback needs an entry here
    // with its own number to be logged.
    static ZQMsgCallBackTable Make() {
        ZQMsgCallBackTable t;
        t.OnServerConnected = [] { Add("OnServerConnected", 0); };
        t.OnServerDisconnected = [] { Add("OnServerDisconnected", 1); };
        t.OnRspLogin = [](const ZQLoginRecord*, const ZQRspInfo*, bool) { Add("OnRspLogin", 2); };
        t.OnRspLogout = [](const ZQRspInfo*, bool) { Add("OnRspLogout", 3); };
        t.OnRspQryConfirmSettlementInfo = [](const void*, const ZQRspInfo*, bool) { Add("OnRspQryConfirmSettlementInfo", 4); };
        t.OnRspQrySettlementInfo = [](const ZQSettlementInfo*, const ZQRspInfo*, bool) { Add("OnRspQrySettlementInfo", 5); };
        t.OnRspConfirmSettlementInfo = [](const void*, const ZQRspInfo*, bool) { Add("OnRspConfirmSettlementInfo", 6); };
        t.OnRspModifyPassword = [](const ZQModifyPasswordRequest*, const ZQRspInfo*, bool) { Add("OnRspModifyPassword", 7); };
        // The 8 is the entry number; the progress value passed to the callback is discarded.
        t.OnProgress = [](bool, double, const char*) { Add("OnProgress", 8); };
        t.OnAccountInfo = [](const ZQAccountInfo*) { Add("OnAccountInfo", 9); };
        t.OnOrder = [](const ZQOrderInfo*) { Add("OnOrder", 10); };
        t.OnTrade = [](const ZQTradeInfo*) { Add("OnTrade", 11); };
        t.OnPosition = [](const ZQPositionInfo*) { Add("OnPosition", 12); };
        t.OnFund = [](const ZQFundInfo*) { Add("OnFund", 13); };
        t.OnNotice = [](const ZQNoticeInfo*) { Add("OnNotice", 14); };
        t.OnAccountText = [](const ZQAccountTextPush*) { Add("OnAccountText", 15); };
        t.OnRspQrySubAccountFund = [](const ZQFundInfo*) { Add("OnRspQrySubAccountFund", 16); };
        t.OnRspOrderInsert = [](const ZQOrderInfo*, ZQRspInfo*, bool) { Add("OnRspOrderInsert", 17); };
        t.OnRspCancelOrderAction = [](const ZQCancelOrderRequest*, const ZQRspInfo*, bool) { Add("OnRspCancelOrderAction", 18); };
        t.OnRspQryTradeRate = [](const ZQTradeRateInfo*, const ZQRspInfo*, bool) { Add("OnRspQryTradeRate", 19); };
        t.OnInstrumentStatus = [](const ZQInstrumentStatusRecord*) { Add("OnInstrumentStatus", 20); };
        t.OnRspQryAvailableOpenVolume = [](const void*, const ZQRspInfo*, bool) { Add("OnRspQryAvailableOpenVolume", 21); };
        return t;
    }
};

}  // namespace ZQTest
