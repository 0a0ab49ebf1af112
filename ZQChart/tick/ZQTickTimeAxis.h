// The time axis of a tick chart: the trading minutes of the days shown laid
// side by side at a fixed number of pixels per minute, today being the last
// day, and the list of visible points with their values and their pixels on
// all four axes.
//
// The item of index i lies at minute position (extra days x minutes per day +
// i), so its x follows from its index alone: a change of length or day count
// moves every point to its place, and nothing is laid out while pixels per
// minute is not finite and positive (a session text without minutes). Points
// are contiguous in index and cover the axis with at most one minute beyond
// either end. The axis owns neither the value axes nor the data source.
#pragma once

#include <cstdint>
#include <vector>

#include "ZQChartTick.h"

class CZQTickValueAxis;
class CZQTickChartIndicator;
struct ZQTickChartItem;

// A pixel or value for a float field: values beyond its range become infinite.
float ZQTickFloat(double v);

class CZQTickTimeAxis {
public:
    CZQTickTimeAxis(std::int32_t minutesPerDay, CZQTickValueAxis* priceAxis, CZQTickValueAxis* volumeAxis,
                    CZQTickValueAxis* positionAxis, CZQTickChartIndicator* indicator);

    // False, nothing changed, for a length of 0 or less.
    bool SetTimeLength(std::int32_t px);
    // False, nothing changed, when the day count would fall below 1 or the
    // minute positions leave the int32 range.
    bool AddDays(std::int32_t delta);
    void RecomputeY();
    // After items [first, last] changed: their points take the new values,
    // then the list is laid out again.
    void RefreshPoints(std::int32_t first, std::int32_t last);
    void Layout();
    void ClearPoints() { points_.clear(); }

    // trunc(px / pixels per minute), saturated.
    std::int32_t MinutePositionOf(float px) const;
    // Days shown x minutes per day.
    std::int32_t MinutePositions() const;
    float XOf(std::int32_t index) const;

    const std::vector<ZQTickDisplayPoint>& Points() const { return points_; }
    std::int32_t Length() const { return length_; }
    float PixelsPerMinute() const { return pixelsPerMinute_; }
    std::int32_t MinutesPerDay() const { return minutesPerDay_; }
    std::int32_t ExtraDays() const { return extraDays_; }

private:
    bool CanLayOut() const;
    ZQTickDisplayPoint PointOf(const ZQTickChartItem& item) const;
    void SetValues(ZQTickDisplayPoint& point, const ZQTickChartItem& item) const;
    void SetY(ZQTickDisplayPoint& point) const;
    float PixelsPerMinuteFor(std::int32_t length, std::int32_t extraDays) const;

    CZQTickValueAxis* priceAxis_;
    CZQTickValueAxis* volumeAxis_;
    CZQTickValueAxis* positionAxis_;
    CZQTickChartIndicator* indicator_;
    std::int32_t length_ = 100;
    std::vector<ZQTickDisplayPoint> points_;
    float pixelsPerMinute_;
    std::int32_t minutesPerDay_;
    std::int32_t extraDays_ = 0;
};
