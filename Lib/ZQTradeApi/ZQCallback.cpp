/*
 * Turns what the transport reports into heap-allocated events and replays them one at a time on a
 * single thread. The Post functions append under queueLock and wake RunQueue, which takes one
 * event, lets go of the lock and branches on msgId: link events end at the host channel, other
 * events at the owner's Dispatch. PostConnected alone creates the thread, so events posted before
 * the first link-up simply wait.
 */
#include "ZQCallback.h"

#include <cstring>

#include "ZQErrorCatalogue.h"
#include "ZQFixedText.h"

ZQTradeEvent::~ZQTradeEvent() {
    if (payload) ZQTradeApi::WipeBytes(payload.get(), static_cast<size_t>(payloadLength));
}

CZQCallback::~CZQCallback() { Stop(); }

void CZQCallback::Stop() {
    {
        std::lock_guard<std::mutex> lock(queueLock);
        // Set under queueLock so that RunQueue cannot miss it between testing its condition and
        // going to sleep. The join below runs without the lock, which the thread needs to see the
        // flag.
        stopping = true;
    }
    queueWake.notify_all();
    if (callbackThread && callbackThread->joinable()) callbackThread->join();
}

void CZQCallback::Append(std::unique_ptr<ZQTradeEvent> event) {
    {
        std::lock_guard<std::mutex> lock(queueLock);
        eventQueue.push_back(std::move(event));
    }
    queueWake.notify_one();
}

void CZQCallback::PostConnected(std::uint32_t link) {
    auto event = std::make_unique<ZQTradeEvent>();
    event->link = link;
    event->msgId = kLinkUp;
    {
        // The worker and a host thread may both get here first: start exactly once.
        std::lock_guard<std::mutex> lock(queueLock);
        if (!callbackThread) {
            threadRunning = true;
            callbackThread.reset(new std::thread([this] { RunQueue(); }));
        }
        // A thread started just above blocks on queueLock until this event is in the queue.
        eventQueue.push_back(std::move(event));
    }
    queueWake.notify_one();
}

std::size_t CZQCallback::Pending() {
    std::lock_guard<std::mutex> lock(queueLock);
    return eventQueue.size();
}

void CZQCallback::PostDisconnected(std::uint32_t link) {
    auto event = std::make_unique<ZQTradeEvent>();
    event->link = link;
    event->msgId = kLinkLost;
    Append(std::move(event));
}

void CZQCallback::PostPacket(std::uint32_t link, const ZQTradeMsgHeader& header, const char* payload,
                             int payloadLength) {
    auto event = std::make_unique<ZQTradeEvent>();
    event->link = link;
    event->msgId = header.msgId;
    event->isLast = header.lastFlag == '1';
    event->errorId = header.errorId;
    event->requestId = header.requestId;
    // All ten bytes are taken as they are; a string copy could run past a field without a
    // terminator.
    std::memcpy(event->errorParam, header.errorParam, sizeof event->errorParam);
    if (payloadLength > 0 && payload) {
        event->payload.reset(new char[static_cast<size_t>(payloadLength)]);
        std::memcpy(event->payload.get(), payload, static_cast<size_t>(payloadLength));
        event->payloadLength = payloadLength;
    }
    Append(std::move(event));
}

void CZQCallback::RunQueue() {
    for (;;) {
        std::unique_ptr<ZQTradeEvent> event;
        {
            std::unique_lock<std::mutex> lock(queueLock);
            queueWake.wait(lock, [this] { return stopping || !eventQueue.empty(); });
            // Stopping wins over a filled queue: events still waiting are never handled and are
            // freed with the deque.
            if (stopping) return;
            event = std::move(eventQueue.front());
            eventQueue.pop_front();
        }
        if (event->msgId == kLinkUp) {
            HandleLinkUp(event->link);
        } else if (event->msgId == kLinkLost) {
            host.Forward(&IZQTradeSpi::OnServerDisconnected, &ZQMsgCallBackTable::OnServerDisconnected);
        } else {
            DispatchPacket(*event);
        }
    }
}

void CZQCallback::HandleLinkUp(std::uint32_t link) {
    if (IZQTradeEventHandler* handler = owner.load()) {
        // The link test and OnConnected share one hold of the book lock, which is released before
        // the host is called. The host hears of a link-up even when its number is no longer
        // current.
        std::lock_guard<std::recursive_mutex> lock(handler->BookLock());
        if (handler->CurrentLink() == link) handler->OnConnected();
    }
    host.Forward(&IZQTradeSpi::OnServerConnected, &ZQMsgCallBackTable::OnServerConnected);
}

void CZQCallback::DispatchPacket(ZQTradeEvent& event) {
    ZQRspInfo rsp;
    std::memset(&rsp, 0, sizeof rsp);
    if (event.errorId != 0) {
        rsp.errorId = event.errorId;
        FormatErrorText(event.errorId, event.errorParam, rsp.errorMsg);
    }
    IZQTradeEventHandler* handler = owner.load();
    if (!handler) return;
    // Built from the addresses of the event's payload and the local rsp, both gone once the event
    // is done; a handler that needs them later must copy them.
    ZQFrame frame{event.payload.get(), event.payloadLength, &rsp, event.requestId, event.isLast};
    std::lock_guard<std::recursive_mutex> lock(handler->BookLock());
    if (handler->CurrentLink() == event.link) handler->Dispatch(event.msgId, frame);
}
