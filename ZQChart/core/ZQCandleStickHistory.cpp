// The candlestick's two services behind the getters: asking the host for older
// bars when a getter reaches before the first candle, and finding a candle by time.
#include <algorithm>
#include <ctime>
#include <limits>

#include "ZQCandleStickIndicator.h"
#include "ZQCoordinateAxis.h"
#include "ZQKLineFactory.h"
#include "ZQKLineSeries.h"
#include "ZQLocalTime.h"
#include "ZQPixel.h"


void CZQCandleStickIndicator::RequestHistory(std::int32_t index) {
    if (series_->Count() == 0 || requestCount_ > 5) return;
    const std::int64_t count = ownerFactory_->PeriodCount();
    const std::int64_t begin = GetBeginIndex();
    const std::int64_t shown = historyAxis_ ? historyAxis_->Size() : 0;
    // Candles wanted, at most what one request can name, so that the bars stay
    // well inside 64 bits however large the count.
    std::int64_t candles = 0;
    if (index < begin && requestBase_ >= begin) {
        candles = std::max(shown + 1, std::int64_t{lookBack_} + begin - index);
    } else if (requestBase_ == begin && begin < index && index <= begin + 2 * std::int64_t{lookBack_}) {
        candles = std::max(shown + 1, std::int64_t{lookBack_} + index - begin);
    } else {
        return;
    }
    const std::int64_t n = std::min<std::int64_t>(candles, std::numeric_limits<std::int32_t>::max()) * count;
    if (!historyAxis_) return;
    const ZQFactoryCallback* table = ownerFactory_->Callback();
    if (!table || !table->requestKLineData || candles_.Empty()) return;

    const ZQKLineBar* oldest = series_->FirstBar();
    const std::int32_t unit = ownerFactory_->PeriodUnit();
    std::int64_t time = oldest->time - 30;
    if (unit != ZQPeriodMinute && unit != ZQPeriodHour) {
        // A whole calendar year before the oldest bar, in local time.
        std::tm tm{};
        std::int64_t yearBack = 0;
        if (ZQLocalTime::FromSeconds(oldest->time, tm)) {
            tm.tm_year -= 1;
            if (ZQLocalTime::ToSeconds(tm, yearBack)) time = yearBack;
        }
    }
    const std::int32_t bars = ZQPixel::Clamp(n);
    // Noted first: a host that answers from inside the call sees the request made.
    ++requestCount_;
    requestBase_ = ZQPixel::Clamp(begin - bars / count);
    CZQHostCallScope::RequestBars(table->requestKLineData, ownerFactory_, ownerFactory_->InstrumentId().c_str(),
                                  unit == ZQPeriodQuarter ? ZQPeriodMonth : unit, time, bars, 1);
}

bool CZQCandleStickIndicator::FindByUpdateTime(std::int64_t time, std::int32_t& index) const {
    // No candle lies anywhere near 2^62 s from 1970; such a time would overflow
    // the day arithmetic below.
    constexpr std::int64_t kReach = std::int64_t{1} << 62;
    if (candles_.Empty() || time < -kReach || time > kReach) return false;
    const std::int32_t unit = ownerFactory_->PeriodUnit();
    std::int64_t from = time;
    // A day-based lookup at a midnight looks from the opening of that day's trading.
    if (unit >= ZQPeriodDay && unit <= ZQPeriodYear && ZQLocalTime::Utc8(time) % 86400 == 0) {
        const std::vector<ZQTradingSession> day = series_->Sessions().GetSessionsOfDay(time);
        if (!day.empty()) {
            const std::int64_t s0 = day.front().start;
            from = time + s0 + (s0 < 0 ? 86400 : 0);
        }
    }
    // Candles lie in time order, so those that end after time form a tail; the
    // first of them holds time when it starts early enough. At a midnight two
    // neighbouring candles can qualify: the earlier one is the answer.
    auto it = std::partition_point(candles_.begin(), candles_.end(), [time](const CZQCandleStickIndicatorData& c) {
        return c.data.endTime <= time;
    });
    if (it == candles_.end() || it->data.startTime > from) return false;
    index = static_cast<std::int32_t>(it - candles_.begin()) - candles_.Offset();
    return true;
}

const ZQCandleStickData* CZQCandleStickIndicator::FindDataByUpdateTime(std::int64_t time) const {
    std::int32_t index = 0;
    if (!FindByUpdateTime(time, index)) return nullptr;
    const CZQCandleStickIndicatorData* c = candles_.At(index);
    return c ? &c->data : nullptr;
}
