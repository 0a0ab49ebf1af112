// The host's handle for one chart: one instrument at one period (five minutes,
// one quarter). It binds the shared bar series of the instrument and unit, the
// candlestick that groups those bars into candles of the period count, the
// other indicators made on it and the axes created on it. It owns its axes and
// indicators; the series belongs to the process-wide store.
//
// Single-threaded: every export runs to completion on the host's thread. The
// one call into the host, the request for bars, is made as the export that
// needed the bars returns, after its own work, and an update the host makes
// from inside it is queued behind it (CZQHostCallScope): so no series or candle
// list changes under a loop, whatever export the host calls from inside.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ZQChart.h"
#include "ZQHostCallScope.h"

class CZQCandleStickIndicator;
class CZQCoordinateAxis;
class CZQKLineSeries;
class IZQChartIndicator;

class CZQKLineFactory {
public:
    // Ordered by the axis pointer, as the first time axis is the smallest.
    using AxisSet = std::set<CZQCoordinateAxis*, std::less<>>;

    // Null for a null or empty id or a count below 1.
    static CZQKLineFactory* Create(const char* instrumentId, std::int32_t periodCount, std::int32_t periodUnit);
    // Takes the factory out of the factory list and frees it; one not in the
    // list (destroyed already, or never made) is left alone.
    static void Destroy(CZQKLineFactory* factory);
    // The factory was made here and not destroyed yet.
    static bool Exists(const CZQKLineFactory* factory);
    // Clears every matching factory's indicators and empties the series.
    static void ClearMarketData(const char* instrumentId, std::int32_t unit);
    // Attaches an indicator (of any factory) to a time and a value axis; an axis
    // it leaves forgets it.
    static void SetIndicatorAxis(IZQChartIndicator* indicator, CZQCoordinateAxis* x, CZQCoordinateAxis* y);
    // The factories not yet destroyed, in creation order.
    static const std::vector<CZQKLineFactory*>& Factories();

    CZQKLineFactory(const CZQKLineFactory&) = delete;
    CZQKLineFactory& operator=(const CZQKLineFactory&) = delete;

    void SetCallback(ZQFactoryCallback* table);
    void SetOpenCloseTime(const char* sessions, const char* exchangeId);
    // From the host: queued while an export is calling the host.
    void UpdateMarketDataFromHost(const ZQKLineRecord* records, std::int32_t count, std::int32_t dataUnit);
    void UpdateMarketData(const ZQKLineRecord* records, std::int32_t count, std::int32_t dataUnit);
    // A count below 1 is ignored.
    void SetPeriod(std::int32_t unit, std::int32_t count, bool creating);

    CZQCoordinateAxis* CreateAxis(std::int32_t length);
    // Only an axis created here is destroyed; every factory forgets it.
    void DestroyAxis(CZQCoordinateAxis* axis);
    bool Owns(const CZQCoordinateAxis* axis) const { return axes_.find(axis) != axes_.end(); }

    // Takes ownership of an indicator made on this factory and draws it against
    // the axes (the create exports of the technical indicators).
    void AddIndicator(IZQChartIndicator* indicator, CZQCoordinateAxis* x, CZQCoordinateAxis* y);
    // Tells every listed indicator, this one included, that it goes (a moving
    // average drops it as its source), then unlists and deletes it. False, and
    // nothing told or deleted, for the candlestick, which the factory keeps
    // using; an indicator not listed is told about but not deleted.
    bool DestroyIndicator(IZQChartIndicator* indicator);
    // Drops the records of every indicator but the candlestick.
    void ClearIndicators();
    bool Lists(const IZQChartIndicator* indicator) const;

    const AxisSet& TimeAxes() const { return timeAxes_; }
    const AxisSet& ValueAxes() const { return valueAxes_; }
    const AxisSet& Axes() const { return axes_; }
    const std::vector<IZQChartIndicator*>& Indicators() const { return indicators_; }
    CZQKLineSeries* Series() const { return series_; }
    CZQCandleStickIndicator* Candlestick() const { return candlestick_; }
    std::int32_t PeriodCount() const { return periodCount_; }
    std::int32_t PeriodUnit() const { return periodUnit_; }
    const std::string& InstrumentId() const { return instrumentId_; }
    const ZQFactoryCallback* Callback() const { return callback_; }
    const std::string& SessionText() const { return sessions_; }
    const std::string& ExchangeId() const { return exchangeId_; }

private:
    explicit CZQKLineFactory(const char* instrumentId);
    ~CZQKLineFactory();

    CZQCoordinateAxis* FirstTimeAxis() const { return timeAxes_.empty() ? nullptr : *timeAxes_.begin(); }
    void RegisterAxes(CZQCoordinateAxis* x, CZQCoordinateAxis* y);
    static void Draw(IZQChartIndicator* indicator, CZQCoordinateAxis* x, CZQCoordinateAxis* y);
    // RefreshRange over what each time axis shows and, after an update
    // (withAdded), over the candles it added.
    void RefreshTimeAxes(bool withAdded, std::int32_t outLow, std::int32_t outHigh, std::int32_t oldEnd);
    void ForgetAxis(CZQCoordinateAxis* axis);

    AxisSet timeAxes_;
    AxisSet valueAxes_;
    AxisSet axes_;
    std::vector<IZQChartIndicator*> indicators_;
    CZQKLineSeries* series_ = nullptr;
    CZQCandleStickIndicator* candlestick_ = nullptr;
    std::int32_t periodCount_ = 1;
    std::int32_t periodUnit_ = 1;
    std::string instrumentId_;
    ZQFactoryCallback* callback_ = nullptr;
    std::string sessions_;
    std::string exchangeId_;
};
