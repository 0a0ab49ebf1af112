// The event queue, the callback thread and the dispatcher of the trading library.
//
// Threads: the transport's worker appends link-up, link-lost and frame events
// (through the socket model); a host thread appends a link-up event when Login
// finds the link already up. One callback thread, started with the first
// link-up event of the process, takes the events in order and hands them on:
// link events to the host (and a link-up first to the trading object), frames
// to the trading object's dispatch, each under its book lock. queueLock guards
// the queue only and is never held while an event is handled.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "ZQHostChannel.h"
#include "ZQTradeFrame.h"
#include "ZQTradeWireRecords.h"

// The calls the dispatcher makes into the trading object, on the callback
// thread; CurrentLink, OnConnected and Dispatch run with BookLock() held.
class IZQTradeEventHandler {
public:
    virtual std::recursive_mutex& BookLock() = 0;
    // The number of the link whose events the object takes; a link-up or frame
    // of any other (one that Close or a new Login replaced, still queued) is
    // not the object's.
    virtual std::uint32_t CurrentLink() = 0;
    // A link-up: the login request goes out.
    virtual void OnConnected() = 0;
    // One received frame, routed by its message id.
    virtual void Dispatch(std::int32_t msgId, const ZQFrame& frame) = 0;

protected:
    ~IZQTradeEventHandler() = default;
};

struct ZQTradeEvent {
    // Answers may echo passwords: the copy does not outlive the event.
    ~ZQTradeEvent();

    std::uint32_t link = 0;  // the socket model's number
    std::int32_t msgId = 0;  // -2 link up, -1 link lost, else the frame's id
    bool isLast = false;
    std::int32_t errorId = 0;
    char errorParam[10] = {};  // not always terminated
    std::int32_t requestId = 0;
    std::unique_ptr<char[]> payload;  // the event's own copy; null without payload
    int payloadLength = 0;
};

class CZQCallback {
public:
    static constexpr std::int32_t kLinkUp = -2;
    static constexpr std::int32_t kLinkLost = -1;

    // Link events reach the host through host, also while no owner is set.
    explicit CZQCallback(CZQHostChannel& host) : host(host) {}
    // The library's own object is never destroyed; this stops and joins the
    // thread for objects made by tests.
    ~CZQCallback();
    // Ends the callback thread after the event it is handling; never called on it.
    void Stop();
    CZQCallback(const CZQCallback&) = delete;
    CZQCallback& operator=(const CZQCallback&) = delete;

    // Each from the link numbered link.
    void PostConnected(std::uint32_t link);
    void PostDisconnected(std::uint32_t link);
    void PostPacket(std::uint32_t link, const ZQTradeMsgHeader& header, const char* payload, int payloadLength);
    // Events waiting to be handled (for tests).
    std::size_t Pending();

    // The trading object that receives frames and link-ups; null before Login
    // and after Close, when frames are dropped. Written by host threads.
    std::atomic<IZQTradeEventHandler*> owner{nullptr};

private:
    void Append(std::unique_ptr<ZQTradeEvent> event);
    void RunQueue();
    void HandleLinkUp(std::uint32_t link);
    void DispatchPacket(ZQTradeEvent& event);

    CZQHostChannel& host;
    std::mutex queueLock;
    std::condition_variable queueWake;
    std::atomic<bool> threadRunning{false};
    bool stopping = false;  // under queueLock
    std::unique_ptr<std::thread> callbackThread;
    std::deque<std::unique_ptr<ZQTradeEvent>> eventQueue;
};
