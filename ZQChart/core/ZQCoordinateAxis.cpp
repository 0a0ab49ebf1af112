/*
 * Keeps an evenly spaced grid of entries (index, pixel, value) along one chart direction and
 * converts between pixels and values with it. A change of length, spacing or position goes through
 * RebuildGrid, which extends or trims the entries to cover the axis. Scrolling then flows outward:
 * indicators update their records for the visible candles, and the value axes they use are
 * re-fitted. Auto zoom runs the other way, taking the visible maximum and minimum from the
 * indicators to choose step, spacing and start. A process-wide set of live axes lets Exists test a
 * handle.
 */
#include "ZQCoordinateAxis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "ZQPixel.h"
#include "ZQRoundStep.h"

namespace {

// Ranges, steps and scales smaller than this count as zero. GetPxByValue in the header repeats the
// figure as a literal, so the two must change together.
constexpr double kTiny = 1e-10;

// Callers do their sums in 64 bits and narrow only here, so that the addition itself cannot
// overflow near the ends of the 32-bit range.
ZQAxisCoordinate Entry(std::int64_t index, std::int64_t pixel, double value) {
    return ZQAxisCoordinate{ZQPixel::Clamp(index), ZQPixel::Clamp(pixel), value};
}

std::unordered_set<const CZQCoordinateAxis*>& LiveAxes() {
    // Axes a host leaves at exit are never freed, nor is this set.
    static auto* live = new std::unordered_set<const CZQCoordinateAxis*>;
    return *live;
}

}  // namespace

CZQCoordinateAxis::CZQCoordinateAxis(std::int32_t length) : length_(std::min(length, kMaxLength)) {
    LiveAxes().insert(this);
    RebuildGrid();
}

bool CZQCoordinateAxis::Exists(const CZQCoordinateAxis* axis) { return axis && LiveAxes().count(axis) != 0; }

CZQCoordinateAxis::~CZQCoordinateAxis() {
    LiveAxes().erase(this);
    // The loop runs over a copy, so it stays valid even if an indicator changes indicators_ while
    // forgetting this axis.
    const std::vector<IZQChartIndicator*> drawn = indicators_;
    for (IZQChartIndicator* indicator : drawn) indicator->RemoveAxis(this);
}

// ---- the grid ------------------------------------------------------------------

void CZQCoordinateAxis::RebuildGrid() {
    std::vector<ZQAxisCoordinate>& g = coordinates_;
    const std::int64_t size = barSize_;
    if (g.empty()) g.push_back(ZQAxisCoordinate{0, 0, 0.0});

    ZQAxisCoordinate& first = g.front();
    // When the whole grid lies past the far end, the first entry jumps back in one go instead of
    // one step per bar. With length 300, size 30 and pixel 1000, k is 23 and the entry lands at
    // 310. The gap to its old neighbours does not matter, as they lie past the end and are popped
    // below.
    if (first.pixel > length_) {
        const std::int64_t k = (std::int64_t{first.pixel} - length_) / size;
        first = Entry(first.index - k, first.pixel - k * size, first.value - static_cast<double>(k) * valuePerBar_);
    }
    if (g.front().pixel > 0) {
        // Built newest first by repeated steps, then put in front in one move.
        std::vector<ZQAxisCoordinate> front;
        ZQAxisCoordinate c = g.front();
        while (c.pixel > 0) {
            c = Entry(std::int64_t{c.index} - 1, std::int64_t{c.pixel} - size, c.value - valuePerBar_);
            front.push_back(c);
        }
        g.insert(g.begin(), front.rbegin(), front.rend());
    }
    ZQAxisCoordinate& last = g.back();
    // The mirror case, with the whole grid left of the start: pixel -1000 with size 30 gives k =
    // 33 and lands at -10. The older entries further left are erased below.
    if (last.pixel <= -size) {
        const std::int64_t k = -(last.pixel / size);
        last = Entry(last.index + k, last.pixel + k * size, last.value + static_cast<double>(k) * valuePerBar_);
    }
    while (g.back().pixel < length_) {
        const ZQAxisCoordinate& b = g.back();
        g.push_back(Entry(std::int64_t{b.index} + 1, std::int64_t{b.pixel} + size, b.value + valuePerBar_));
    }
    // One entry at or left of pixel 0 is kept, so the bar cut by the left edge still has its
    // start.
    auto keep = std::find_if(g.begin(), g.end(), [size](const ZQAxisCoordinate& c) { return c.pixel > -size; });
    g.erase(g.begin(), keep);
    while (!g.empty() && g.back().pixel > length_) g.pop_back();
}

void CZQCoordinateAxis::ResetGrid(ZQAxisCoordinate c) {
    coordinates_.assign(1, c);
    RebuildGrid();
}

// ---- host operations -------------------------------------------------------------

void CZQCoordinateAxis::SetMinBarSize(std::int32_t px) {
    if (px < 1) return;
    minBarSize_ = px;
    AutoZoom();
}

void CZQCoordinateAxis::SetLength(std::int32_t px) {
    if (px <= 0 || px > kMaxLength || px == length_) return;
    // Scrolling by the difference also brings the indicators up to date. Growing from 300 to 400
    // moves an entry from pixel 280 to 380, still 20 from the end.
    const std::int32_t d = px - length_;
    length_ = px;
    RebuildGrid();
    AutoZoomValueAxes();
    // The right end keeps its distance from the far end of the axis.
    Scroll(d);
}

void CZQCoordinateAxis::SetBarSize(std::int32_t px) {
    if (autoZoom_ || px <= 0) return;
    barSize_ = px;
    scale_ = valuePerBar_ / px;
    if (!coordinates_.empty()) {
        // The last entry is the anchor: it keeps its index, value and pixel while the others are
        // laid out again to its left at the new spacing.
        ResetGrid(coordinates_.back());
    } else {
        RebuildGrid();
    }
    AutoZoomValueAxes();
}

void CZQCoordinateAxis::SetAutoZoom() {
    // Nothing in this class clears the flag again, so from here on SetBarSize has no effect.
    autoZoom_ = true;
    AutoZoom();
}

void CZQCoordinateAxis::Scroll(std::int32_t deltaPx) {
    const std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    const std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    const bool fits = coordinates_.empty() ||
                      (coordinates_.front().pixel + std::int64_t{deltaPx} >= lo &&
                       coordinates_.back().pixel + std::int64_t{deltaPx} <= hi);
    if (fits) {
        for (ZQAxisCoordinate& c : coordinates_) c.pixel += deltaPx;
    } else {
        // The same grid, named by entries whole steps away, so no pixel overflows.
        const std::int32_t k = deltaPx / barSize_;
        const std::int32_t r = deltaPx % barSize_;
        for (ZQAxisCoordinate& c : coordinates_)
            c = Entry(std::int64_t{c.index} - k, std::int64_t{c.pixel} + r, c.value - k * valuePerBar_);
    }
    RebuildGrid();
    UpdateIndicators();
    AutoZoomValueAxes();
}

// ---- conversions -----------------------------------------------------------------

double CZQCoordinateAxis::GetValueByPx(std::int32_t px) const {
    if (coordinates_.empty() || std::fabs(scale_) < kTiny) return 0.0;
    const ZQAxisCoordinate& c0 = coordinates_.front();
    return static_cast<double>(std::int64_t{px} - c0.pixel) * scale_ + c0.value;
}

const ZQAxisCoordinate* CZQCoordinateAxis::GetCoordinate(std::int32_t i) const {
    if (coordinates_.empty()) return nullptr;
    if (i < 0) return &coordinates_.back();
    return i < Size() ? &coordinates_[static_cast<std::size_t>(i)] : nullptr;
}

const ZQAxisCoordinate* CZQCoordinateAxis::GetCoordinateByPx(std::int32_t px) const {
    if (coordinates_.empty()) return nullptr;
    // Adding half a bar picks the nearest entry. With size 30 and the first entry at -10, pixel 4
    // gives entry 0 and pixel 5 gives entry 1. Pixels further left give the first entry; those
    // half a bar or more past the last give null.
    const std::int64_t k =
        std::max<std::int64_t>(0, (std::int64_t{px} - coordinates_.front().pixel + barSize_ / 2) / barSize_);
    return k < Size() ? &coordinates_[static_cast<std::size_t>(k)] : nullptr;
}

// ---- indicators --------------------------------------------------------------------

bool CZQCoordinateAxis::Contains(const IZQChartIndicator* indicator) const {
    return std::find(indicators_.begin(), indicators_.end(), indicator) != indicators_.end();
}

bool CZQCoordinateAxis::Attach(IZQChartIndicator* indicator) {
    if (!indicator || Contains(indicator)) return false;
    // The order of attachment matters: AutoZoom takes the range kind from the first indicator in
    // the list.
    indicators_.push_back(indicator);
    return true;
}

void CZQCoordinateAxis::Detach(const IZQChartIndicator* indicator) {
    auto it = std::find(indicators_.begin(), indicators_.end(), indicator);
    if (it != indicators_.end()) indicators_.erase(it);
}

void CZQCoordinateAxis::RemoveIndicator(IZQChartIndicator* indicator) {
    if (!indicator) return;
    auto it = std::find(indicators_.begin(), indicators_.end(), indicator);
    if (it != indicators_.end()) {
        // The iterator is used again after this call, so RemoveAxis must leave indicators_ alone.
        indicator->RemoveAxis(this);
        indicators_.erase(it);
    }
    AutoZoomValueAxes();
}

void CZQCoordinateAxis::UpdateIndicators() {
    if (coordinates_.empty()) return;
    for (std::size_t i = 0; i < indicators_.size(); ++i) {
        IZQChartIndicator* indicator = indicators_[i];
        // The candle range comes from the indicator's time axis, which need not be this axis: on a
        // value axis the entries' indexes are not candle indexes.
        const CZQCoordinateAxis* t = indicator->GetTimeAxis();
        if (t && !t->coordinates_.empty())
            indicator->Update(t->coordinates_.front().index, t->coordinates_.back().index);
    }
}

void CZQCoordinateAxis::AutoZoomValueAxes() { AutoZoomValueAxesOf({this}); }

// Indicators often share a value axis, so done keeps it from being fitted twice. AutoZoom updates
// indicators but does not fit further axes, so the chain ends there.
void CZQCoordinateAxis::AutoZoomValueAxesOf(std::initializer_list<CZQCoordinateAxis*> axes) {
    std::vector<CZQCoordinateAxis*> done;
    for (CZQCoordinateAxis* on : axes) {
        for (std::size_t i = 0; i < on->indicators_.size(); ++i) {
            CZQCoordinateAxis* axis = on->indicators_[i]->GetValueAxis();
            if (!axis || std::find(done.begin(), done.end(), axis) != done.end()) continue;
            done.push_back(axis);
            axis->AutoZoom();
        }
    }
}

void CZQCoordinateAxis::RefreshRange(std::int32_t a, std::int32_t b) {
    if (coordinates_.empty()) {
        AutoZoomValueAxes();
        return;
    }
    const std::int32_t f = coordinates_.front().index;
    const std::int32_t l = coordinates_.back().index;
    if (!(f > a && l < b)) {
        for (std::size_t i = 0; i < indicators_.size(); ++i) indicators_[i]->Update(std::max(f, a), std::max(l, b));
    }
    AutoZoomValueAxes();
}

// ---- auto zoom ------------------------------------------------------------------------

bool CZQCoordinateAxis::CollectMaxMin(double& max, double& min) {
    auto visible = [](IZQChartIndicator* indicator, std::int32_t& first, std::int32_t& last) {
        const CZQCoordinateAxis* t = indicator->GetTimeAxis();
        if (!t || t->coordinates_.empty()) return false;
        first = t->coordinates_.front().index;
        last = t->coordinates_.back().index;
        return true;
    };
    std::int32_t first = 0, last = 0;
    bool any = false;
    std::size_t i = 0;
    for (; i < indicators_.size() && !any; ++i)
        any = visible(indicators_[i], first, last) && indicators_[i]->GetMaxMin(first, last, max, min);
    if (!any) return false;
    // The first one with data already gave the range.
    for (; i < indicators_.size(); ++i) {
        double mx = 0.0, mn = 0.0;
        if (visible(indicators_[i], first, last) && indicators_[i]->GetMaxMin(first, last, mx, mn)) {
            if (mx > max) max = mx;
            if (mn < min) min = mn;
        }
    }
    return true;
}

bool CZQCoordinateAxis::CalcValueGrid(std::int32_t length, std::int32_t minBarSize, std::int32_t& barSize,
                                      double& valuePerBar, std::int32_t& firstPixel, double& firstValue,
                                      double max, double min, ZQAxisRangeKind kind) {
    const double range = max - min;
    // Written so that a negative, NaN or infinite range fails too: the step
    // search below would never end on one.
    if (minBarSize <= 0 || !(range >= kTiny) || !std::isfinite(range)) return false;
    // The most bars of at least minBarSize that fit; range / q is then the smallest step worth
    // asking for.
    const std::int32_t q = length / minBarSize;
    if (q <= 0) return false;
    double step = 0.0;
    if (!ZQRoundStep(range / q, step) || std::fabs(step) < kTiny) return false;

    const double n = range / step;
    const double whole = std::trunc(n);
    // Rounds up to whole bars, but lets an excess below 1e-9 pass as rounding noise, so that a
    // quotient meant to be 7 does not cost an eighth bar.
    const double c = whole + (n - whole >= 1e-9 ? 1.0 : 0.0);
    if (!(c >= 1.0)) return false;
    const std::int32_t size = static_cast<std::int32_t>(length / static_cast<std::int64_t>(c));
    if (size < 1) return false;

    // Truncation goes toward zero, so for a negative min the entry lies above it. That is
    // harmless, because RebuildGrid fills in the entries before it.
    const double value0 = std::trunc(min / step) * step;
    const double perValue = size / step;
    // Pixels the range leaves unused. For 100.5 to 107 on length 300 with step 1, there are 7 bars
    // of 42 pixels and 27 are left over. MinAligned puts value 100 at -21, so 100.5 sits at 0;
    // MaxAligned puts it at 6, so 107 sits at 300.
    const double leftover = std::trunc(length - perValue * range);
    double o = 0.0;
    switch (kind) {
    case ZQAxisRangeKind::MinAligned: o = 0.0; break;
    case ZQAxisRangeKind::Centred: o = ZQPixel::FromDouble(leftover) / 2; break;
    case ZQAxisRangeKind::MaxAligned: o = leftover; break;
    default:
        barSize = size;
        valuePerBar = step;
        firstValue = value0;
        return true;  // other kinds leave the pixel as it was
    }
    barSize = size;
    valuePerBar = step;
    firstValue = value0;
    firstPixel = ZQPixel::FromDouble(std::trunc(perValue * (value0 - min) + o));
    return true;
}

bool CZQCoordinateAxis::AutoZoom() {
    if (!autoZoom_ || indicators_.empty()) return false;
    double max = 0.0, min = 0.0;
    CollectMaxMin(max, min);  // without data both stay 0
    // A flat range is widened by 5 percent each way: 100 becomes 95 to 105. Around zero it stays
    // empty, and CalcValueGrid then fails.
    if (max - min < kTiny) {
        max = max + std::fabs(max) * 0.05;
        min = min - std::fabs(min) * 0.05;
    }
    if (minBarSize_ < 1) return false;
    barSize_ = minBarSize_;
    std::int32_t firstPixel = 0;
    double firstValue = 0.0;
    // On failure: minBarSize spacing, the old step, value 0 at pixel 0.
    CalcValueGrid(length_, minBarSize_, barSize_, valuePerBar_, firstPixel, firstValue, max, min,
                  indicators_.front()->GetAxisRangeKind());
    if (barSize_ < 1) return false;
    scale_ = valuePerBar_ / barSize_;
    // The index of the old first entry is carried over to the new start; pixel and value are what
    // the fit decides.
    const std::int32_t index = coordinates_.empty() ? 0 : coordinates_.front().index;
    ResetGrid(ZQAxisCoordinate{index, firstPixel, firstValue});
    UpdateIndicators();
    return true;
}
