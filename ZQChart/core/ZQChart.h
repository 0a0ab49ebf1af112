// Public header of the chart library: every export and the records that cross
// the boundary. This file holds the core (factories, axes, candlestick); the
// indicators and the tick chart have a public part each, included at the end.
#pragma once

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "ZQChartExport.h"

// Period codes of factories, series and host requests. A quarter series holds
// one bar per month numbered with its quarter; requests name it as a month.
enum ZQPeriodUnit {
    ZQPeriodUnfiltered = 0,  // records are filtered but never aggregated
    ZQPeriodMinute = 1,
    ZQPeriodDay = 2,
    ZQPeriodWeek = 3,
    ZQPeriodMonth = 4,
    ZQPeriodQuarter = 5,
    ZQPeriodYear = 6,
    ZQPeriodHour = 7
};

// One bar as the host hands it over, oldest first in a batch. Times are seconds
// since 1970-01-01 00:00 UTC; records outside 1980..2050 (UTC+8) are dropped.
typedef struct ZQKLineRecord {
    double high;
    double low;
    double open;
    double close;
    int32_t volume;       // minute records: running total of the trading day
    int32_t secondCount;  // the host's own count, carried and merged like the volume
    int64_t time;         // bar time
    int64_t tradingDay;   // a moment within the bar's trading day
    char reserved[16];    // kept with the record, never read
} ZQKLineRecord;

#ifdef __cplusplus
static_assert(sizeof(ZQKLineRecord) == 72, "ZQKLineRecord is 72 bytes");
static_assert(offsetof(ZQKLineRecord, high) == 0, "ZQKLineRecord layout");
static_assert(offsetof(ZQKLineRecord, low) == 8, "ZQKLineRecord layout");
static_assert(offsetof(ZQKLineRecord, open) == 16, "ZQKLineRecord layout");
static_assert(offsetof(ZQKLineRecord, close) == 24, "ZQKLineRecord layout");
static_assert(offsetof(ZQKLineRecord, volume) == 32, "ZQKLineRecord layout");
static_assert(offsetof(ZQKLineRecord, secondCount) == 36, "ZQKLineRecord layout");
static_assert(offsetof(ZQKLineRecord, time) == 40, "ZQKLineRecord layout");
static_assert(offsetof(ZQKLineRecord, tradingDay) == 48, "ZQKLineRecord layout");
static_assert(offsetof(ZQKLineRecord, reserved) == 56, "ZQKLineRecord layout");
#endif

// One grid entry of an axis, read through the pointers that the axis getters
// return: valid until the next change of that axis's grid.
typedef struct ZQAxisCoordinate {
    int32_t index;  // time axis: candle index; value axis: step number
    int32_t pixel;  // along the axis, from its origin
    double value;   // value at that pixel
} ZQAxisCoordinate;

// One candle. The first 72 bytes have the layout of ZQKLineRecord: a candle
// starts as a copy of its first bar. Pixels are measured from the axes' origins
// (the value axis grows with the value). Valid until the candles next change.
typedef struct ZQCandleStickData {
    double high;
    double low;
    double open;           // of the first bar
    double close;          // of the last bar
    int32_t volume;        // day-based units: sum; minute and hour: growth of the running volume
    int32_t secondCount;   // the first bar's, as the host gave it
    int64_t time;          // first bar's time; the newest bar's for the newest candle
    int64_t tradingDay;    // the last bar's
    int64_t startTime;     // first second of the candle's period (0 when unknown)
    int64_t endTime;       // first second after it (0 when unknown)
    int32_t highX;
    int32_t highY;
    int32_t lowX;
    int32_t lowY;
    int32_t bodyLeft;
    int32_t bodyY;         // pixel of the lower of open and close
    int32_t bodyWidth;
    int32_t bodyHeight;
    int32_t lastVolume;    // volume field of the candle's last bar
    int32_t firstBarIndex; // series index of the candle's first bar
} ZQCandleStickData;

#ifdef __cplusplus
static_assert(sizeof(ZQAxisCoordinate) == 16, "ZQAxisCoordinate is 16 bytes");
static_assert(offsetof(ZQAxisCoordinate, pixel) == 4, "ZQAxisCoordinate layout");
static_assert(offsetof(ZQAxisCoordinate, value) == 8, "ZQAxisCoordinate layout");

static_assert(sizeof(ZQCandleStickData) == 112, "ZQCandleStickData is 112 bytes");
static_assert(offsetof(ZQCandleStickData, volume) == 32, "ZQCandleStickData layout");
static_assert(offsetof(ZQCandleStickData, secondCount) == 36, "ZQCandleStickData layout");
static_assert(offsetof(ZQCandleStickData, time) == 40, "ZQCandleStickData layout");
static_assert(offsetof(ZQCandleStickData, tradingDay) == 48, "ZQCandleStickData layout");
static_assert(offsetof(ZQCandleStickData, startTime) == 56, "ZQCandleStickData layout");
static_assert(offsetof(ZQCandleStickData, endTime) == 64, "ZQCandleStickData layout");
static_assert(offsetof(ZQCandleStickData, highX) == 72, "ZQCandleStickData layout");
static_assert(offsetof(ZQCandleStickData, lowY) == 84, "ZQCandleStickData layout");
static_assert(offsetof(ZQCandleStickData, bodyLeft) == 88, "ZQCandleStickData layout");
static_assert(offsetof(ZQCandleStickData, bodyHeight) == 100, "ZQCandleStickData layout");
static_assert(offsetof(ZQCandleStickData, lastVolume) == 104, "ZQCandleStickData layout");
static_assert(offsetof(ZQCandleStickData, firstBarIndex) == 108, "ZQCandleStickData layout");

// Handles: the host only passes them back.
class CZQKLineFactory;
class CZQCoordinateAxis;
class IZQChartIndicator;
#else
typedef struct CZQKLineFactory CZQKLineFactory;
typedef struct CZQCoordinateAxis CZQCoordinateAxis;
typedef struct IZQChartIndicator IZQChartIndicator;
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The library asks for count bars of periodUnit next to time: newer than time
// when backward is 0, older when it is 1. The host answers later through
// ZQFactoryUpdateMarketData on that factory. Runs inside the export that
// needed the bars, on the host's thread, once that export's own work is done:
// the host may call any export from inside it.
typedef void (*ZQRequestKLineData)(CZQKLineFactory* factory, const char* instrumentId,
                                   int32_t periodUnit, int64_t time, int32_t count,
                                   int32_t backward);

// The host's callback table; it stays the host's. Only the first entry is read.
typedef struct ZQFactoryCallback {
    ZQRequestKLineData requestKLineData;
} ZQFactoryCallback;

// ---- identification ------------------------------------------------------------
ZQCHART_API const char* version(void);
ZQCHART_API const char* buildTime(void);  // GBK text

// ---- factories -----------------------------------------------------------------
// One chart of one instrument at periodCount x periodUnit. Null for a null or
// empty id or a count below 1. Every factory of an instrument and unit shares one
// bar series, which lives as long as the process.
ZQCHART_API CZQKLineFactory* ZQFactoryCreate(const char* instrumentId, int32_t periodCount,
                                             int32_t periodUnit);
// The table stays the host's and must outlive the factory.
ZQCHART_API void ZQFactorySetCallback(CZQKLineFactory* factory, ZQFactoryCallback* table);
// Trading hours ("21:00-23:00,09:00-10:15,...") and exchange id. Minute and hour
// charts take no bars before their sessions are known.
ZQCHART_API void ZQFactorySetOpenCloseTime(CZQKLineFactory* factory, const char* sessions,
                                           const char* exchangeId);
// History in the factory's unit (month records for a quarter chart), oldest
// first, or one live minute record. Called from inside ZQRequestKLineData, the
// update is applied when the export that made the request returns.
ZQCHART_API void ZQFactoryUpdateMarketData(CZQKLineFactory* factory, const ZQKLineRecord* records,
                                           int32_t count, int32_t dataUnit);
// A count below 1 is ignored.
ZQCHART_API void ZQSetFactoryPreiodUnit(CZQKLineFactory* factory, int32_t periodCount,
                                        int32_t periodUnit);
// Empties the instrument's series of that unit and every matching chart.
ZQCHART_API void ZQFactoryClearMarketData(const char* instrumentId, int32_t periodUnit);
// Frees the factory with its axes and indicators.
ZQCHART_API void ZQFactoryDestory(CZQKLineFactory* factory);

// ---- axes ----------------------------------------------------------------------
// An axis belongs to the factory it was created on; only that factory frees it.
ZQCHART_API CZQCoordinateAxis* ZQCoordinateAxisCreate(CZQKLineFactory* factory, int32_t length);
ZQCHART_API void ZQCoordinateAxisDestroy(CZQKLineFactory* factory, CZQCoordinateAxis* axis);
// Draws the indicator against a time axis and a value axis (either may be null,
// which detaches it from that role).
ZQCHART_API void ZQSetIndicatorAxis(IZQChartIndicator* indicator, CZQCoordinateAxis* xAxis,
                                    CZQCoordinateAxis* yAxis);
ZQCHART_API void ZQCoordinateAxisSetMinBarSize(CZQCoordinateAxis* axis, int32_t px);
ZQCHART_API void ZQCoordinateAxisSetLength(CZQCoordinateAxis* axis, int32_t px);
ZQCHART_API void ZQCoordinateAxisSetBarSize(CZQCoordinateAxis* axis, int32_t px);
// Value axes: fit the grid to the drawn indicators from now on.
ZQCHART_API void ZQCoordinateAxisSetAutoZoom(CZQCoordinateAxis* axis);
ZQCHART_API void ZQCoordinateAxisScroll(CZQCoordinateAxis* axis, int32_t deltaPx);
ZQCHART_API int32_t ZQCoordinateAxisGetBarSize(CZQCoordinateAxis* axis);
ZQCHART_API int32_t ZQCoordinateAxisSize(CZQCoordinateAxis* axis);
ZQCHART_API double ZQCoordinateAxisGetScale(CZQCoordinateAxis* axis);  // value per pixel
ZQCHART_API double ZQCoordinateAxisGetValueByPx(CZQCoordinateAxis* axis, int32_t px);
ZQCHART_API int32_t ZQCoordinateAxisGetPxByValue(CZQCoordinateAxis* axis, double value);
// Entry i of the grid; a negative i gives the last entry.
ZQCHART_API const ZQAxisCoordinate* ZQCoordinateAxisGetCoordinate(CZQCoordinateAxis* axis, int32_t i);
ZQCHART_API const ZQAxisCoordinate* ZQCoordinateAxisGetCoordinateByPx(CZQCoordinateAxis* axis,
                                                                      int32_t px);

// ---- candlestick ---------------------------------------------------------------
ZQCHART_API IZQChartIndicator* ZQIndicatorGetCandlestick(CZQKLineFactory* factory);
// Null when the index has no candle; an index before the first candle may then
// ask the host for older bars.
ZQCHART_API const ZQCandleStickData* ZQIndicatorGetCandlestickData(IZQChartIndicator* candlestick,
                                                                   int32_t index);
// The candle whose period holds time.
ZQCHART_API const ZQCandleStickData* ZQIndicatorGetCandlestickByUpdateTime(
    IZQChartIndicator* candlestick, int64_t time);
ZQCHART_API bool ZQIndicatorGetCandlestickIndexByUpdateTime(IZQChartIndicator* candlestick,
                                                            int64_t time, int32_t* index);

#ifdef __cplusplus
}
#endif

#include "ZQChartIndicators.h"
#include "ZQChartTick.h"
