/*
 * Turns a value range and a pixel length into a scale and a tick list. Setters change the range,
 * centre or length and then call Layout, which picks one of two grid calculations by mode. The
 * calculation fills a local Grid, and the members take it over only once the ticks are built, so a
 * failed attempt leaves the previous ticks and scale in place.
 */
#include "ZQTickValueAxis.h"

#include <cmath>
#include <limits>

#include "ZQRoundStep.h"

// Only the low byte counts, so 256 also selects even division. In that mode the default range 0 to
// 10 over 100 pixels gives ticks at 0, 5 and 10.
CZQTickValueAxis::CZQTickValueAxis(std::int32_t mode) : mode_(static_cast<std::uint8_t>(mode & 0xff)) { Layout(); }

bool CZQTickValueAxis::EvenLayout(std::int32_t length, double max, double min, float minSpacing, Grid& grid) const {
    if (length < 1 || std::fabs(max - min) < 1e-8) return false;
    // Only the middle tick of a symmetric axis needs the centre inside the range.
    if (IsCentreSymmetric() && (centre_ > max || min > centre_)) return false;
    // Shorter than two spacings no even count fits: the search below would not end.
    const float lengthF = static_cast<float>(length);
    if (lengthF < 2.0f * minSpacing) return false;
    grid.pixelsPerUnit = length / (max - min);
    grid.spacing = lengthF * 0.5f;
    grid.tickCount = 2;
    // The count grows by two to stay even, which gives the axis a middle tick. With 300 pixels and
    // a minimum of 25, spacing goes 150, 75, 50 and stops at 6 steps.
    while (grid.spacing > 2.0f * minSpacing || grid.spacing < minSpacing) {
        grid.tickCount += 2;
        grid.spacing = lengthF / static_cast<float>(grid.tickCount);
    }
    if (std::fabs(grid.pixelsPerUnit) < 1e-10) return false;
    grid.step = grid.spacing / grid.pixelsPerUnit;
    return true;
}

bool CZQTickValueAxis::NiceLayout(std::int32_t length, double range, std::int32_t n, Grid& grid) const {
    if (n < 1) return false;
    const double raw = range / n;
    if (!ZQRoundStep(raw, grid.step)) return false;
    const double q = range / grid.step;
    const double whole = std::trunc(q);
    // Written as a negation so that NaN is refused too; it also leaves room for the extra step
    // below.
    if (!(whole < std::numeric_limits<std::int32_t>::max())) return false;
    // A partial step is rounded up so the grid covers the range: with a step of 2, a range of 11
    // gives 6 steps spanning 12. A remainder under 1e-9 counts as rounding noise.
    grid.tickCount = static_cast<std::int32_t>(whole) + (q - whole >= 1e-9 ? 1 : 0);
    if (grid.tickCount < 1) return false;
    grid.spacing = static_cast<float>(length) / static_cast<float>(grid.tickCount);
    const double t = grid.tickCount * grid.step;
    if (std::fabs(t) < 1e-10) return false;
    grid.pixelsPerUnit = length / t;
    return true;
}

bool CZQTickValueAxis::Layout() {
    Grid grid{};
    bool laidOut = false;  // the layout's own success; laidOut_ says whether it is in force
    if (mode_ == 0) {
        laidOut = EvenLayout(length_, maxValue_, minValue_, minSpacing_, grid);
    } else if (std::fabs(maxValue_ - minValue_) >= 1e-8) {
        const float n = std::trunc(static_cast<float>(length_) / minSpacing_);
        laidOut = NiceLayout(length_, maxValue_ - minValue_, static_cast<std::int32_t>(n), grid);
    }
    laidOut_ = laidOut && std::isfinite(grid.pixelsPerUnit) && std::isfinite(grid.step);
    if (!laidOut_) return false;

    std::vector<ZQTickAxisTick> ticks;
    ticks.reserve(static_cast<std::size_t>(grid.tickCount) + 1);
    ZQTickAxisTick tick{};
    tick.pixel = 0.0f;
    tick.value = minValue_;
    ticks.push_back(tick);
    for (std::int32_t i = 0; i < grid.tickCount; ++i) {
        tick.pixel += grid.spacing;
        tick.value += grid.step;
        ticks.push_back(tick);
    }
    if (mode_ == 0) {
        // Repeated addition drifts, so the last tick is pinned to the exact end.
        ticks.back().pixel = static_cast<float>(length_);
        ticks.back().value = maxValue_;
        if (IsCentreSymmetric()) {
            ZQTickAxisTick& middle = ticks[ticks.size() / 2];
            middle.pixel = static_cast<float>((centre_ - minValue_) * grid.pixelsPerUnit);
            middle.value = centre_;
        }
    }
    ticks_.swap(ticks);
    pixelsPerUnit_ = grid.pixelsPerUnit;
    spacing_ = grid.spacing;
    step_ = grid.step;
    tickCount_ = grid.tickCount;
    return true;
}

bool CZQTickValueAxis::SetRange(double max, double min) {
    if (!std::isfinite(max) || !std::isfinite(min) || !std::isfinite(max - min) || min >= max) return false;
    if (IsCentreSymmetric()) {
        // The longer side wins: centre 5 with a range of 3 to 12 becomes -2 to 12.
        const double up = max - centre_, down = centre_ - min;
        if (up > down) min = centre_ - up;
        if (down > up) max = centre_ + down;
        if (!std::isfinite(max) || !std::isfinite(min) || !std::isfinite(max - min)) return false;
    }
    // The range of the layout in force again: no new layout, every pixel stays.
    if (laidOut_ && max == maxValue_ && min == minValue_) return false;
    maxValue_ = max;
    minValue_ = min;
    return Layout();
}

void CZQTickValueAxis::SetCentreSymmetry(bool on, double centre) {
    if (!std::isfinite(centre)) return;
    centre_ = centre;
    centreSymmetry_ = on ? 1.0 : 0.0;
    maxValue_ = minValue_ = centre;
    Layout();  // fails on the empty range: the last layout stays until SetRange
}

void CZQTickValueAxis::SetAxisLength(std::uint32_t px) {
    if (px == 0 || px > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return;
    // Guarantees at least two steps of minimum spacing in either mode.
    if (static_cast<float>(px) < 2.0f * minSpacing_) return;
    length_ = static_cast<std::int32_t>(px);
    Layout();
}
