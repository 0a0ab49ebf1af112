// One screen direction of a chart. As a time axis its grid entries are candle
// indexes barSize pixels apart; as a value axis they are values one step
// (1, 2 or 5 times a power of ten) apart, and auto zoom fits the step to the
// indicators drawn against it. Every change of the grid brings the records of
// the visible candles up to date and re-fits the value axes. The axis does not
// own its indicators; the factory it was created on owns the axis.
//
// Invariant after every rebuild: at least one entry, neighbours barSize pixels
// apart, the first entry at a pixel in (-barSize, 0], the last in
// (length - barSize, length].
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "IZQChartIndicator.h"
#include "ZQChart.h"
#include "ZQPixel.h"

class CZQCoordinateAxis {
public:
    // The longest axis: a grid entry per bar of a longer one would take
    // gigabytes. Longer lengths are capped at creation and refused later.
    static constexpr std::int32_t kMaxLength = 1048576;

    explicit CZQCoordinateAxis(std::int32_t length);
    // Every indicator still drawn against the axis forgets it.
    ~CZQCoordinateAxis();
    CZQCoordinateAxis(const CZQCoordinateAxis&) = delete;
    CZQCoordinateAxis& operator=(const CZQCoordinateAxis&) = delete;

    // The axis was made and not destroyed yet: handles from the host are checked.
    static bool Exists(const CZQCoordinateAxis* axis);

    // The host's operations; out-of-range arguments are ignored.
    void SetMinBarSize(std::int32_t px);
    void SetLength(std::int32_t px);
    void SetBarSize(std::int32_t px);  // ignored while auto zoom is on
    void SetAutoZoom();
    void Scroll(std::int32_t deltaPx);

    std::int32_t GetBarSize() const { return barSize_; }
    std::int32_t Size() const { return static_cast<std::int32_t>(coordinates_.size()); }
    double GetScale() const { return scale_; }
    double GetValueByPx(std::int32_t px) const;
    // Also the y of every record: 0 without a grid or a usable scale.
    std::int32_t GetPxByValue(double value) const {
        if (coordinates_.empty() || !(std::fabs(scale_) >= 1e-10)) return 0;
        const ZQAxisCoordinate& c0 = coordinates_.front();
        return ZQPixel::FromDouble((value - c0.value) / scale_ + c0.pixel);
    }
    // Entry i; a negative i gives the last entry.
    const ZQAxisCoordinate* GetCoordinate(std::int32_t i) const;
    const ZQAxisCoordinate* GetCoordinateByPx(std::int32_t px) const;
    // x of the record at a candle index on this time axis: false without a grid
    // or past the last entry. Indexes before the first entry lie further left,
    // one barSize each, so that such records fall off the chart.
    bool PixelOfIndex(std::int32_t index, std::int32_t& px) const {
        if (coordinates_.empty()) return false;
        const std::int64_t p = std::int64_t{index} - coordinates_.front().index;
        if (p >= Size()) return false;
        px = p >= 0 ? coordinates_[static_cast<std::size_t>(p)].pixel
                    : ZQPixel::Clamp(coordinates_.front().pixel + p * barSize_);
        return true;
    }

    // Re-fits the grid to the drawn indicators; false (grid unchanged) when auto
    // zoom is off, nothing is drawn or no spacing of at least 1 pixel results.
    bool AutoZoom();
    // Each distinct value axis of the drawn indicators, once, in first-named order.
    void AutoZoomValueAxes();
    // The same over the indicators of several axes, in turn.
    static void AutoZoomValueAxesOf(std::initializer_list<CZQCoordinateAxis*> axes);
    // Erases the indicator (which then forgets this axis) and re-fits.
    void RemoveIndicator(IZQChartIndicator* indicator);
    // After new candles in [a, b]: updates what the grid shows.
    void RefreshRange(std::int32_t a, std::int32_t b);
    // Appends the indicator when it is not drawn here yet; true when appended.
    bool Attach(IZQChartIndicator* indicator);
    bool Contains(const IZQChartIndicator* indicator) const;
    // Erases the indicator and nothing else: for a factory that goes away as a whole.
    void Detach(const IZQChartIndicator* indicator);

    const std::vector<ZQAxisCoordinate>& Coordinates() const { return coordinates_; }
    const std::vector<IZQChartIndicator*>& Indicators() const { return indicators_; }
    std::int32_t Length() const { return length_; }
    bool IsAutoZoom() const { return autoZoom_; }
    std::int32_t MinBarSize() const { return minBarSize_; }
    double ValuePerBar() const { return valuePerBar_; }

    // The value grid for [min, max]: spacing, step, and the pixel and value of
    // one entry. False, outputs untouched, for a range that is not positive and
    // finite, one whose step is no finite double, or an axis shorter than minBarSize.
    static bool CalcValueGrid(std::int32_t length, std::int32_t minBarSize, std::int32_t& barSize,
                              double& valuePerBar, std::int32_t& firstPixel, double& firstValue,
                              double max, double min, ZQAxisRangeKind kind);

private:
    void UpdateIndicators();
    bool CollectMaxMin(double& max, double& min);
    void ResetGrid(ZQAxisCoordinate c);
    void RebuildGrid();

    std::vector<IZQChartIndicator*> indicators_;
    std::vector<ZQAxisCoordinate> coordinates_;
    std::int32_t length_;
    bool autoZoom_ = false;
    std::int32_t minBarSize_ = 30;
    std::int32_t barSize_ = 30;
    double valuePerBar_ = 30.0;
    double scale_ = 1.0;
};
