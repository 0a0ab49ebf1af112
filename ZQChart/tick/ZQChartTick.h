// Public part of the chart library's header for the tick chart: the one-day
// intraday minute chart of an instrument, its records and its exports. A host
// includes ZQChart.h, which includes this.
//
// Every tick chart of one instrument id (its first 31 characters) shares one
// store of the trading day's minute records, which lives as long as the
// process; every chart shows what that store holds, whichever chart fed it.
// Pointers that the getters return stay valid only until the next call on that
// chart that changes its lists (a feed, a setting, or any call after another
// chart of the instrument was fed: each call first takes in the store's news).
#pragma once

#include "ZQChart.h"

// One minute of an instrument as the host hands it over.
typedef struct ZQTickMarketData {
    int64_t time;          // seconds since 1970-01-01 00:00 UTC
    double price;          // always plotted and part of the price range
    double averagePrice;   // part of the price range unless 0 (spreads: always)
    int32_t volume;
    int32_t openInterest;
} ZQTickMarketData;

// One labelled tick of a value axis; pixels from the axis origin (its minimum).
typedef struct ZQTickAxisTick {
    float pixel;
    char reserved[4];
    double value;
} ZQTickAxisTick;

// One visible minute of the chart with its pixels on the four axes.
typedef struct ZQTickDisplayPoint {
    int64_t time;
    double price;
    int32_t volume;
    char reserved1[4];
    double averagePrice;
    int32_t openInterest;
    int32_t index;          // the record's index in the instrument's day
    float x;                // on the time axis
    float yAveragePrice;    // on the price axis
    float yPrice;           // on the price axis
    float yVolume;          // on the volume axis
    float yOpenInterest;    // on the open-interest axis
    char reserved2[4];
} ZQTickDisplayPoint;

#ifdef __cplusplus
static_assert(sizeof(ZQTickMarketData) == 32, "ZQTickMarketData is 32 bytes");
static_assert(offsetof(ZQTickMarketData, price) == 8, "ZQTickMarketData layout");
static_assert(offsetof(ZQTickMarketData, averagePrice) == 16, "ZQTickMarketData layout");
static_assert(offsetof(ZQTickMarketData, volume) == 24, "ZQTickMarketData layout");
static_assert(offsetof(ZQTickMarketData, openInterest) == 28, "ZQTickMarketData layout");

static_assert(sizeof(ZQTickAxisTick) == 16, "ZQTickAxisTick is 16 bytes");
static_assert(offsetof(ZQTickAxisTick, value) == 8, "ZQTickAxisTick layout");

static_assert(sizeof(ZQTickDisplayPoint) == 64, "ZQTickDisplayPoint is 64 bytes");
static_assert(offsetof(ZQTickDisplayPoint, price) == 8, "ZQTickDisplayPoint layout");
static_assert(offsetof(ZQTickDisplayPoint, volume) == 16, "ZQTickDisplayPoint layout");
static_assert(offsetof(ZQTickDisplayPoint, averagePrice) == 24, "ZQTickDisplayPoint layout");
static_assert(offsetof(ZQTickDisplayPoint, openInterest) == 32, "ZQTickDisplayPoint layout");
static_assert(offsetof(ZQTickDisplayPoint, index) == 36, "ZQTickDisplayPoint layout");
static_assert(offsetof(ZQTickDisplayPoint, x) == 40, "ZQTickDisplayPoint layout");
static_assert(offsetof(ZQTickDisplayPoint, yAveragePrice) == 44, "ZQTickDisplayPoint layout");
static_assert(offsetof(ZQTickDisplayPoint, yPrice) == 48, "ZQTickDisplayPoint layout");
static_assert(offsetof(ZQTickDisplayPoint, yVolume) == 52, "ZQTickDisplayPoint layout");
static_assert(offsetof(ZQTickDisplayPoint, yOpenInterest) == 56, "ZQTickDisplayPoint layout");

class CZQTickChart;
#else
typedef struct CZQTickChart CZQTickChart;
#endif

#ifdef __cplusplus
extern "C" {
#endif

// A chart of one instrument. sessions is the trading-hours text
// ("21:00-23:00,09:00-10:15,..."); text8 is kept (8 characters) and not read;
// priceMargin widens a flat price range downwards. A mode's low byte picks the
// value axis's ticks: 0 divides the axis evenly, any other value steps by 1, 2
// or 5 times a power of ten. Null when a text is null or empty. A session text
// that does not read leaves the instrument's calendar as it was; the chart then
// lays out no points (its time bar count may read -1).
ZQCHART_API CZQTickChart* ZQCreateTickChart(const char* instrumentId, const char* sessions, const char* text8,
                                            double priceMargin, int32_t priceAxisMode, int32_t volumeAxisMode,
                                            int32_t positionAxisMode);
// Frees the chart; the instrument's records stay for its other charts.
ZQCHART_API void ZQDestoryTickChart(CZQTickChart* chart);
// Kept for the host; never called.
ZQCHART_API void ZQSetCallback(CZQTickChart* chart, void* callback);
// The day so far, oldest first: each day starts with one of these. A record of
// another trading day than the stored ones starts a new day for every chart of
// the instrument.
ZQCHART_API void ZQUpdateMarketData(CZQTickChart* chart, const ZQTickMarketData* records, int32_t count);
// One record: it replaces the record of its minute (one before the stored
// minutes goes in front of them) or follows the newest as the next minute; any
// other is dropped. A record of the next trading day empties the day for every
// chart of the instrument and is dropped (a bulk load starts the new day).
ZQCHART_API void ZQUpdateMarketLastData(CZQTickChart* chart, const ZQTickMarketData* record);
// text8 is kept (8 characters); fallbackPrice stands for a missing price of an
// ordinary instrument from the next feed on; value is kept.
ZQCHART_API void ZQSetTickChartParam(CZQTickChart* chart, const char* text8, double fallbackPrice, int32_t value);
// Trading days the time axis spans, today being the last. Below 1 ignored.
ZQCHART_API void ZQSetTickChartDayCount(CZQTickChart* chart, int32_t days);
// Value-axis lengths below twice the tick spacing (50 px) or above the int32
// range are ignored.
ZQCHART_API void ZQSetPriceAxisLength(CZQTickChart* chart, uint32_t px);
ZQCHART_API void ZQSetVolumeAxisLength(CZQTickChart* chart, uint32_t px);
ZQCHART_API void ZQSetPositionAxisLength(CZQTickChart* chart, uint32_t px);
// A length of 0 or less is ignored.
ZQCHART_API void ZQSetTimeAxisLength(CZQTickChart* chart, int32_t px);
// Keeps the axis's range symmetric around centre (a pre-close) while on is not
// 0 (its low byte). The price axis is laid out again at once; the other two at
// the next feed.
ZQCHART_API void ZQSetPriceAxisCenterSymmetry(CZQTickChart* chart, double centre, int32_t on);
ZQCHART_API void ZQSetVolumeAxisCenterSymmetry(CZQTickChart* chart, double centre, int32_t on);
ZQCHART_API void ZQSetPositionAxisCenterSymmetry(CZQTickChart* chart, double centre, int32_t on);

// Conversions between pixels (from each axis's origin) and values; the time
// axis answers a minute position, 0 at the start of the first day shown.
ZQCHART_API double ZQGetPriceAxisValueByPixel(CZQTickChart* chart, float px);
ZQCHART_API int32_t ZQGetVolumeAxisValueByPixel(CZQTickChart* chart, float px);
ZQCHART_API int32_t ZQGetPositionAxisValueByPixel(CZQTickChart* chart, float px);
ZQCHART_API int32_t ZQGetTimeAxisValueByPixel(CZQTickChart* chart, float px);
ZQCHART_API float ZQGetPriceAxisPixelByValue(CZQTickChart* chart, double value);
ZQCHART_API float ZQGetVolumeAxisPixelByValue(CZQTickChart* chart, int32_t value);
ZQCHART_API float ZQGetPositionAxisPixelByValue(CZQTickChart* chart, int32_t value);

// Ticks of each value axis; minute positions of the time axis (days shown x
// trading minutes per day).
ZQCHART_API int32_t ZQGetPriceBarCount(CZQTickChart* chart);
ZQCHART_API int32_t ZQGetVolumeBarCount(CZQTickChart* chart);
ZQCHART_API int32_t ZQGetPositionBarCount(CZQTickChart* chart);
ZQCHART_API int32_t ZQGetTimeBarCount(CZQTickChart* chart);
// Tick i of a value axis, point i of the time axis; null out of range.
ZQCHART_API const ZQTickAxisTick* ZQGetPriceAxisData(CZQTickChart* chart, int32_t i);
ZQCHART_API const ZQTickAxisTick* ZQGetVolumeAxisData(CZQTickChart* chart, int32_t i);
ZQCHART_API const ZQTickAxisTick* ZQGetPositionAxisData(CZQTickChart* chart, int32_t i);
ZQCHART_API const ZQTickDisplayPoint* ZQGetTimeAxisData(CZQTickChart* chart, int32_t i);

#ifdef __cplusplus
}
#endif
