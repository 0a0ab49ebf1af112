// A value axis of the tick chart (price, volume or open interest): a value range
// turned into pixels per unit and a list of labelled ticks from pixel 0 (the
// range's minimum) upward, either dividing the length evenly into an even
// number of steps or stepping by 1, 2 or 5 times a power of ten.
//
// Symmetry around a centre (a pre-close) widens the shorter side of every
// range, and the even layout puts its middle tick on the centre. A range or
// length that cannot be laid out keeps the last good layout: ticks, scale,
// spacing and step change together or not at all.
#pragma once

#include <cstdint>
#include <vector>

#include "ZQChartTick.h"

class CZQTickValueAxis {
public:
    // mode's low byte: 0 even division, any other value round steps.
    explicit CZQTickValueAxis(std::int32_t mode);

    // True when a new layout was made; the range of the layout in force gives
    // false and changes nothing. A range that is empty, reversed or not finite
    // changes nothing; one that is finite but cannot be laid out is kept
    // as the range while the last layout stays.
    bool SetRange(double max, double min);
    // The range collapses onto the centre until the next SetRange; the layout
    // stays. A centre that is not finite is ignored.
    void SetCentreSymmetry(bool on, double centre);
    // Ignored below twice the smallest tick spacing and above the int32 range.
    void SetAxisLength(std::uint32_t px);

    double PixelOf(double value) const { return (value - minValue_) * pixelsPerUnit_; }
    double ValueOf(double pixel) const { return pixel / pixelsPerUnit_ + minValue_; }

    const std::vector<ZQTickAxisTick>& Ticks() const { return ticks_; }
    std::int32_t Length() const { return length_; }
    std::int32_t TickCount() const { return tickCount_; }
    double PixelsPerUnit() const { return pixelsPerUnit_; }
    double MaxValue() const { return maxValue_; }
    double MinValue() const { return minValue_; }
    double Centre() const { return centre_; }
    bool IsCentreSymmetric() const { return centreSymmetry_ != 0.0; }
    float Spacing() const { return spacing_; }
    double Step() const { return step_; }
    std::uint8_t Mode() const { return mode_; }

private:
    struct Grid {
        double pixelsPerUnit;
        float spacing;
        double step;
        std::int32_t tickCount;
    };
    bool EvenLayout(std::int32_t length, double max, double min, float minSpacing, Grid& grid) const;
    bool NiceLayout(std::int32_t length, double range, std::int32_t n, Grid& grid) const;
    // Lays the current range out on the current length and, on success, builds
    // the ticks and takes the new layout.
    bool Layout();

    std::int32_t length_ = 100;
    std::int32_t tickCount_ = 2;
    std::vector<ZQTickAxisTick> ticks_;
    double pixelsPerUnit_ = 1.0;
    double maxValue_ = 10.0;
    double centre_ = 5.0;
    double minValue_ = 0.0;
    double centreSymmetry_ = 0.0;  // any value but 0.0: on
    float minSpacing_ = 25.0f;
    float spacing_ = 25.0f;
    double step_ = 0.0;
    std::uint8_t mode_;
    bool laidOut_ = false;  // the range and length are those of the layout in force
};
