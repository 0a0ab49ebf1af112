// Public header of the chart library: every export and the records that cross
// the boundary.
#pragma once

#include <stddef.h>
#include <stdint.h>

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

class CZQKLineFactory;
#else
typedef struct CZQKLineFactory CZQKLineFactory;
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The library asks for count bars of periodUnit next to time: newer than time
// when backward is 0, older when it is 1. The host answers later through
// ZQFactoryUpdateMarketData on that factory. Runs inside the export that
// needed the bars, on the host's thread.
typedef void (*ZQRequestKLineData)(CZQKLineFactory* factory, const char* instrumentId,
                                   int32_t periodUnit, int64_t time, int32_t count,
                                   int32_t backward);

// The host's callback table; it stays the host's. Only the first entry is read.
typedef struct ZQFactoryCallback {
    ZQRequestKLineData requestKLineData;
} ZQFactoryCallback;

#ifdef __cplusplus
}
#endif
