/*
 * Averages the last N inputs, summing the whole window again for each index, so no rounding error
 * is carried from one record to the next. A source function comes before a source indicator, and
 * the candle field is used when neither is set. Prepare updates a source indicator before CalcData
 * reads its values through GetSourceValue.
 */
#include "ZQMovingAverageIndicator.h"

#include <utility>

#include "ZQPixel.h"

CZQMovingAverageIndicator::CZQMovingAverageIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis,
                                                     CZQCoordinateAxis* valueAxis, std::int32_t period,
                                                     std::int32_t priceType, IZQChartIndicator* sourceIndicator,
                                                     ZQSourceFunction sourceFunction)
    : CZQCommonIncrementIndicator(factory, timeAxis, valueAxis, priceType, {period}),
      sourceFunction_(std::move(sourceFunction)),
      period_(period),
      sourceIndicator_(sourceIndicator) {}

void CZQMovingAverageIndicator::OnIndicatorRemoved(IZQChartIndicator* removed) {
    // The pointer is not owned, and keeping it would leave Prepare and GetSourceValue calling an
    // indicator that has gone.
    if (removed == sourceIndicator_) sourceIndicator_ = nullptr;
}

void CZQMovingAverageIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) {
    ZQFoldValues(max, min, first, {RecordAt(index)->value});
}

bool CZQMovingAverageIndicator::GetSourceValue(std::int32_t index, double& value) {
    if (sourceFunction_) return sourceFunction_(index, value);
    if (sourceIndicator_) return sourceIndicator_->GetValue(index, value);
    const ZQCandleStickData* candle = Candle(index);
    if (!candle) return false;
    value = SelectPrice(*candle);
    return true;
}

bool CZQMovingAverageIndicator::CalcData(std::int32_t index, ZQMovingAverageData& out) {
    std::int32_t first = 0;
    if (!FullWindow(index, period_, first)) return false;
    double sum = 0.0;
    if (!HasSource()) {
        // The candle field itself: the window's candles lie side by side.
        if (!VisitCandles(first, index, [&](const ZQCandleStickData& c) { sum += SelectPrice(c); })) return false;
    } else {
        // The 64-bit counter can step past an end at the largest int32 index.
        for (std::int64_t j = first; j <= index; ++j) {
            double v = 0.0;
            // One missing input voids the whole mean; a shorter sum divided by N would come out
            // too low.
            if (!GetSourceValue(static_cast<std::int32_t>(j), v)) return false;
            sum += v;
        }
    }
    out.value = sum / period_;
    return true;
}

bool CZQMovingAverageIndicator::Prepare(std::int32_t begin, std::int32_t end) {
    if (!sourceIndicator_) return true;
    // Subtracting in 64 bits keeps a begin near the lowest index from wrapping before the clamp.
    sourceIndicator_->Update(ZQPixel::Clamp(std::int64_t{begin} - period_), end);
    return sourceIndicator_->GetCount() > 0;
}

std::int32_t CZQMovingAverageIndicator::ExtraBars(std::int32_t begin) {
    // With N = 5, begin 2 and candles from 0, two lie before, so 2 more are needed: the first full
    // window ends at 4.
    const std::int64_t before = CandlesIn(std::int64_t{begin} - period_ + 1, std::int64_t{begin} - 1);
    return static_cast<std::int32_t>(period_ - 1 - before);
}
