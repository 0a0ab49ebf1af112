// The candlestick: the first indicator of every factory. It groups the bars of
// the factory's series into candles of the factory's period count, keeps them by
// value in one vector addressed by candle index (position = index + indexOffset,
// so indexes already handed out survive older candles arriving in front), and
// computes each candle's pixels. Its indexes are the index space of every
// indicator of the factory. It also asks the host for older bars when a getter
// reaches before the first candle, and finds candles by time.
#pragma once

#include <cstdint>
#include <vector>

#include "IZQChartIndicator.h"
#include "ZQIndexedRun.h"
#include "ZQChart.h"

class CZQKLineSeries;
struct ZQKLineBar;

class CZQCandleStickIndicatorData : public IZQChartIndicatorData {
public:
    CZQCandleStickIndicatorData() : data{} {}
    void CalcCoordinates(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis,
                         std::int32_t index) override;

    ZQCandleStickData data;
};

class CZQCandleStickIndicator final : public IZQChartIndicator {
public:
    CZQCandleStickIndicator(CZQKLineFactory* factory, CZQKLineSeries* series);
    ~CZQCandleStickIndicator() override;

    // Also keeps the time axis for history requests and re-bases the indexes so
    // that the newest candle lies on the axis's last grid entry.
    void SetAxis(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis) override;
    CZQCandleStickIndicatorData* GetData(std::int32_t index) override { return candles_.At(index); }
    std::int32_t GetBeginIndex() const override { return candles_.BeginIndex(); }
    // Saturates at the top of the index range (candles added after the newest
    // one that an alignment put there).
    std::int32_t GetEndIndex() const override { return candles_.EndIndex(); }
    void Clear() override;
    void RemoveAxis(CZQCoordinateAxis* axis) override;
    ZQAxisRangeKind GetAxisRangeKind() const override { return ZQAxisRangeKind::Centred; }
    std::int32_t GetCount() const override { return Count(); }
    void Calc(std::int32_t, std::int32_t) override {}  // candles come from BuildCandles
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;

    // After an update (first changed bar, record count) or a period change (the
    // whole series). out receive the span of added candle indexes: outLow the
    // first, outHigh one past the last (each left at the old end or begin when
    // nothing was added on that side).
    bool BuildCandles(std::int32_t first, std::int32_t span, std::int32_t& outLow, std::int32_t& outHigh);
    // Builds every candle anew from the whole series; the newest candle keeps
    // its index. For history that renumbers the bars under existing candles.
    bool RebuildAllCandles(std::int32_t& outLow, std::int32_t& outHigh);
    // The re-basing of SetAxis against a time axis's grid.
    void AlignTo(const CZQCoordinateAxis* timeAxis);

    // Asks the host for older bars when index lies before, or shortly after, the
    // first candle and no request is outstanding.
    void RequestHistory(std::int32_t index);
    // The first candle whose period holds time.
    bool FindByUpdateTime(std::int64_t time, std::int32_t& index) const;
    const ZQCandleStickData* FindDataByUpdateTime(std::int64_t time) const;

    void SetSeries(CZQKLineSeries* series) { series_ = series; }
    // The series' first bar index when the candles were last built: older bars
    // put in front since, by this factory or another of the series, renumber
    // the bars under the candles of some units.
    std::int32_t BuiltFrom() const { return builtFrom_; }
    CZQKLineSeries* Series() const { return series_; }
    // An indicator made on the factory needs this many candles before its first record.
    void RaiseLookBack(std::int32_t candles) { lookBack_ = candles > lookBack_ ? candles : lookBack_; }
    std::int32_t LookBack() const { return lookBack_; }
    std::int32_t RequestBase() const { return requestBase_; }
    void SetRequestBase(std::int32_t base) { requestBase_ = base; }
    std::int32_t RequestCount() const { return requestCount_; }
    std::int32_t IndexOffset() const { return candles_.Offset(); }
    CZQCoordinateAxis* HistoryAxis() const { return historyAxis_; }
    std::int32_t Count() const { return candles_.Count(); }

private:
    ZQKLineBar* Bar(std::int32_t index) const;
    bool GroupBars(std::int32_t index, std::int32_t& first, std::int32_t& end) const;
    // prev and next are the candles on either side of c, or null; a minute or
    // hour candle's volume is the growth of the running volume between them.
    bool FillCandle(std::int32_t first, std::int32_t end, CZQCandleStickIndicatorData& c,
                    const CZQCandleStickIndicatorData* prev, CZQCandleStickIndicatorData* next);
    void SetCandleTimes(const ZQKLineBar& first, const ZQKLineBar& last, ZQCandleStickData& c) const;

    CZQKLineFactory* const ownerFactory_;
    CZQKLineSeries* series_;
    CZQIndexedRun<CZQCandleStickIndicatorData> candles_;
    std::int32_t requestBase_ = 0;
    CZQCoordinateAxis* historyAxis_ = nullptr;
    std::int32_t lookBack_ = 0;
    std::int32_t requestCount_ = 5;
    std::int32_t builtFrom_ = 0;
    std::int32_t builtEnd_ = 0;  // the series' end index then
};
