// The chart core's exports: factories, axes and the candlestick. A factory or
// axis handle is checked against those that exist (one destroyed already does
// nothing and gives 0, false or null); an indicator handle only against null. Nothing is thrown across
// the boundary: a failure inside (out of memory) leaves the call without effect
// or result. Exports that may call the host open a CZQHostCallScope: the host
// is called once their own work is done, and updates it makes from inside its
// callback wait behind.
#include <new>

#include "ZQCandleStickIndicator.h"
#include "ZQChart.h"
#include "ZQCoordinateAxis.h"
#include "ZQGuarded.h"
#include "ZQHostCallScope.h"
#include "ZQKLineFactory.h"

namespace {

// A handle from the host may belong to an object that is already gone, so the exports test it here
// before using it. For an axis, Exists compares the address with a set of live axes and does not
// read the object behind it.
bool Known(const CZQKLineFactory* factory) { return CZQKLineFactory::Exists(factory); }
bool Known(const CZQCoordinateAxis* axis) { return CZQCoordinateAxis::Exists(axis); }

// The cast gives null for an indicator of another kind, which the callers turn into null or false.
// It reads the object's run-time type, so the indicator must still be alive: no live set is
// consulted for indicators here.
CZQCandleStickIndicator* AsCandlestick(IZQChartIndicator* indicator) {
    return dynamic_cast<CZQCandleStickIndicator*>(indicator);
}

}  // namespace

extern "C" {

// ---- factories -------------------------------------------------------------------

ZQCHART_API CZQKLineFactory* ZQFactoryCreate(const char* instrumentId, int32_t periodCount, int32_t periodUnit) {
    return Guarded<CZQKLineFactory*>(nullptr, [&] {
        CZQHostCallScope scope;
        // The result is computed before the scope closes, so host calls queued meanwhile run once
        // the factory exists but before the host has received this handle.
        return CZQKLineFactory::Create(instrumentId, periodCount, periodUnit);
    });
}

ZQCHART_API void ZQFactorySetCallback(CZQKLineFactory* factory, ZQFactoryCallback* table) {
    if (!Known(factory) || !table) return;
    Guarded([&] { factory->SetCallback(table); });
}

ZQCHART_API void ZQFactorySetOpenCloseTime(CZQKLineFactory* factory, const char* sessions,
                                           const char* exchangeId) {
    if (!Known(factory)) return;
    Guarded([&] { factory->SetOpenCloseTime(sessions, exchangeId); });
}

ZQCHART_API void ZQFactoryUpdateMarketData(CZQKLineFactory* factory, const ZQKLineRecord* records,
                                           int32_t count, int32_t dataUnit) {
    if (!Known(factory) || !records || count <= 0) return;
    // No scope is opened here. One would make CZQHostCallScope::Active() true on every call and
    // hide whether the host is calling from inside one of its callbacks, when the scope being
    // drained is still active.
    Guarded([&] { factory->UpdateMarketDataFromHost(records, count, dataUnit); });
}

ZQCHART_API void ZQSetFactoryPreiodUnit(CZQKLineFactory* factory, int32_t periodCount, int32_t periodUnit) {
    if (!Known(factory)) return;
    Guarded([&] {
        CZQHostCallScope scope;
        // The export takes count then unit, while SetPeriod takes unit then count. Both are
        // int32_t, so the compiler would not notice if they were swapped.
        factory->SetPeriod(periodUnit, periodCount, false);
    });
}

// This works by instrument and period instead of by handle, so there is no factory to look up
// first.
ZQCHART_API void ZQFactoryClearMarketData(const char* instrumentId, int32_t periodUnit) {
    Guarded([&] {
        CZQHostCallScope scope;
        CZQKLineFactory::ClearMarketData(instrumentId, periodUnit);
    });
}

ZQCHART_API void ZQFactoryDestory(CZQKLineFactory* factory) {
    if (!Known(factory)) return;
    Guarded([&] { CZQKLineFactory::Destroy(factory); });
}

// ---- axes -----------------------------------------------------------------------------

ZQCHART_API CZQCoordinateAxis* ZQCoordinateAxisCreate(CZQKLineFactory* factory, int32_t length) {
    if (!Known(factory)) return nullptr;
    return Guarded<CZQCoordinateAxis*>(nullptr, [&] { return factory->CreateAxis(length); });
}

ZQCHART_API void ZQCoordinateAxisDestroy(CZQKLineFactory* factory, CZQCoordinateAxis* axis) {
    // Both handles must be live, but whether this axis was created on this factory is not checked
    // here.
    if (!Known(factory) || !Known(axis)) return;
    Guarded([&] { factory->DestroyAxis(axis); });
}

ZQCHART_API void ZQSetIndicatorAxis(IZQChartIndicator* indicator, CZQCoordinateAxis* xAxis,
                                    CZQCoordinateAxis* yAxis) {
    // A null axis is accepted and passed on; only a non-null handle that is not live is refused.
    // The test covers both axes before anything changes, so one stale handle leaves the other axis
    // unset too.
    if (!indicator || (xAxis && !Known(xAxis)) || (yAxis && !Known(yAxis))) return;
    Guarded([&] {
        CZQHostCallScope scope;
        CZQKLineFactory::SetIndicatorAxis(indicator, xAxis, yAxis);
    });
}

ZQCHART_API void ZQCoordinateAxisSetMinBarSize(CZQCoordinateAxis* axis, int32_t px) {
    if (!Known(axis)) return;
    Guarded([&] {
        // The scope must open before the axis changes. SetMinBarSize can re-fit the grid and
        // update indicators, and a host request made through RequestBars on the way then waits
        // until the axis is consistent again. The other axis setters below follow the same
        // pattern.
        CZQHostCallScope scope;
        axis->SetMinBarSize(px);
    });
}

ZQCHART_API void ZQCoordinateAxisSetLength(CZQCoordinateAxis* axis, int32_t px) {
    if (!Known(axis)) return;
    Guarded([&] {
        CZQHostCallScope scope;
        axis->SetLength(px);
    });
}

ZQCHART_API void ZQCoordinateAxisSetBarSize(CZQCoordinateAxis* axis, int32_t px) {
    if (!Known(axis)) return;
    Guarded([&] {
        CZQHostCallScope scope;
        axis->SetBarSize(px);
    });
}

ZQCHART_API void ZQCoordinateAxisSetAutoZoom(CZQCoordinateAxis* axis) {
    if (!Known(axis)) return;
    Guarded([&] {
        CZQHostCallScope scope;
        axis->SetAutoZoom();
    });
}

ZQCHART_API void ZQCoordinateAxisScroll(CZQCoordinateAxis* axis, int32_t deltaPx) {
    if (!Known(axis)) return;
    Guarded([&] {
        CZQHostCallScope scope;
        axis->Scroll(deltaPx);
    });
}

// The axis keeps its bar size at 1 or more, so 0 can only mean a handle that is not live.
ZQCHART_API int32_t ZQCoordinateAxisGetBarSize(CZQCoordinateAxis* axis) { return Known(axis) ? axis->GetBarSize() : 0; }

ZQCHART_API int32_t ZQCoordinateAxisSize(CZQCoordinateAxis* axis) { return Known(axis) ? axis->Size() : 0; }

ZQCHART_API double ZQCoordinateAxisGetScale(CZQCoordinateAxis* axis) { return Known(axis) ? axis->GetScale() : 0.0; }

// A result of 0.0 is ambiguous: it can be a real value at that pixel, a scale too small to use, or
// a handle that is not live.
ZQCHART_API double ZQCoordinateAxisGetValueByPx(CZQCoordinateAxis* axis, int32_t px) {
    return Known(axis) ? axis->GetValueByPx(px) : 0.0;
}

ZQCHART_API int32_t ZQCoordinateAxisGetPxByValue(CZQCoordinateAxis* axis, double value) {
    return Known(axis) ? axis->GetPxByValue(value) : 0;
}

// The pointer leads into the axis's own vector. Scrolling, resizing or re-fitting may move or drop
// the entry, so the host must copy what it needs before the next change.
ZQCHART_API const ZQAxisCoordinate* ZQCoordinateAxisGetCoordinate(CZQCoordinateAxis* axis, int32_t i) {
    return Known(axis) ? axis->GetCoordinate(i) : nullptr;
}

ZQCHART_API const ZQAxisCoordinate* ZQCoordinateAxisGetCoordinateByPx(CZQCoordinateAxis* axis, int32_t px) {
    return Known(axis) ? axis->GetCoordinateByPx(px) : nullptr;
}

// ---- candlestick ------------------------------------------------------------------------

ZQCHART_API IZQChartIndicator* ZQIndicatorGetCandlestick(CZQKLineFactory* factory) {
    return Known(factory) ? factory->Candlestick() : nullptr;
}

// A hit returns the address of the data inside the indicator's own record, not a copy. A miss asks
// for history around the wanted index and reports null.
ZQCHART_API const ZQCandleStickData* ZQIndicatorGetCandlestickData(IZQChartIndicator* candlestick, int32_t index) {
    CZQCandleStickIndicator* c = candlestick ? AsCandlestick(candlestick) : nullptr;
    if (!c) return nullptr;
    if (const CZQCandleStickIndicatorData* d = c->GetData(index)) return &d->data;
    Guarded([&] {
        CZQHostCallScope scope;
        c->RequestHistory(index);
    });
    // The scope has closed by now, so the host may already have been asked for bars. Even if it
    // delivered them at once, this call still gives null and the host has to look the index up
    // again.
    return nullptr;
}

ZQCHART_API const ZQCandleStickData* ZQIndicatorGetCandlestickByUpdateTime(IZQChartIndicator* candlestick,
                                                                           int64_t time) {
    CZQCandleStickIndicator* c = candlestick ? AsCandlestick(candlestick) : nullptr;
    if (!c) return nullptr;
    return Guarded<const ZQCandleStickData*>(nullptr, [&] { return c->FindDataByUpdateTime(time); });
}

ZQCHART_API bool ZQIndicatorGetCandlestickIndexByUpdateTime(IZQChartIndicator* candlestick, int64_t time,
                                                            int32_t* index) {
    CZQCandleStickIndicator* c = candlestick ? AsCandlestick(candlestick) : nullptr;
    if (!c) return false;
    std::int32_t found = 0;
    // The search writes to a local, so the host's index stays untouched when nothing is found or
    // the search throws. A null index is allowed for a host that only wants to know whether the
    // candle exists.
    if (!Guarded(false, [&] { return c->FindByUpdateTime(time, found); })) return false;
    if (index) *index = found;
    return true;
}

}  // extern "C"
