// Market data from the host: the instrument's market part and the valuation of
// its positions and of the fund. Runs on the host's calling thread (and on the
// callback thread for the chain's position rows) under the book lock; when the
// library is ready the host hears the changed positions and fund on that thread.
#include <cmath>
#include <cstring>

#include "ZQFixedText.h"
#include "ZQTradeApi.h"

using ZQTradeApi::ReadFixedText;

namespace {

constexpr double kNoPrice = 1e-14;     // below it a price field is taken as unset
constexpr double kPriceStep = 1e-7;    // smaller moves change nothing
constexpr double kPriceLimit = 999999;

}  // namespace

void CZQTradeApi::PushDepthMarketData(const ZQDepthMarketData* md) {
    if (!md) return;
    ZQDepthMarketData copy;
    std::memcpy(&copy, md, sizeof copy);
    if (copy.lastPrice < kNoPrice) copy.lastPrice = copy.fallbackPrice1;
    if (copy.lastPrice < kNoPrice) copy.lastPrice = copy.fallbackPrice2;
    if (copy.lastPrice < kNoPrice) return;
    std::lock_guard<std::recursive_mutex> lock(bookLock);
    UpdateProfitOnMarketData(&copy, ready);
}

void CZQTradeApi::UpdateProfitOnMarketData(const ZQDepthMarketData* md, bool notify) {
    const std::string code = ReadFixedText(md->instrumentId);
    const double price = md->lastPrice;
    // Written so that a NaN price, which no comparison passes, is refused too.
    if (code.empty() || !(std::fabs(price) <= kPriceLimit)) return;
    auto found = books.instruments.find(code);
    if (found == books.instruments.end()) {
        ZQInstrumentEntry entry;
        entry.record = ZQTradeApi::Zeroed<ZQInstrumentRecord>();
        entry.market = *md;
        books.instruments.emplace(code, entry);
        return;
    }
    ZQInstrumentEntry& instrument = found->second;
    if (std::fabs(price) < kPriceStep || std::fabs(price - instrument.market.lastPrice) < kPriceStep) return;

    bool reported = false;
    const std::vector<ZQPositionInfo*>* held = initStep > InitQueryFund ? books.PositionsOf(code) : nullptr;
    if (held) {
        ZQFundInfo& f = books.fund;
        const double multiple = instrument.record.volumeMultiple;
        const double rate = books.RateOf(instrument.record);
        for (ZQPositionInfo* p : *held) {
            const double volume = static_cast<double>(p->yesterdayVolume) + p->todayVolume;
            if (volume == 0.0) continue;
            const ZQPriceGaps gaps = PriceGaps(p->posDirection, price, p->positionPrice, p->openPrice);
            p->lastPrice = price;
            const double now = volume * gaps.position * multiple * rate;
            const double delta = now - p->positionProfit;
            p->positionProfit = now;
            p->openProfit = volume * gaps.open * multiple * rate;
            f.positionProfit += delta;
            f.available += delta;
            f.equity += delta;
            f.withdrawable = f.available;
            books.UpdateRiskRatio();
            if (notify) {
                tradeCallback->NotifyPosition(p);
                reported = true;
            }
        }
    }
    if (reported) tradeCallback->NotifyFund(&books.fund);
    instrument.market = *md;
}
