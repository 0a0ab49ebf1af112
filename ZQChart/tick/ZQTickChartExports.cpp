// The tick chart's exports. A null chart, record or text is never
// dereferenced: the call does nothing and answers 0 or null. Every body runs
// through Guarded, so nothing is thrown across the boundary. Each export that
// answers first brings the chart up to date with the instrument's store.
#include <cmath>

#include "ZQChart.h"
#include "ZQGuarded.h"
#include "ZQPixel.h"
#include "ZQTickChart.h"

namespace {

using Axis = CZQTickValueAxis& (CZQTickChart::*)();

// Runs the body of an answering export. The catch-up lies inside Guarded together with the body,
// so a throw in either comes back as the fallback, and the body also sees records that another
// chart of the same instrument fed in.
template <typename Result, typename Body>
Result Answer(CZQTickChart* chart, Result fallback, Body body) {
    if (!chart) return fallback;
    return Guarded<Result>(fallback, [&] {
        chart->CatchUp();
        return body(*chart);
    });
}

// Runs the body of a changing export. It does not call CatchUp itself: the chart's own methods do
// that, and SetCallback does without.
template <typename Body>
void Change(CZQTickChart* chart, Body body) {
    if (!chart) return;
    Guarded([&] { body(*chart); });
}

// The member pointer is applied after the catch-up, so the count is that of the newest layout. It
// bounds the index for TickAt only until the axis is laid out again.
std::int32_t TickCount(CZQTickChart* chart, Axis axis) {
    return Answer<std::int32_t>(chart, 0, [&](CZQTickChart& c) {
        return static_cast<std::int32_t>((c.*axis)().Ticks().size());
    });
}

// Answers a pointer into the axis's own ticks, not a copy. A later layout may move or replace
// them, and even a getter can cause one through its catch-up, so a caller copies what it wants to
// keep. An index outside the ticks gives null.
const ZQTickAxisTick* TickAt(CZQTickChart* chart, Axis axis, std::int32_t i) {
    return Answer<const ZQTickAxisTick*>(chart, nullptr, [&](CZQTickChart& c) -> const ZQTickAxisTick* {
        const auto& ticks = (c.*axis)().Ticks();
        return i >= 0 && static_cast<std::size_t>(i) < ticks.size() ? &ticks[static_cast<std::size_t>(i)] : nullptr;
    });
}

std::int32_t IntValueByPixel(CZQTickChart* chart, Axis axis, float px) {
    return Answer<std::int32_t>(chart, 0, [&](CZQTickChart& c) { return ZQPixel::FromDouble((c.*axis)().ValueOf(px)); });
}

// A value far off the axis can have a pixel beyond float's range, where a plain cast is undefined;
// ZQTickFloat makes it an infinity of the same sign.
float PixelByValue(CZQTickChart* chart, Axis axis, double value) {
    return Answer<float>(chart, 0.0f, [&](CZQTickChart& c) { return ZQTickFloat((c.*axis)().PixelOf(value)); });
}

}  // namespace

extern "C" {

ZQCHART_API CZQTickChart* ZQCreateTickChart(const char* instrumentId, const char* sessions, const char* text8,
                                            double priceMargin, int32_t priceAxisMode, int32_t volumeAxisMode,
                                            int32_t positionAxisMode) {
    return Guarded<CZQTickChart*>(nullptr, [&] {
        return CZQTickChart::Create(instrumentId, sessions, text8, priceMargin, priceAxisMode, volumeAxisMode,
                                    positionAxisMode);
    });
}

// Ends the chart only. Its store belongs to the registry and keeps the records for the
// instrument's other charts. Deleting null does nothing in C++.
ZQCHART_API void ZQDestoryTickChart(CZQTickChart* chart) {
    Guarded([&] { delete chart; });
}

ZQCHART_API void ZQSetCallback(CZQTickChart* chart, void* callback) {
    Change(chart, [&](CZQTickChart& c) { c.SetCallback(callback); });
}

// Null records return before Change, so such a call does not even bring the chart up to date. The
// count is not tested here; the store's FeedRecords writes nothing for 0 or less.
ZQCHART_API void ZQUpdateMarketData(CZQTickChart* chart, const ZQTickMarketData* records, int32_t count) {
    if (!records) return;
    Change(chart, [&](CZQTickChart& c) { c.UpdateMarketData(records, count); });
}

ZQCHART_API void ZQUpdateMarketLastData(CZQTickChart* chart, const ZQTickMarketData* record) {
    if (!record) return;
    Change(chart, [&](CZQTickChart& c) { c.UpdateMarketLastData(*record); });
}

ZQCHART_API void ZQSetTickChartParam(CZQTickChart* chart, const char* text8, double fallbackPrice, int32_t value) {
    if (!text8) return;
    Change(chart, [&](CZQTickChart& c) { c.SetParam(text8, fallbackPrice, value); });
}

ZQCHART_API void ZQSetTickChartDayCount(CZQTickChart* chart, int32_t days) {
    Change(chart, [&](CZQTickChart& c) { c.SetDayCount(days); });
}

ZQCHART_API void ZQSetPriceAxisLength(CZQTickChart* chart, uint32_t px) {
    Change(chart, [&](CZQTickChart& c) { c.SetValueAxisLength(c.PriceAxis(), px); });
}

ZQCHART_API void ZQSetVolumeAxisLength(CZQTickChart* chart, uint32_t px) {
    Change(chart, [&](CZQTickChart& c) { c.SetValueAxisLength(c.VolumeAxis(), px); });
}

ZQCHART_API void ZQSetPositionAxisLength(CZQTickChart* chart, uint32_t px) {
    Change(chart, [&](CZQTickChart& c) { c.SetValueAxisLength(c.PositionAxis(), px); });
}

ZQCHART_API void ZQSetTimeAxisLength(CZQTickChart* chart, int32_t px) {
    Change(chart, [&](CZQTickChart& c) { c.SetTimeAxisLength(px); });
}

ZQCHART_API void ZQSetPriceAxisCenterSymmetry(CZQTickChart* chart, double centre, int32_t on) {
    // Only the low byte of the flag counts: 1 and -1 switch the symmetry on, 0 and 256 switch it
    // off.
    Change(chart, [&](CZQTickChart& c) { c.SetCentreSymmetry(c.PriceAxis(), centre, (on & 0xff) != 0); });
}

ZQCHART_API void ZQSetVolumeAxisCenterSymmetry(CZQTickChart* chart, double centre, int32_t on) {
    Change(chart, [&](CZQTickChart& c) { c.SetCentreSymmetry(c.VolumeAxis(), centre, (on & 0xff) != 0); });
}

ZQCHART_API void ZQSetPositionAxisCenterSymmetry(CZQTickChart* chart, double centre, int32_t on) {
    Change(chart, [&](CZQTickChart& c) { c.SetCentreSymmetry(c.PositionAxis(), centre, (on & 0xff) != 0); });
}

ZQCHART_API double ZQGetPriceAxisValueByPixel(CZQTickChart* chart, float px) {
    return Answer<double>(chart, 0.0, [&](CZQTickChart& c) { return c.PriceAxis().ValueOf(px); });
}

ZQCHART_API int32_t ZQGetVolumeAxisValueByPixel(CZQTickChart* chart, float px) {
    return IntValueByPixel(chart, &CZQTickChart::VolumeAxis, px);
}

ZQCHART_API int32_t ZQGetPositionAxisValueByPixel(CZQTickChart* chart, float px) {
    return IntValueByPixel(chart, &CZQTickChart::PositionAxis, px);
}

// The answer counts minutes from the axis's left end, extra days included, so it is not a record
// index. With one extra day of 240 minutes, position 250 belongs to record index 10.
ZQCHART_API int32_t ZQGetTimeAxisValueByPixel(CZQTickChart* chart, float px) {
    return Answer<std::int32_t>(chart, 0, [&](CZQTickChart& c) { return c.TimeAxis().MinutePositionOf(px); });
}

ZQCHART_API float ZQGetPriceAxisPixelByValue(CZQTickChart* chart, double value) {
    return PixelByValue(chart, &CZQTickChart::PriceAxis, value);
}

ZQCHART_API float ZQGetVolumeAxisPixelByValue(CZQTickChart* chart, int32_t value) {
    return PixelByValue(chart, &CZQTickChart::VolumeAxis, value);
}

ZQCHART_API float ZQGetPositionAxisPixelByValue(CZQTickChart* chart, int32_t value) {
    return PixelByValue(chart, &CZQTickChart::PositionAxis, value);
}

ZQCHART_API int32_t ZQGetPriceBarCount(CZQTickChart* chart) { return TickCount(chart, &CZQTickChart::PriceAxis); }

ZQCHART_API int32_t ZQGetVolumeBarCount(CZQTickChart* chart) { return TickCount(chart, &CZQTickChart::VolumeAxis); }

ZQCHART_API int32_t ZQGetPositionBarCount(CZQTickChart* chart) {
    return TickCount(chart, &CZQTickChart::PositionAxis);
}

// Counts the minutes the axis spans, not the points on it. A 240-minute day with 10 records
// answers 240, while ZQGetTimeAxisData gives null from 10 on.
ZQCHART_API int32_t ZQGetTimeBarCount(CZQTickChart* chart) {
    return Answer<std::int32_t>(chart, 0, [&](CZQTickChart& c) { return c.TimeAxis().MinutePositions(); });
}

ZQCHART_API const ZQTickAxisTick* ZQGetPriceAxisData(CZQTickChart* chart, int32_t i) {
    return TickAt(chart, &CZQTickChart::PriceAxis, i);
}

ZQCHART_API const ZQTickAxisTick* ZQGetVolumeAxisData(CZQTickChart* chart, int32_t i) {
    return TickAt(chart, &CZQTickChart::VolumeAxis, i);
}

ZQCHART_API const ZQTickAxisTick* ZQGetPositionAxisData(CZQTickChart* chart, int32_t i) {
    return TickAt(chart, &CZQTickChart::PositionAxis, i);
}

// Here i counts from the leftmost point the layout kept, which need not be store index 0; the
// point's own index field tells which record it shows. The pointer lasts only until the points
// change.
ZQCHART_API const ZQTickDisplayPoint* ZQGetTimeAxisData(CZQTickChart* chart, int32_t i) {
    return Answer<const ZQTickDisplayPoint*>(chart, nullptr, [&](CZQTickChart& c) -> const ZQTickDisplayPoint* {
        const auto& points = c.TimeAxis().Points();
        return i >= 0 && static_cast<std::size_t>(i) < points.size() ? &points[static_cast<std::size_t>(i)] : nullptr;
    });
}

}  // extern "C"
