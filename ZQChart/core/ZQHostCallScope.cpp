/*
 * Holds back calls to the host, and updates that arrive meanwhile, until the outermost scope
 * closes. Requests and updates wait in two first-in, first-out queues shared by the whole process,
 * and the closing scope drains both, taking requests first. The depth counter and the queues have
 * no lock, so scopes and queueing must not run on several threads at once.
 */
#include "ZQHostCallScope.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "ZQKLineFactory.h"

namespace {

struct PendingUpdate {
    CZQKLineFactory* factory;
    std::vector<ZQKLineRecord> records;
    std::int32_t dataUnit;
};

struct PendingRequest {
    ZQRequestKLineData call;
    CZQKLineFactory* factory;
    // Only the pointer is kept, so the text must stay valid until the request has run.
    const char* instrumentId;
    std::int32_t unit;
    std::int64_t time;
    std::int32_t count;
    std::int32_t backward;
};

int scopeDepth = 0;

std::deque<PendingUpdate>& PendingUpdates() {
    static std::deque<PendingUpdate> pending;
    return pending;
}

std::deque<PendingRequest>& PendingRequests() {
    static std::deque<PendingRequest> pending;
    return pending;
}

}  // namespace

CZQHostCallScope::CZQHostCallScope() { ++scopeDepth; }

CZQHostCallScope::~CZQHostCallScope() {
    if (scopeDepth > 1) {
        --scopeDepth;
        return;
    }
    // Still marked active while draining, so that what the host does from inside
    // these requests, and the requests these updates make, queue behind them.
    std::deque<PendingRequest>& requests = PendingRequests();
    std::deque<PendingUpdate>& pending = PendingUpdates();
    try {
        while (!requests.empty() || !pending.empty()) {
            if (!requests.empty()) {
                // Copied and popped before the call, because the host's callback may add to the
                // queue or have entries erased through Forget.
                const PendingRequest r = requests.front();
                requests.pop_front();
                r.call(r.factory, r.instrumentId, r.unit, r.time, r.count, r.backward);
                // All waiting requests go out before the next update: if request A's callback
                // queues an update while B waits, B runs first.
                continue;
            }
            PendingUpdate next = std::move(pending.front());
            pending.pop_front();
            next.factory->UpdateMarketData(next.records.data(), static_cast<std::int32_t>(next.records.size()),
                                           next.dataUnit);
        }
    } catch (...) {
        // nothing crosses the exported boundary
        requests.clear();
        pending.clear();
    }
    scopeDepth = 0;
}

bool CZQHostCallScope::Active() { return scopeDepth > 0; }

// The records are copied, so the caller's array may go away once this returns.
void CZQHostCallScope::Queue(CZQKLineFactory* factory, const ZQKLineRecord* records, std::int32_t count,
                             std::int32_t dataUnit) {
    PendingUpdates().push_back(PendingUpdate{factory, std::vector<ZQKLineRecord>(records, records + count), dataUnit});
}

void CZQHostCallScope::RequestBars(ZQRequestKLineData call, CZQKLineFactory* factory, const char* instrumentId,
                                   std::int32_t unit, std::int64_t time, std::int32_t count, std::int32_t backward) {
    if (!call) return;
    // Without an open scope there is nothing to wait for, so the host is called at once.
    if (!Active()) {
        call(factory, instrumentId, unit, time, count, backward);
        return;
    }
    PendingRequests().push_back(PendingRequest{call, factory, instrumentId, unit, time, count, backward});
}

// Queued entries hold bare factory pointers, so this has to run before a factory is freed. It may
// also run during a drain, since the loop there keeps no reference to a queued element and checks
// both queues afresh on each pass.
void CZQHostCallScope::Forget(const CZQKLineFactory* factory) {
    std::deque<PendingUpdate>& pending = PendingUpdates();
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [factory](const PendingUpdate& u) { return u.factory == factory; }),
                  pending.end());
    std::deque<PendingRequest>& requests = PendingRequests();
    requests.erase(std::remove_if(requests.begin(), requests.end(),
                                  [factory](const PendingRequest& r) { return r.factory == factory; }),
                   requests.end());
}
