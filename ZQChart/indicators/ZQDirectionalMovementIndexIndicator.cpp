#include "ZQDirectionalMovementIndexIndicator.h"

#include <algorithm>
#include <cmath>

namespace {

// DX of a record: |MDI - PDI| / (PDI + MDI) x 100; none when PDI + MDI is flat.
double DxTerm(const ZQDirectionalMovementIndexData& r) {
    const double sum = r.pdi + r.mdi;
    return std::fabs(sum) <= 1e-10 ? 0.0 : std::fabs(r.mdi - r.pdi) / sum * 100;
}

}  // namespace

CZQDirectionalMovementIndexIndicator::CZQDirectionalMovementIndexIndicator(CZQKLineFactory* factory,
                                                                           CZQCoordinateAxis* timeAxis,
                                                                           CZQCoordinateAxis* valueAxis,
                                                                           std::int32_t period, std::int32_t adxPeriod)
    : CZQCommonAccumulationIndicator(factory, timeAxis, valueAxis, ZQPriceClose, {period, adxPeriod}),
      period_(period),
      adxPeriod_(adxPeriod) {
    RaiseLookBack(std::int64_t{period} + adxPeriod);
}

void CZQDirectionalMovementIndexIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index,
                                                           bool first) {
    const ZQDirectionalMovementIndexData* r = RecordAt(index);
    ZQFoldValues(max, min, first, {r->adx, r->adxr, r->mdi, r->pdi});
}

const ZQDirectionalMovementIndexData* CZQDirectionalMovementIndexIndicator::RecordOf(
    std::int64_t k, std::int64_t index, const CZQPassRecords<ZQDirectionalMovementIndexData>& pass) const {
    const std::int64_t passBegin = index - static_cast<std::int64_t>(pass.size());
    if (k >= passBegin) return k < index ? &pass[static_cast<std::size_t>(k - passBegin)] : nullptr;
    return RecordAt(k);
}

double CZQDirectionalMovementIndexIndicator::EarlierDx(std::int32_t index,
                                                       const CZQPassRecords<ZQDirectionalMovementIndexData>& pass) {
    // Only candles with a record count, and no record lies before the first
    // candle: the window is clipped there, however long M is.
    const std::int64_t from = std::max(std::int64_t{index} - adxPeriod_ + 1, std::int64_t{Candles()->GetBeginIndex()});
    double s = 0.0;
    if (index - from <= kLongWindow) {
        for (std::int64_t k = from; k < index; ++k)
            if (const ZQDirectionalMovementIndexData* r = RecordOf(k, index, pass)) s += DxTerm(*r);
        return s;
    }
    if (dxSumEnd_ != std::int64_t{index} - 2) {
        dxSum_ = 0.0;
        for (std::int64_t k = from; k < index - 1; ++k)
            if (const ZQDirectionalMovementIndexData* r = RecordOf(k, index, pass)) dxSum_ += DxTerm(*r);
    } else if (std::int64_t{index} - adxPeriod_ >= Candles()->GetBeginIndex()) {
        // The term that left the window; none leaves while it still grows from the first candle.
        if (const ZQDirectionalMovementIndexData* r = RecordOf(std::int64_t{index} - adxPeriod_, index, pass))
            dxSum_ -= DxTerm(*r);
    }
    if (const ZQDirectionalMovementIndexData* r = RecordOf(std::int64_t{index} - 1, index, pass)) dxSum_ += DxTerm(*r);
    dxSumEnd_ = std::int64_t{index} - 1;
    return dxSum_;
}

bool CZQDirectionalMovementIndexIndicator::CalcData(std::int32_t index, const ZQDirectionalMovementIndexData*,
                                                    ZQDirectionalMovementIndexData& out,
                                                    const CZQPassRecords<ZQDirectionalMovementIndexData>& pass) {
    // Every candle of the window needs the one before it.
    std::int32_t first = 0;
    if (!FullWindow(index, period_, first) || !HasCandle(std::int64_t{first} - 1) || !HasCandle(index)) return false;
    double sTR = 0.0, sP = 0.0, sM = 0.0;
    const ZQCandleStickData* p = Candle(std::int64_t{first} - 1);
    VisitCandles(first, index, [&](const ZQCandleStickData& c) {
        const double hc = std::fabs(c.high - p->close);
        const double t = hc > c.high - c.low ? hc : c.high - c.low;
        const double lc = std::fabs(c.low - p->close);
        sTR += lc > t ? lc : t;
        const double up = c.high - p->high;
        const double dn = p->low - c.low;
        if (up > dn && up > -1e-10) sP += up;
        if (dn > up && dn > -1e-10) sM += dn;
        p = &c;
    });
    if (std::fabs(sTR) <= 1e-10) {
        out.pdi = out.mdi = out.adx = 0.0;
    } else {
        out.pdi = sP * 100 / sTR;
        out.mdi = sM * 100 / sTR;
        out.adx = (EarlierDx(index, pass) + DxTerm(out)) / adxPeriod_;
    }
    // The ADX of M candles back: in the pass once it holds M records (the first
    // of them is that candle's), else among the stored ones.
    const std::size_t c = pass.size();
    const ZQDirectionalMovementIndexData* back = nullptr;
    if (c >= static_cast<std::size_t>(adxPeriod_)) {
        back = &pass[c - static_cast<std::size_t>(adxPeriod_)];
    } else {
        back = RecordAt(std::int64_t{index} - adxPeriod_);
    }
    out.adxr = back ? (back->adx + out.adx) * 0.5 : kNoAdxr;
    return true;
}
