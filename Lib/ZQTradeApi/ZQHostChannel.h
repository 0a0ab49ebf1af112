// The host's two channels: the callback object registered with SetTradeSpi and
// the callback table registered with SetMsgCallBack. Every host event goes to
// the object first, then to the table, each only when registered; an event with
// neither registered is not reported.
//
// Threads: host threads register and replace the channels at any time; each
// event reads them once, without a lock. An event is forwarded on the thread
// that raises it: the callback thread, except Login's own progress line,
// ReqQryTradeRate's answers and the position and fund updates of
// PushDepthMarketData, which run on the calling host thread.
#pragma once

#include <atomic>

#include "IZQTradeApi.h"

class CZQHostChannel {
public:
    void SetSpi(IZQTradeSpi* spi) { this->spi = spi; }
    void SetTable(const ZQMsgCallBackTable* table) { this->table = table; }

    // Forwards one host event: the object's operation, then the table's entry.
    template <typename... Args, typename... Pass>
    void Forward(void (IZQTradeSpi::*op)(Args...), void (*ZQMsgCallBackTable::*entry)(Args...), Pass&&... args) {
        if (IZQTradeSpi* s = spi.load()) (s->*op)(args...);
        const ZQMsgCallBackTable* t = table.load();
        if (t && t->*entry) (t->*entry)(args...);
    }
    void NotifyProgress(bool done, double percent, const char* text);
    void NotifyPosition(const ZQPositionInfo* position);
    void NotifyFund(const ZQFundInfo* fund);

private:
    std::atomic<IZQTradeSpi*> spi{nullptr};
    std::atomic<const ZQMsgCallBackTable*> table{nullptr};
};
