/*
 * Turns the data source's items into display points, with x from the minute position and y from
 * the three value axes. A change of length or days first recomputes the scale, then the x of the
 * points at hand, and last runs Layout, which adds and drops points by comparing x with the axis
 * ends. The points hold consecutive item indexes in ascending order; RefreshPoints relies on that
 * to find a point by subtraction.
 */
#include "ZQTickTimeAxis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ZQPixel.h"
#include "ZQTickChart.h"
#include "ZQTickValueAxis.h"

float ZQTickFloat(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax) return std::numeric_limits<float>::infinity();
    if (v < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);  // NaN stays NaN
}

CZQTickTimeAxis::CZQTickTimeAxis(std::int32_t minutesPerDay, CZQTickValueAxis* priceAxis,
                                 CZQTickValueAxis* volumeAxis, CZQTickValueAxis* positionAxis,
                                 CZQTickChartIndicator* indicator)
    : priceAxis_(priceAxis),
      volumeAxis_(volumeAxis),
      positionAxis_(positionAxis),
      indicator_(indicator),
      minutesPerDay_(minutesPerDay) {
    pixelsPerMinute_ = PixelsPerMinuteFor(length_, extraDays_);
    Layout();
}

// 480 pixels over one extra day and 240 minutes a day give 480 / 480 = 1. Zero minutes give an
// infinity or NaN and negative ones a scale that is not above 0, all of which CanLayOut refuses.
float CZQTickTimeAxis::PixelsPerMinuteFor(std::int32_t length, std::int32_t extraDays) const {
    const std::int64_t positions = (std::int64_t{extraDays} + 1) * minutesPerDay_;
    return static_cast<float>(length) / static_cast<float>(positions);
}

bool CZQTickTimeAxis::CanLayOut() const { return std::isfinite(pixelsPerMinute_) && pixelsPerMinute_ > 0.0f; }

std::int32_t CZQTickTimeAxis::MinutePositions() const {
    return ZQPixel::Clamp((std::int64_t{extraDays_} + 1) * minutesPerDay_);
}

std::int32_t CZQTickTimeAxis::MinutePositionOf(float px) const { return ZQPixel::FromDouble(px / pixelsPerMinute_); }

// With one extra day of 240 minutes and 2 pixels a minute, index 10 is position 250 and x = 500. A
// negative index lies further left.
float CZQTickTimeAxis::XOf(std::int32_t index) const {
    const std::int64_t position = std::int64_t{extraDays_} * minutesPerDay_ + index;
    return ZQTickFloat(static_cast<double>(position) * pixelsPerMinute_);
}

bool CZQTickTimeAxis::SetTimeLength(std::int32_t px) {
    if (px <= 0) return false;
    length_ = px;
    pixelsPerMinute_ = PixelsPerMinuteFor(length_, extraDays_);
    for (ZQTickDisplayPoint& p : points_) p.x = XOf(p.index);
    Layout();
    return true;
}

bool CZQTickTimeAxis::AddDays(std::int32_t delta) {
    if (delta == 0) return true;
    // The sum is made in int64 and checked before any member changes, so a refused call leaves the
    // axis as it was. Extra 0 means a single day, so taking one more away fails.
    const std::int64_t extra = std::int64_t{extraDays_} + delta;
    const std::int64_t positions = (extra + 1) * minutesPerDay_;
    if (extra < 0 || extra >= std::numeric_limits<std::int32_t>::max() ||
        positions > std::numeric_limits<std::int32_t>::max() || positions < std::numeric_limits<std::int32_t>::min())
        return false;
    extraDays_ = static_cast<std::int32_t>(extra);
    pixelsPerMinute_ = PixelsPerMinuteFor(length_, extraDays_);
    for (ZQTickDisplayPoint& p : points_) p.x = XOf(p.index);
    Layout();
    return true;
}

// Works from the values stored in the point, which lets RecomputeY follow a changed value axis
// without asking the data source again.
void CZQTickTimeAxis::SetY(ZQTickDisplayPoint& p) const {
    p.yPrice = ZQTickFloat(priceAxis_->PixelOf(p.price));
    p.yAveragePrice = ZQTickFloat(priceAxis_->PixelOf(p.averagePrice));
    p.yVolume = ZQTickFloat(volumeAxis_->PixelOf(p.volume));
    p.yOpenInterest = ZQTickFloat(positionAxis_->PixelOf(p.openInterest));
}

void CZQTickTimeAxis::SetValues(ZQTickDisplayPoint& p, const ZQTickChartItem& item) const {
    p.time = item.data.time;
    p.price = item.data.price;
    p.volume = item.data.volume;
    p.averagePrice = item.data.averagePrice;
    p.openInterest = item.data.openInterest;
    SetY(p);
}

ZQTickDisplayPoint CZQTickTimeAxis::PointOf(const ZQTickChartItem& item) const {
    ZQTickDisplayPoint p{};
    p.index = item.index;
    p.x = XOf(item.index);
    SetValues(p, item);
    return p;
}

void CZQTickTimeAxis::RecomputeY() {
    for (ZQTickDisplayPoint& p : points_) SetY(p);
}

void CZQTickTimeAxis::RefreshPoints(std::int32_t first, std::int32_t last) {
    if (!points_.empty() && first <= last) {
        const std::int32_t front = points_.front().index;
        const std::int32_t from = std::max(first, front), to = std::min(last, points_.back().index);
        // With points 5 to 14 and a range of 12 to 20, slots 7 to 9 are rewritten; Layout adds
        // later items if there is room. The int64 counter lets the loop end even when to is the
        // int32 maximum.
        for (std::int64_t i = from; i <= to; ++i) {
            if (const ZQTickChartItem* item = indicator_->ItemAt(static_cast<std::int32_t>(i)))
                SetValues(points_[static_cast<std::size_t>(i - front)], *item);
        }
    }
    Layout();
}

void CZQTickTimeAxis::Layout() {
    if (!CanLayOut()) {
        points_.clear();
        return;
    }
    // Layout grows outwards from item 0, also after trimming has removed every point.
    if (points_.empty()) {
        const ZQTickChartItem* item = indicator_->ItemAt(0);
        if (!item) return;
        points_.push_back(PointOf(*item));
    }
    // Items before the first point while it lies right of the origin, put in
    // front in one move.
    std::vector<ZQTickDisplayPoint> before;
    // The items are collected from right to left, so the insert below reads them in reverse to
    // keep the indexes ascending.
    for (ZQTickDisplayPoint p = points_.front(); p.x > 0.0f && p.index > std::numeric_limits<std::int32_t>::min();) {
        const ZQTickChartItem* item = indicator_->ItemAt(p.index - 1);
        if (!item) break;
        p = PointOf(*item);
        before.push_back(p);
    }
    points_.insert(points_.begin(), before.rbegin(), before.rend());
    while (points_.back().x < static_cast<float>(length_) &&
           points_.back().index < std::numeric_limits<std::int32_t>::max()) {
        const ZQTickChartItem* item = indicator_->ItemAt(points_.back().index + 1);
        if (!item) break;
        points_.push_back(PointOf(*item));
    }
    // At most one minute beyond either end.
    const float lowest = -pixelsPerMinute_, highest = static_cast<float>(length_) + pixelsPerMinute_;
    // With length 480 and 2 pixels a minute, x from -2 to 482 stays, so a line can run past both
    // edges.
    const auto firstKept = std::find_if(points_.begin(), points_.end(),
                                        [lowest](const ZQTickDisplayPoint& p) { return !(p.x < lowest); });
    points_.erase(points_.begin(), firstKept);
    while (!points_.empty() && points_.back().x > highest) points_.pop_back();
}
