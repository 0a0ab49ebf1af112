#include "ZQKLineFactory.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "ZQCandleStickIndicator.h"
#include "ZQCoordinateAxis.h"
#include "ZQKLineSeries.h"
#include "ZQPixel.h"
#include "ZQSeriesStore.h"

namespace {

std::vector<CZQKLineFactory*>& FactoryList() {
    // Factories a host leaves at exit are neither destroyed nor freed.
    static std::vector<CZQKLineFactory*> list;
    return list;
}

// Units whose bar numbers are recomputed when older bars are put in front, so
// that candles of several bars no longer match their groups.
bool RenumbersOnHistory(std::int32_t unit) { return unit == ZQPeriodDay || unit == ZQPeriodMonth; }

}  // namespace

const std::vector<CZQKLineFactory*>& CZQKLineFactory::Factories() { return FactoryList(); }

// ---- life --------------------------------------------------------------------------

CZQKLineFactory::CZQKLineFactory(const char* instrumentId) : instrumentId_(instrumentId) {
    series_ = GetSeriesStore()->FindOrCreate(instrumentId_, ZQPeriodMinute);
    candlestick_ = new CZQCandleStickIndicator(this, series_);
    indicators_.push_back(candlestick_);
}

CZQKLineFactory* CZQKLineFactory::Create(const char* instrumentId, std::int32_t periodCount,
                                         std::int32_t periodUnit) {
    if (!instrumentId || !*instrumentId || periodCount < 1) return nullptr;
    auto* factory = new CZQKLineFactory(instrumentId);
    factory->SetPeriod(periodUnit, periodCount, true);
    FactoryList().push_back(factory);
    return factory;
}

void CZQKLineFactory::Destroy(CZQKLineFactory* factory) {
    if (!factory) return;
    std::vector<CZQKLineFactory*>& list = FactoryList();
    auto it = std::find(list.begin(), list.end(), factory);
    if (it == list.end()) return;
    list.erase(it);
    CZQHostCallScope::Forget(factory);
    delete factory;
}

bool CZQKLineFactory::Exists(const CZQKLineFactory* factory) {
    if (!factory) return false;
    const std::vector<CZQKLineFactory*>& list = FactoryList();
    return std::find(list.begin(), list.end(), factory) != list.end();
}

CZQKLineFactory::~CZQKLineFactory() {
    // Axes created here go first; every factory forgets them, and every
    // indicator drawn against one, of whatever factory, is told.
    const std::vector<CZQCoordinateAxis*> own(axes_.begin(), axes_.end());
    axes_.clear();
    for (CZQCoordinateAxis* axis : own) {
        for (CZQKLineFactory* f : FactoryList()) f->ForgetAxis(axis);
        ForgetAxis(axis);
        delete axis;
    }
    // Axes of other factories are theirs to free. The indicators leave them
    // before any is deleted, so that no re-fit reads an indicator half gone
    // (a moving average whose source went first); then those axes re-fit once.
    std::vector<CZQCoordinateAxis*> foreign;
    for (IZQChartIndicator* indicator : indicators_) {
        for (CZQCoordinateAxis* axis : {indicator->GetValueAxis(), indicator->GetTimeAxis()}) {
            if (!axis) continue;
            axis->Detach(indicator);
            indicator->RemoveAxis(axis);
            if (std::find(foreign.begin(), foreign.end(), axis) == foreign.end()) foreign.push_back(axis);
        }
    }
    for (IZQChartIndicator* indicator : indicators_) delete indicator;
    indicators_.clear();
    candlestick_ = nullptr;
    for (CZQCoordinateAxis* axis : foreign) axis->AutoZoomValueAxes();
}

void CZQKLineFactory::ForgetAxis(CZQCoordinateAxis* axis) {
    timeAxes_.erase(axis);
    valueAxes_.erase(axis);
}

// ---- host settings -------------------------------------------------------------------

void CZQKLineFactory::SetCallback(ZQFactoryCallback* table) {
    if (!table) return;
    GetSeriesStore();
    callback_ = table;
}

void CZQKLineFactory::SetOpenCloseTime(const char* sessions, const char* exchangeId) {
    if (!sessions || !exchangeId || !series_) return;
    sessions_ = sessions;
    exchangeId_ = exchangeId;
    series_->InitSessions(sessions_.c_str(), exchangeId_.c_str());
}

void CZQKLineFactory::SetPeriod(std::int32_t unit, std::int32_t count, bool creating) {
    // Candle grouping divides by the count.
    if (count < 1) return;
    series_ = GetSeriesStore()->FindOrCreate(instrumentId_, unit);
    // At creation the shared series keeps the calendar it has.
    if (unit != periodUnit_ && !creating) series_->InitSessions(sessions_.c_str(), exchangeId_.c_str());
    periodUnit_ = unit;
    periodCount_ = unit == ZQPeriodQuarter ? ZQPixel::Clamp(std::int64_t{count} * 3) : count;
    for (IZQChartIndicator* indicator : indicators_) indicator->Clear();
    candlestick_->SetSeries(series_);
    candlestick_->SetRequestBase(candlestick_->GetBeginIndex());

    const bool empty = candlestick_->Count() == 0;
    std::int32_t outLow = 0, outHigh = 0;
    candlestick_->BuildCandles(series_->BeginIndex(), series_->Count(), outLow, outHigh);
    if (empty && FirstTimeAxis()) candlestick_->AlignTo(FirstTimeAxis());
    RefreshTimeAxes(false, outLow, outHigh, 0);
}

// ---- market data -----------------------------------------------------------------------

void CZQKLineFactory::UpdateMarketDataFromHost(const ZQKLineRecord* records, std::int32_t count,
                                               std::int32_t dataUnit) {
    if (!records || count <= 0) return;
    if (CZQHostCallScope::Active()) {
        CZQHostCallScope::Queue(this, records, count, dataUnit);
        return;
    }
    CZQHostCallScope scope;
    UpdateMarketData(records, count, dataUnit);
}

void CZQKLineFactory::UpdateMarketData(const ZQKLineRecord* records, std::int32_t count, std::int32_t dataUnit) {
    GetSeriesStore();
    if (periodUnit_ == ZQPeriodQuarter && dataUnit == ZQPeriodMonth) dataUnit = ZQPeriodQuarter;
    // History in the factory's own unit, or one live minute record.
    if (dataUnit != periodUnit_ && !(dataUnit == ZQPeriodMinute && count == 1)) return;
    std::int32_t firstChanged = 0;
    if (!series_->AddRecords(records, count, &firstChanged, dataUnit)) return;

    const std::int32_t oldEnd = candlestick_->GetEndIndex();
    const bool empty = candlestick_->Count() == 0;
    std::int32_t outLow = 0, outHigh = 0;
    if (!empty && periodCount_ > 1 && RenumbersOnHistory(periodUnit_) &&
        series_->BeginIndex() < candlestick_->BuiltFrom()) {
        candlestick_->RebuildAllCandles(outLow, outHigh);
        // Their records stood on candles that are gone.
        ClearIndicators();
    } else {
        candlestick_->BuildCandles(firstChanged, count, outLow, outHigh);
        if (empty && FirstTimeAxis()) candlestick_->AlignTo(FirstTimeAxis());
    }
    RefreshTimeAxes(true, outLow, outHigh, oldEnd);
}

void CZQKLineFactory::RefreshTimeAxes(bool withAdded, std::int32_t outLow, std::int32_t outHigh,
                                      std::int32_t oldEnd) {
    const std::vector<CZQCoordinateAxis*> axes(timeAxes_.begin(), timeAxes_.end());
    for (CZQCoordinateAxis* axis : axes) {
        const std::vector<ZQAxisCoordinate>& grid = axis->Coordinates();
        if (grid.empty()) continue;
        axis->RefreshRange(grid.front().index, grid.back().index);
        if (withAdded && outLow >= oldEnd) axis->RefreshRange(outLow, outHigh);
    }
}

void CZQKLineFactory::ClearMarketData(const char* instrumentId, std::int32_t unit) {
    if (!instrumentId) return;
    for (CZQKLineFactory* f : FactoryList()) {
        if (f->periodUnit_ != unit || f->instrumentId_ != instrumentId) continue;
        for (IZQChartIndicator* indicator : f->indicators_) indicator->Clear();
    }
    // The calendar, the ids and the highest forward request stay.
    GetSeriesStore()->FindOrCreate(instrumentId, unit)->Clear();
}

// ---- axes -------------------------------------------------------------------------------

CZQCoordinateAxis* CZQKLineFactory::CreateAxis(std::int32_t length) {
    if (length < 1) return nullptr;
    auto* axis = new CZQCoordinateAxis(length);
    axes_.insert(axis);
    return axis;
}

void CZQKLineFactory::DestroyAxis(CZQCoordinateAxis* axis) {
    // An axis of another factory, or one already gone, is left alone: freeing it
    // here would free it twice.
    if (!Owns(axis)) return;
    axes_.erase(axis);
    for (CZQKLineFactory* f : FactoryList()) f->ForgetAxis(axis);
    ForgetAxis(axis);
    delete axis;
}

void CZQKLineFactory::RegisterAxes(CZQCoordinateAxis* x, CZQCoordinateAxis* y) {
    if (x) timeAxes_.insert(x);
    if (y) valueAxes_.insert(y);
}

void CZQKLineFactory::Draw(IZQChartIndicator* indicator, CZQCoordinateAxis* x, CZQCoordinateAxis* y) {
    const bool onX = x && x->Attach(indicator);
    const bool onY = y && y->Attach(indicator);
    // Once attached to both, each value axis of either is re-fitted once: a
    // fit depends only on the time axes' grids, which fitting leaves alone.
    if (onX && onY && x != y) {
        CZQCoordinateAxis::AutoZoomValueAxesOf({x, y});
    } else if (onX) {
        x->AutoZoomValueAxes();
    } else if (onY) {
        y->AutoZoomValueAxes();
    }
}

void CZQKLineFactory::SetIndicatorAxis(IZQChartIndicator* indicator, CZQCoordinateAxis* x, CZQCoordinateAxis* y) {
    if (!indicator) return;
    // The axes it leaves must not keep it: it would dangle there once destroyed.
    CZQCoordinateAxis* const oldTime = indicator->GetTimeAxis();
    CZQCoordinateAxis* const oldValue = indicator->GetValueAxis();
    if (oldTime && oldTime != x && oldTime != y) oldTime->RemoveIndicator(indicator);
    if (oldValue && oldValue != oldTime && oldValue != x && oldValue != y) oldValue->RemoveIndicator(indicator);
    indicator->SetAxis(x, y);
    if (CZQKLineFactory* f = indicator->Factory()) f->RegisterAxes(x, y);
    Draw(indicator, x, y);
}

bool CZQKLineFactory::Lists(const IZQChartIndicator* indicator) const {
    return std::find(indicators_.begin(), indicators_.end(), indicator) != indicators_.end();
}

void CZQKLineFactory::ClearIndicators() {
    for (IZQChartIndicator* indicator : indicators_)
        if (indicator != candlestick_) indicator->Clear();
}

bool CZQKLineFactory::DestroyIndicator(IZQChartIndicator* indicator) {
    if (!indicator || indicator == candlestick_) return false;
    // All are told before anything goes, so none reads it half destroyed; an
    // indicator listed twice is erased at its last place.
    std::size_t at = indicators_.size();
    for (std::size_t i = 0; i < indicators_.size(); ++i) {
        if (indicators_[i] == indicator) at = i;
        indicators_[i]->OnIndicatorRemoved(indicator);
    }
    if (at == indicators_.size()) return false;
    indicators_.erase(indicators_.begin() + static_cast<std::ptrdiff_t>(at));
    delete indicator;  // it leaves its axes, which re-fit without it
    return true;
}

void CZQKLineFactory::AddIndicator(IZQChartIndicator* indicator, CZQCoordinateAxis* x, CZQCoordinateAxis* y) {
    if (!indicator) return;
    indicators_.reserve(indicators_.size() + 1);  // the last step cannot fail
    RegisterAxes(x, y);
    Draw(indicator, x, y);
    indicators_.push_back(indicator);
}
