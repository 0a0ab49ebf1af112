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

typedef ZQSingleValueData ZQRelativeStrengthIndexData;
typedef ZQSingleValueData ZQBullAndBearIndexData;

// DIF (short minus long exponential average), DEA (its smoothing) and the bar
// 2 x (DIF - DEA) from the zero line, which only its pixels keep.
typedef struct ZQMovingAverageConvergenceDivergenceData {
    double dif;
    double dea;
    int32_t difX;
    int32_t difY;
    int32_t deaX;
    int32_t deaY;
    int32_t barLeft;
    int32_t barTop;     // the smaller y of the bar value and of 0
    int32_t barWidth;   // two thirds of the bar size, at least 1
    int32_t barHeight;
} ZQMovingAverageConvergenceDivergenceData;

// K, D and J = 3K - 2D; K and D are at most 100, J has no bound.
typedef struct ZQKDJData {
    double k;
    double d;
    double j;
    int32_t kX;
    int32_t kY;
    int32_t dX;
    int32_t dY;
    int32_t jX;
    int32_t jY;
} ZQKDJData;

// The moving average (middle) and width standard deviations above and below it.
typedef struct ZQBollingerBandsData {
    double upper;
    double middle;
    double lower;
    int32_t upperX;
    int32_t upperY;
    int32_t middleX;
    int32_t middleY;
    int32_t lowerX;
    int32_t lowerY;
} ZQBollingerBandsData;

// PDI, MDI, ADX and ADXR, which is -1 until a record adxPeriod candles back
// exists (the getter then asks for older bars).
typedef struct ZQDirectionalMovementIndexData {
    double pdi;
    double mdi;
    double adx;
    double adxr;
    int32_t pdiX;
    int32_t pdiY;
    int32_t mdiX;
    int32_t mdiY;
    int32_t adxX;
    int32_t adxY;
    int32_t adxrX;
    int32_t adxrY;
} ZQDirectionalMovementIndexData;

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
static_assert(sizeof(ZQMovingAverageConvergenceDivergenceData) == 48, "ZQMovingAverageConvergenceDivergenceData is 48 bytes");
static_assert(offsetof(ZQMovingAverageConvergenceDivergenceData, difX) == 16, "ZQMovingAverageConvergenceDivergenceData layout");
static_assert(offsetof(ZQMovingAverageConvergenceDivergenceData, barLeft) == 32, "ZQMovingAverageConvergenceDivergenceData layout");
static_assert(offsetof(ZQMovingAverageConvergenceDivergenceData, barHeight) == 44, "ZQMovingAverageConvergenceDivergenceData layout");
static_assert(sizeof(ZQKDJData) == 48, "ZQKDJData is 48 bytes");
static_assert(offsetof(ZQKDJData, j) == 16, "ZQKDJData layout");
static_assert(offsetof(ZQKDJData, kX) == 24, "ZQKDJData layout");
static_assert(offsetof(ZQKDJData, jY) == 44, "ZQKDJData layout");
static_assert(sizeof(ZQBollingerBandsData) == 48, "ZQBollingerBandsData is 48 bytes");
static_assert(offsetof(ZQBollingerBandsData, lower) == 16, "ZQBollingerBandsData layout");
static_assert(offsetof(ZQBollingerBandsData, upperX) == 24, "ZQBollingerBandsData layout");
static_assert(offsetof(ZQBollingerBandsData, lowerY) == 44, "ZQBollingerBandsData layout");
static_assert(sizeof(ZQDirectionalMovementIndexData) == 64, "ZQDirectionalMovementIndexData is 64 bytes");
static_assert(offsetof(ZQDirectionalMovementIndexData, adxr) == 24, "ZQDirectionalMovementIndexData layout");
static_assert(offsetof(ZQDirectionalMovementIndexData, pdiX) == 32, "ZQDirectionalMovementIndexData layout");
static_assert(offsetof(ZQDirectionalMovementIndexData, adxrY) == 60, "ZQDirectionalMovementIndexData layout");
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
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateMovingAverageConvergenceDivergence(
    CZQKLineFactory* factory, CZQCoordinateAxis* xAxis, CZQCoordinateAxis* yAxis, int32_t shortPeriod,
    int32_t longPeriod, int32_t signalPeriod, int32_t priceType);
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateBollingerBands(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                               CZQCoordinateAxis* yAxis, int32_t maPeriod,
                                                               int32_t deviationPeriod, int32_t width,
                                                               int32_t priceType);
// K and D are smoothed by 1/3 whatever m1 and m2 are; they only widen the
// history kept before the first record.
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateKDJ(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                    CZQCoordinateAxis* yAxis, int32_t period, int32_t m1, int32_t m2);
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateRelativeStrengthIndex(CZQKLineFactory* factory,
                                                                      CZQCoordinateAxis* xAxis,
                                                                      CZQCoordinateAxis* yAxis, int32_t period,
                                                                      int32_t priceType);
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateDirectionalMovementIndex(CZQKLineFactory* factory,
                                                                         CZQCoordinateAxis* xAxis,
                                                                         CZQCoordinateAxis* yAxis, int32_t period,
                                                                         int32_t adxPeriod);
ZQCHART_API IZQChartIndicator* ZQIndicatorCreateBullAndBearIndex(CZQKLineFactory* factory, CZQCoordinateAxis* xAxis,
                                                                 CZQCoordinateAxis* yAxis, int32_t period1,
                                                                 int32_t period2, int32_t period3, int32_t period4,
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
ZQCHART_API const ZQMovingAverageConvergenceDivergenceData* ZQIndicatorGetMovingAverageConvergenceDivergence(
    IZQChartIndicator* indicator, int32_t index);
ZQCHART_API const ZQBollingerBandsData* ZQIndicatorGetBollingerBands(IZQChartIndicator* indicator, int32_t index);
ZQCHART_API const ZQKDJData* ZQIndicatorGetKDJ(IZQChartIndicator* indicator, int32_t index);
ZQCHART_API const ZQRelativeStrengthIndexData* ZQIndicatorGetRelativeStrengthIndex(IZQChartIndicator* indicator,
                                                                                 int32_t index);
// Also asks for older bars while the record's adxr is not computed yet, and
// still returns the record.
ZQCHART_API const ZQDirectionalMovementIndexData* ZQIndicatorGetDirectionalMovementIndex(
    IZQChartIndicator* indicator, int32_t index);
ZQCHART_API const ZQBullAndBearIndexData* ZQIndicatorGetBullAndBearIndex(IZQChartIndicator* indicator,
                                                                       int32_t index);

// ---- destruction -----------------------------------------------------------------
// Frees an indicator of the factory after telling its others (a moving average
// over it goes on over the candle field). Nothing for the factory's candlestick,
// an indicator of another factory or an unknown factory.
ZQCHART_API void ZQIndicatorDestory(CZQKLineFactory* factory, IZQChartIndicator* indicator);

#ifdef __cplusplus
}
#endif
