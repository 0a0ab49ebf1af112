// The event queue and the callback thread of the trading library.
//
// The transport's worker appends link-up, link-lost and frame events; a host
// thread appends a link-up event when Login finds the link already up. One
// callback thread, started with the first link-up event of the process, takes
// the events in order, runs the trading object's handlers under its book lock
// and calls the host. queueLock guards the queue only and is never held while
// an event is handled.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "IZQTradeApi.h"
#include "ZQTradeWireRecords.h"

class CZQTradeApi;

struct ZQTradeEvent {
    // Answers may echo passwords: the copy does not outlive the event.
    ~ZQTradeEvent();

    std::int32_t msgId = 0;  // -2 link up, -1 link lost, else the frame's id
    bool isLast = false;
    std::int32_t errorId = 0;
    char errorParam[10] = {};  // not always terminated
    std::int32_t requestId = 0;
    std::unique_ptr<char[]> payload;  // the event's own copy; null without payload
    int payloadLength = 0;
};

// A received frame as the handlers see it. A payload shorter than the record a
// handler expects counts as no payload.
struct ZQFrame {
    const char* payload;
    int length;
    ZQRspInfo* rsp;
    std::int32_t requestId;
    bool isLast;

    template <typename T>
    const T* Row() const {
        return payload && length >= static_cast<int>(sizeof(T)) ? reinterpret_cast<const T*>(payload) : nullptr;
    }
    // The row of an answer frame that carries one and no error; null otherwise.
    template <typename T>
    const T* AcceptedRow() const {
        return rsp && rsp->errorId == 0 ? Row<T>() : nullptr;
    }
    bool HasPayload() const { return payload && length > 0; }
};

class CZQCallback {
public:
    static constexpr std::int32_t kLinkUp = -2;
    static constexpr std::int32_t kLinkLost = -1;

    CZQCallback() = default;
    // The library's own object is never destroyed; this stops and joins the
    // thread for objects made by tests.
    ~CZQCallback();
    // Ends the callback thread after the event it is handling; never called on it.
    void Stop();
    CZQCallback(const CZQCallback&) = delete;
    CZQCallback& operator=(const CZQCallback&) = delete;

    void PostConnected();
    void PostDisconnected();
    void PostPacket(const ZQTradeMsgHeader& header, const char* payload, int payloadLength);

    // Forwards one host event: to the callback object, then to the table.
    template <typename... Args, typename... Pass>
    void Forward(void (IZQTradeSpi::*op)(Args...), void (*ZQMsgCallBackTable::*entry)(Args...), Pass&&... args) {
        if (IZQTradeSpi* s = spi.load()) (s->*op)(args...);
        const ZQMsgCallBackTable* t = msgCallBackTable.load();
        if (t && t->*entry) (t->*entry)(args...);
    }
    void NotifyProgress(bool done, double percent, const char* text);
    void NotifyPosition(const ZQPositionInfo* position);
    void NotifyFund(const ZQFundInfo* fund);

    std::atomic<CZQTradeApi*> owner{nullptr};
    std::atomic<IZQTradeSpi*> spi{nullptr};
    std::atomic<const ZQMsgCallBackTable*> msgCallBackTable{nullptr};

private:
    void Append(std::unique_ptr<ZQTradeEvent> event);
    void RunQueue();
    void HandleLinkUp();
    void DispatchPacket(ZQTradeEvent& event);

    std::mutex queueLock;
    std::condition_variable queueWake;
    std::atomic<bool> threadRunning{false};
    bool stopping = false;  // under queueLock
    std::unique_ptr<std::thread> callbackThread;
    std::deque<std::unique_ptr<ZQTradeEvent>> eventQueue;
};
