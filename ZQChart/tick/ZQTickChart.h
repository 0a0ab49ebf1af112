// A tick chart: one instrument's trading day on a price, a volume and an
// open-interest axis and a time axis, with a data source that mirrors the
// instrument's shared store record by record (item i is store record i).
//
// The store is fed through any chart of the instrument; each chart catches up
// with it before it answers (every export but destroy and the callback setter
// runs CatchUp first): a new day there empties its items and points, and the
// records written since it last looked are copied and shown. A feed always
// ends in a refresh, also when the store dropped the record.
#pragma once

#include <cstdint>
#include <string>

#include "ZQChartTick.h"
#include "ZQIndexedRun.h"
#include "ZQTickDataStore.h"
#include "ZQTickTimeAxis.h"
#include "ZQTickValueAxis.h"

struct ZQTickChartItem {
    ZQTickMarketData data;
    std::int32_t index;
    std::uint8_t valid;  // 1 for every stored item
};

class CZQTickChart;

class CZQTickChartIndicator {
public:
    CZQTickChartIndicator(CZQTickChart* ownerChart, CZQTickDataStore* store);
    virtual ~CZQTickChartIndicator() = default;
    CZQTickChartIndicator(const CZQTickChartIndicator&) = delete;
    CZQTickChartIndicator& operator=(const CZQTickChartIndicator&) = delete;

    // Copies the store records of [first, last] that it already mirrors, and
    // every store record before or after its items.
    virtual void Update(std::int32_t first, std::int32_t last);
    virtual const ZQTickChartItem* ItemAt(std::int32_t index) const { return items_.At(index); }
    virtual std::int32_t GetBeginIndex() const { return items_.BeginIndex(); }
    virtual std::int32_t GetLastIndex() const { return items_.EndIndex() - 1; }
    // Ranges over the items of [first, last]; false, outputs untouched, when
    // first has no item. Prices take the average price too unless it is 0 on
    // an ordinary instrument. A price that is not finite makes both price
    // extremes NaN, so that no layout takes it.
    virtual bool GetRanges(std::int32_t first, std::int32_t last, double& maxPrice, double& minPrice,
                           std::int32_t& maxVolume, std::int32_t& minVolume, std::int32_t& maxOpenInterest,
                           std::int32_t& minOpenInterest) const;
    virtual void Clear() { items_.Clear(); }

    // What the store wrote since this source last looked: false when nothing.
    // newDay when the store began another day meanwhile (then the range is the
    // whole store). Marks everything seen.
    bool TakeChanges(ZQTickIndexRange& range, bool& newDay);

    CZQTickChart* OwnerChart() const { return ownerChart_; }
    const CZQIndexedRun<ZQTickChartItem>& Items() const { return items_; }

private:
    CZQTickChart* ownerChart_;
    CZQTickDataStore* store_;
    CZQIndexedRun<ZQTickChartItem> items_;
    bool synced_ = false;
    std::uint64_t seenDay_ = 0;
    std::uint64_t seenChange_ = 0;
};

class CZQTickChart {
public:
    // Null when a text is null or empty.
    static CZQTickChart* Create(const char* instrumentId, const char* sessions, const char* text8,
                                double priceMargin, std::int32_t priceAxisMode, std::int32_t volumeAxisMode,
                                std::int32_t positionAxisMode);
    CZQTickChart(const CZQTickChart&) = delete;
    CZQTickChart& operator=(const CZQTickChart&) = delete;

    void CatchUp() { CatchUp(false); }
    void SetCallback(void* callback) { hostCallback_ = callback; }
    void UpdateMarketData(const ZQTickMarketData* records, std::int32_t count);
    void UpdateMarketLastData(const ZQTickMarketData& record);
    void SetParam(const char* text8, double fallbackPrice, std::int32_t value);
    void SetDayCount(std::int32_t days);
    void SetValueAxisLength(CZQTickValueAxis& axis, std::uint32_t px);
    void SetTimeAxisLength(std::int32_t px);
    // The price axis is laid out over the whole store at once; the others wait
    // for the next refresh.
    void SetCentreSymmetry(CZQTickValueAxis& axis, double centre, bool on);

    CZQTickValueAxis& PriceAxis() { return priceAxis_; }
    CZQTickValueAxis& VolumeAxis() { return volumeAxis_; }
    CZQTickValueAxis& PositionAxis() { return positionAxis_; }
    CZQTickTimeAxis& TimeAxis() { return timeAxis_; }
    CZQTickChartIndicator& Indicator() { return indicator_; }
    CZQTickDataStore& Store() { return *store_; }
    void* HostCallback() const { return hostCallback_; }
    const char* ParamText() const { return paramText_; }
    const char* InstrumentId() const { return instrumentId_; }
    const std::string& SessionText() const { return sessions_; }
    double PriceMargin() const { return priceMargin_; }
    double FallbackPrice() const { return fallbackPrice_; }
    std::int32_t ParamValue() const { return paramValue_; }
    std::int32_t DayCount() const { return dayCount_; }

private:
    CZQTickChart(CZQTickDataStore* store, const char* instrumentId, const char* sessions, const char* text8,
                 double priceMargin, std::int32_t priceAxisMode, std::int32_t volumeAxisMode,
                 std::int32_t positionAxisMode);
    // force: refresh also when the store did not change (after a feed).
    void CatchUp(bool force);
    void Refresh(std::int32_t first, std::int32_t last);

    void* hostCallback_ = nullptr;
    CZQTickValueAxis priceAxis_;
    CZQTickValueAxis volumeAxis_;
    CZQTickValueAxis positionAxis_;
    CZQTickDataStore* store_;  // the registry's
    CZQTickChartIndicator indicator_;
    CZQTickTimeAxis timeAxis_;  // after the data source, which it reads while it is made
    std::string sessions_;
    char paramText_[9] = {};
    double priceMargin_;
    double fallbackPrice_ = 0.0;
    std::int32_t paramValue_ = 0;
    std::int32_t dayCount_ = 1;
    char instrumentId_[32] = {};
};
