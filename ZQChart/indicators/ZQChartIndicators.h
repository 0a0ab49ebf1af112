// Public part of the chart library's header for the technical indicators: the
// records the getters hand out and the create, get and destroy exports. A host
// includes ZQChart.h, which includes this.
//
// Every indicator is made on a factory, drawn against a time axis (x) and a
// value axis (y) of it, and owned by it: ZQIndicatorDestory or the factory's
// destruction frees it. Its records are numbered by candle index, like the
// candles. A record pointer stays valid until that indicator next computes,
// is cleared (a period change, a clear of the market data) or is destroyed.
// Pixels are measured as the axes measure them.
#pragma once

#include "ZQChart.h"

// The candle field an indicator reads (the priceType argument of the create
// exports); any other value reads the close.
enum ZQPriceType {
    ZQPriceOpen = 0,
    ZQPriceClose = 1,
    ZQPriceHigh = 2,
    ZQPriceLow = 3,
    ZQPriceVolume = 4
};

// One value and its point.
typedef struct ZQSingleValueData {
    double value;
    int32_t x;
    int32_t y;
} ZQSingleValueData;

typedef ZQSingleValueData ZQMovingAverageData;
typedef ZQSingleValueData ZQExponentialMovingAverageData;
typedef ZQSingleValueData ZQBiasData;
typedef ZQSingleValueData ZQCommodityChannelIndexData;
typedef ZQSingleValueData ZQCRData;
typedef ZQSingleValueData ZQPsychologicalLineData;
typedef ZQSingleValueData ZQWilliamsRateData;
typedef ZQSingleValueData ZQOnBalanceVolumeData;

// The difference of a short and a long moving average (dma) and its own
// moving average (ama), each with its point.
typedef struct ZQDifferentOfMovingAverageData {
    double dma;
    double ama;
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
} ZQDifferentOfMovingAverageData;

// A vertical bar from the value 0 to the candle field it shows.
typedef struct ZQVolumeData {
    int32_t value;   // the field, truncated toward zero (saturating)
    int32_t left;
    int32_t top;     // the smaller y of the value and of 0
    int32_t width;   // two thirds of the bar size, at least 1
    int32_t height;
} ZQVolumeData;

#ifdef __cplusplus
static_assert(sizeof(ZQSingleValueData) == 16, "ZQSingleValueData is 16 bytes");
static_assert(offsetof(ZQSingleValueData, x) == 8, "ZQSingleValueData layout");
static_assert(offsetof(ZQSingleValueData, y) == 12, "ZQSingleValueData layout");
static_assert(sizeof(ZQDifferentOfMovingAverageData) == 32, "ZQDifferentOfMovingAverageData is 32 bytes");
static_assert(offsetof(ZQDifferentOfMovingAverageData, ama) == 8, "ZQDifferentOfMovingAverageData layout");
static_assert(offsetof(ZQDifferentOfMovingAverageData, x1) == 16, "ZQDifferentOfMovingAverageData layout");
static_assert(offsetof(ZQDifferentOfMovingAverageData, y2) == 28, "ZQDifferentOfMovingAverageData layout");
static_assert(sizeof(ZQVolumeData) == 20, "ZQVolumeData is 20 bytes");
static_assert(offsetof(ZQVolumeData, left) == 4, "ZQVolumeData layout");
static_assert(offsetof(ZQVolumeData, height) == 16, "ZQVolumeData layout");
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---- creation ------------------------------------------------------------------
// Each returns the new indicator, or null for an unknown factory or axis (either
// axis may be null: the indicator then computes records without pixels until
// ZQSetIndicatorAxis gives it axes). A period below 1 makes an indicator that
// keeps no records.
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateVolume(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                       CZQCoordinateAxis* yAxis, int32_t priceType);
// source: null for the candle field, or an indicator of the same factory whose
// value is averaged (a CR or a PSY); null is returned for any other factory's.
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateMovingAverage(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                              CZQCoordinateAxis* yAxis, int32_t period,
                                                              int32_t priceType, IZQChartIndicator* source);
// The same as ZQIndicatorCreateMovingAverage: pass the CR as source.
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateCRMovingAverage(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                                CZQCoordinateAxis* yAxis, int32_t period,
                                                                int32_t priceType, IZQChartIndicator* source);
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateExponentialMovingAverage(CZQKLineFactory* factory,
                                                                         CZQCoordinateAxis* xAxis,
                                                                         CZQCoordinateAxis* yAxis, int32_t period,
                                                                         int32_t priceType);
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateBias(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                     CZQCoordinateAxis* yAxis, int32_t period, int32_t priceType);
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateOnBalanceVolume(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                                CZQCoordinateAxis* yAxis);
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateWilliamsRate(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                             CZQCoordinateAxis* yAxis, int32_t period,
                                                             int32_t priceType);
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateDifferentOfMovingAverage(CZQKLineFactory* factory,
                                                                         CZQCoordinateAxis* xAxis,
                                                                         CZQCoordinateAxis* yAxis,
                                                                         int32_t shortPeriod, int32_t longPeriod,
                                                                         int32_t averagePeriod, int32_t priceType);
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateCommodityChannelIndex(CZQKLineFactory* factory,
                                                                      CZQCoordinateAxis* xAxis,
                                                                      CZQCoordinateAxis* yAxis, int32_t period,
                                                                      int32_t priceType);
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateCR(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                   CZQCoordinateAxis* yAxis, int32_t period, int32_t priceType);
ZQCHART_API IZQChartIndicator* ZQIndicatorCreatePsychologicalLine(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                                  CZQCoordinateAxis* yAxis, int32_t period,
                                                                  int32_t priceType);

// ---- the stored run --------------------------------------------------------------
// First and last stored index of any indicator (the candlestick too); 0 for a
// null indicator, and -1 as the last index of one without records.
ZQCHART_API int32_t ZQIndicatorGetBeginIndex(IZQChartIndicator* indicator);
ZQCHART_API int32_t ZQIndicatorGetLastIndex(IZQChartIndicator* indicator);

// ---- records -----------------------------------------------------------------------
// The record of a candle index, or null: for no record there, a null handle or
// the handle of another kind of indicator. A missing record before (or just
// after) the first candle may ask the host for older bars; the volume getter
// never does.
ZQCHART_API const ZQVolumeData* ZQIndicatorGetVolume(IZQChartIndicator* indicator, int32_t index);
ZQCHART_API const ZQMovingAverageData* ZQIndicatorGetMovingAverage(IZQChartIndicator* indicator, int32_t index);
ZQCHART_API const ZQMovingAverageData* ZQIndicatorGetCRMovingAverage(IZQChartIndicator* indicator, int32_t index);
ZQCHART_API const ZQExponentialMovingAverageData* ZQIndicatorGetExponentialMovingAverage(
    IZQChartIndicator* indicator, int32_t index);
ZQCHART_API const ZQBiasData* ZQIndicatorGetBias(IZQChartIndicator* indicator, int32_t index);
ZQCHART_API const ZQOnBalanceVolumeData* ZQIndicatorGetOnBalanceVolume(IZQChartIndicator* indicator, int32_t index);
ZQCHART_API const ZQWilliamsRateData* ZQIndicatorGetWilliamsRate(IZQChartIndicator* indicator, int32_t index);
ZQCHART_API const ZQDifferentOfMovingAverageData* ZQIndicatorGetDifferentOfMovingAverage(
    IZQChartIndicator* indicator, int32_t index);
ZQCHART_API const ZQCommodityChannelIndexData* ZQIndicatorGetCommodityChannelIndex(IZQChartIndicator* indicator,
                                                                                 int32_t index);
ZQCHART_API const ZQCRData* ZQIndicatorGetCR(IZQChartIndicator* indicator, int32_t index);
ZQCHART_API const ZQPsychologicalLineData* ZQIndicatorGetPsychologicalLine(IZQChartIndicator* indicator,
                                                                         int32_t index);

// ---- destruction -----------------------------------------------------------------
// Frees an indicator of the factory after telling its others (a moving average
// over it goes on over the candle field). Nothing for the factory's candlestick,
// an indicator of another factory or an unknown factory.
ZQCHART_API void ZQIndicatorDestory(CZQKLineFactory* factory, IZQChartIndicator* indicator);

#ifdef __cplusplus
}
#endif
