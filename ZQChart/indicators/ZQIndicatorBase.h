// What every technical indicator shares, whichever of the two calculation
// templates it is built on: the candle field it reads, its periods, the
// element that holds one stored record, and the rules that place a record's
// values on the axes and fold them into a value range.
//
// An indicator reads candles only from its factory's candlestick, whose
// indexes are the index space of every indicator of the factory.
// Single-threaded like the whole library.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "IZQChartIndicator.h"
#include "ZQCandleStickIndicator.h"
#include "ZQChart.h"
#include "ZQCoordinateAxis.h"

// The candle field chosen by a price type: open, close, high, low, or the
// volume as a double; any other type reads the close.
inline double ZQSelectPrice(std::int32_t priceType, const ZQCandleStickData& candle) {
    switch (priceType) {
    case ZQPriceOpen: return candle.open;
    case ZQPriceHigh: return candle.high;
    case ZQPriceLow: return candle.low;
    case ZQPriceVolume: return static_cast<double>(candle.volume);
    default: return candle.close;
    }
}

// Folds the finite ones of values into [min, max]; first starts the range anew
// (NaN when none is finite, which GetMaxMin then leaves out).
inline void ZQFoldValues(double& max, double& min, bool first, std::initializer_list<double> values) {
    bool any = !first;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        if (!any || v > max) max = v;
        if (!any || v < min) min = v;
        any = true;
    }
    if (!any) max = min = std::numeric_limits<double>::quiet_NaN();
}

// x of the record at index on a time axis: false, the record left as it is,
// without a grid or past its last entry; indexes before the first entry lie
// further left, as the candles do.
inline bool ZQRecordX(const CZQCoordinateAxis* timeAxis, std::int32_t index, std::int32_t& x) {
    return timeAxis->PixelOfIndex(index, x);
}
// y of a value: 0 without a grid or a usable scale, saturating otherwise.
inline std::int32_t ZQRecordY(const CZQCoordinateAxis* valueAxis, double value) {
    return valueAxis->GetPxByValue(value);
}

// One value of a record and the point it keeps.
struct ZQPointRef {
    double value;
    std::int32_t& x;
    std::int32_t& y;
};
// Every point of a record at the x of its index and the y of its value; the
// record is left as it is where the index has no x.
inline void ZQPlacePoints(const CZQCoordinateAxis* timeAxis, const CZQCoordinateAxis* valueAxis, std::int32_t index,
                          std::initializer_list<ZQPointRef> points) {
    std::int32_t x = 0;
    if (!ZQRecordX(timeAxis, index, x)) return;
    for (const ZQPointRef& p : points) {
        p.x = x;
        p.y = ZQRecordY(valueAxis, p.value);
    }
}
// A bar from the value 0 to value at the x of index: two thirds of the bar
// size wide (at least 1), its top the smaller y. Nothing where there is no x.
void ZQPlaceBar(const CZQCoordinateAxis* timeAxis, const CZQCoordinateAxis* valueAxis, std::int32_t index,
                double value, std::int32_t& left, std::int32_t& top, std::int32_t& width, std::int32_t& height);

// The 16-byte records: a value and its point.
inline void ZQAssignValues(ZQSingleValueData& to, const ZQSingleValueData& from) { to.value = from.value; }

// One stored record, held by value in its indicator's run; the getters hand
// the host a pointer to record. Assign takes the values of a recomputed
// record and keeps the pixels until the next coordinate update.
template <typename Record>
class CZQIndicatorRecordData : public IZQChartIndicatorData {
public:
    CZQIndicatorRecordData() : record{} {}
    explicit CZQIndicatorRecordData(const Record& r) : record(r) {}
    void CalcCoordinates(CZQCoordinateAxis*, CZQCoordinateAxis*, std::int32_t) override {}
    virtual void Assign(const Record& from) { ZQAssignValues(record, from); }

    Record record;
};

// A single value drawn as a point of a line.
class CZQSingleValueIndicatorData : public CZQIndicatorRecordData<ZQSingleValueData> {
public:
    using CZQIndicatorRecordData::CZQIndicatorRecordData;
    void CalcCoordinates(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis, std::int32_t index) override {
        ZQPlacePoints(timeAxis, valueAxis, index, {{record.value, record.x, record.y}});
    }
};

class CZQIndicatorBase : public IZQChartIndicator {
public:
    // The candle field this indicator reads.
    double SelectPrice(const ZQCandleStickData& candle) const { return ZQSelectPrice(priceType_, candle); }

protected:
    // Every period must be 1 or more, else the indicator computes nothing; each
    // also raises the candles the factory keeps before a first record.
    CZQIndicatorBase(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis,
                     std::int32_t priceType, std::initializer_list<std::int32_t> periods);

    // The Prepare of an owner: Calc of each embedded part in order over the
    // owner's range, then true when each holds a record.
    static bool CalcParts(std::int64_t begin, std::int32_t end, std::initializer_list<IZQChartIndicator*> parts);

    CZQCandleStickIndicator* Candles() const { return candles_; }
    // The candle at index, or null (also for an index outside int32).
    const ZQCandleStickData* Candle(std::int64_t index) const {
        if (index < INT32_MIN || index > INT32_MAX) return nullptr;
        const CZQCandleStickIndicatorData* c = candles_->GetData(static_cast<std::int32_t>(index));
        return c ? &c->data : nullptr;
    }
    // Calls visit with each candle of [first, last] in order; false, visiting
    // none, when the range does not lie wholly on candles. The candles are
    // contiguous, so this walks them without a lookup each.
    template <typename Visit>
    bool VisitCandles(std::int64_t first, std::int64_t last, Visit visit) const {
        const ZQCandleStickData* head = Candle(first);
        if (!head || !Candle(last)) return false;
        const auto* c = candles_->GetData(static_cast<std::int32_t>(first));
        for (std::int64_t k = first; k <= last; ++k, ++c) visit(c->data);
        return true;
    }
    bool HasCandle(std::int64_t index) const { return Candle(index) != nullptr; }
    // The first index of the window of period candles ending at index: false
    // when it lies before the first candle, where no input of any kind exists.
    bool FullWindow(std::int32_t index, std::int32_t period, std::int32_t& first) const {
        const std::int64_t f = std::int64_t{index} - period + 1;
        if (f < Candles()->GetBeginIndex()) return false;
        first = static_cast<std::int32_t>(f);
        return true;
    }
    // The part of that window that lies on candles (first > index when none).
    std::int32_t ClippedWindow(std::int32_t index, std::int32_t period) const {
        const std::int64_t f = std::int64_t{index} - period + 1;
        const std::int64_t b = Candles()->GetBeginIndex();
        return static_cast<std::int32_t>(f > b ? f : b);
    }
    // Candles in [first, last], counted without walking them.
    std::int64_t CandlesIn(std::int64_t first, std::int64_t last) const;
    // Raises the look-back to a sum of periods, saturating.
    void RaiseLookBack(std::int64_t candles) const;
    bool Usable() const { return usable_; }

    std::int32_t priceType_;

private:
    CZQCandleStickIndicator* const candles_;  // the factory's, for its whole life
    bool usable_ = true;
};
