// The one road from the chart library into the host, and back. An export that
// may call the host opens a scope; while any scope is open, requests for bars
// and the host's updates made from inside them are queued, and the outermost
// scope makes and applies them, in order, as it closes. So no series or candle
// list changes under a loop, whatever export the host calls from inside.
// Single-threaded like the whole library.
#pragma once

#include <cstdint>

#include "ZQChart.h"

class CZQHostCallScope {
public:
    CZQHostCallScope();
    ~CZQHostCallScope();
    CZQHostCallScope(const CZQHostCallScope&) = delete;
    CZQHostCallScope& operator=(const CZQHostCallScope&) = delete;

    static bool Active();
    static void Queue(CZQKLineFactory* factory, const ZQKLineRecord* records, std::int32_t count,
                      std::int32_t dataUnit);
    // Asks the host for bars: at once outside any scope, else as the outermost
    // scope closes. instrumentId must outlive the call (a series' own id).
    static void RequestBars(ZQRequestKLineData call, CZQKLineFactory* factory, const char* instrumentId,
                            std::int32_t unit, std::int64_t time, std::int32_t count, std::int32_t backward);
    // Drops what is queued for a factory that goes away.
    static void Forget(const CZQKLineFactory* factory);
};
