#include "IZQChartIndicator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ZQCoordinateAxis.h"

IZQChartIndicator::~IZQChartIndicator() {
    // RemoveIndicator calls RemoveAxis back, so an axis holding both roles is
    // left once.
    if (valueAxis_) valueAxis_->RemoveIndicator(this);
    if (timeAxis_) timeAxis_->RemoveIndicator(this);
}

void IZQChartIndicator::SetAxis(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis) {
    timeAxis_ = timeAxis;
    valueAxis_ = valueAxis;
}

void IZQChartIndicator::Update(std::int32_t begin, std::int32_t end) {
    Calc(begin, end);
    UpdateCoordinates(begin, end);
}

bool IZQChartIndicator::GetMaxMin(std::int32_t begin, std::int32_t end, double& max, double& min) {
    Calc(begin, end);
    if (begin > end) return false;
    // Outside the stored run there are no records.
    const std::int32_t lo = std::max(begin, GetBeginIndex());
    const auto hi = static_cast<std::int32_t>(std::min<std::int64_t>(end, std::int64_t{GetEndIndex()} - 1));
    // Each record's own range, folded in: a value that is not finite (a NaN
    // or an infinity) never reaches the grid, which would refuse the range.
    bool any = false;
    for (std::int32_t k = lo; k <= hi; ++k) {
        if (!GetData(k)) continue;
        double a = std::numeric_limits<double>::quiet_NaN(), b = a;
        GetRecordMaxMin(a, b, k, true);
        if (!std::isfinite(a) || !std::isfinite(b)) continue;
        if (!any || a > max) max = a;
        if (!any || b < min) min = b;
        any = true;
    }
    return any;
}

void IZQChartIndicator::RemoveAxis(CZQCoordinateAxis* axis) {
    if (timeAxis_ == axis) timeAxis_ = nullptr;
    if (valueAxis_ == axis) valueAxis_ = nullptr;
}

bool IZQChartIndicator::GetValue(std::int32_t, double&) { return false; }

void IZQChartIndicator::OnIndicatorRemoved(IZQChartIndicator*) {}

void IZQChartIndicator::UpdateCoordinates(std::int32_t begin, std::int32_t end) {
    CZQCoordinateAxis* t = GetTimeAxis();
    CZQCoordinateAxis* v = GetValueAxis();
    if (!t || !v || begin > end) return;
    const std::int32_t lo = std::max(begin, GetBeginIndex());
    const auto hi = static_cast<std::int32_t>(std::min<std::int64_t>(end, std::int64_t{GetEndIndex()} - 1));
    for (std::int32_t i = lo; i <= hi; ++i)
        if (IZQChartIndicatorData* d = GetData(i)) d->CalcCoordinates(t, v, i);
}
