// Pushes that keep the local books current after (and during) the chain, and
// the valuation of positions and fund on market data.
//
// A push without a whole record is dropped. Cash movements, order returns and
// trade returns wait for the chain to have built what they change: a push
// before its step is dropped, not deferred (cash from the cash movement step,
// orders from the order step, trades from the trade step; their fund part from
// the fund step, their position part from the position step).
#include "ZQTradeApi.h"

#include <cmath>
#include <cstring>

#include "ZQFixedText.h"
#include "ZQTradeRecordConvert.h"

using namespace ZQTradeApi;

// Runs at any init step, since it replaces the kept record whole and depends on nothing built
// earlier. The host is handed the kept copy, not the frame's row.
void CZQTradeApi::OnAccountInfoPush(const ZQFrame& frame) {
    const ZQAccountInfoRow* row = frame.Row<ZQAccountInfoRow>();
    if (!row) return;
    books.accountInfo = AccountInfoFromRow(*row);
    host.Forward(&IZQTradeSpi::OnAccountInfo, &ZQMsgCallBackTable::OnAccountInfo, &books.accountInfo);
}

// The text is kept in three places, and all must change together. loginRecord matters for later
// records: orders, trades and newly opened positions converted after this push take their account
// text from there.
void CZQTradeApi::OnAccountTextPush(const ZQFrame& frame) {
    const ZQAccountTextPush* push = frame.Row<ZQAccountTextPush>();
    if (!push) return;
    CopyFixedText(loginRecord.accountText, push->accountText);
    CopyFixedText(books.fund.accountText, push->accountText);
    books.ForEachPosition([push](ZQPositionInfo& p) { CopyFixedText(p.accountText, push->accountText); });
    host.Forward(&IZQTradeSpi::OnAccountText, &ZQMsgCallBackTable::OnAccountText, push);
}

void CZQTradeApi::OnCashMovementPush(const ZQFrame& frame) {
    const ZQCashMovementRecord* row = frame.Row<ZQCashMovementRecord>();
    if (!row || initStep < InitCashMovementsReceived) return;
    // The host hears of the fund only when ApplyCashMovement returns true.
    if (books.ApplyCashMovement(*row)) host.NotifyFund(&books.fund);
}

// The notice is built on this call's stack, so a host that needs the text after its callback has
// to copy it.
void CZQTradeApi::OnNoticePush(const ZQFrame& frame) {
    if (!frame.HasPayload()) return;
    ZQNoticeInfo notice = NoticeInfoFromPayload(frame.payload, static_cast<size_t>(frame.length));
    host.Forward(&IZQTradeSpi::OnNotice, &ZQMsgCallBackTable::OnNotice,
                 static_cast<const ZQNoticeInfo*>(&notice));
}

void CZQTradeApi::OnInstrumentStatusPush(const ZQFrame& frame) {
    const ZQInstrumentStatusRecord* row = frame.Row<ZQInstrumentStatusRecord>();
    if (!row) return;
    // The latest status replaces the earlier one for the same instrument, and a code seen for the
    // first time gets a new entry.
    books.instrumentStatus[ReadFixedText(row->instrument)] = *row;
    host.Forward(&IZQTradeSpi::OnInstrumentStatus, &ZQMsgCallBackTable::OnInstrumentStatus, row);
}

void CZQTradeApi::OnFundCreditPush(const ZQFrame& frame) {
    const ZQFundCreditPush* push = frame.Row<ZQFundCreditPush>();
    if (!push) return;
    // Credit counts into available only; withdrawable stays.
    ZQFundInfo& f = books.fund;
    const double credit = push->credit;
    // The push carries the whole credit, not an increment, so the old credit is taken out before
    // the new one goes in. With available 1000 and credit 200, a push of 300 gives 1100; the same
    // push again changes nothing. f.credit must be overwritten only after this line.
    f.available = f.available - f.credit + credit;
    f.credit = credit;
    host.NotifyFund(&f);
}

void CZQTradeApi::OnOrderPush(const ZQFrame& frame) {
    const ZQOrderReturn* r = frame.Row<ZQOrderReturn>();
    if (!r || initStep < InitOrdersReceived) return;
    // The order is stored as the server sent it; the host gets the converted form below.
    books.StoreOrder(r->order);
    const ZQOrderInfo info = OrderInfoFromRecord(r->order, loginRecord);
    if (initStep >= InitFundReceived) {
        ZQFundInfo& f = books.fund;
        // The return carries running totals, so only their change against the kept figures moves
        // available. If frozen margin goes from 500 to 800 and frozen commission from 2 to 3,
        // available 10000 becomes 9699. The kept totals are replaced afterwards, or the
        // differences would come out as zero. Equity is left alone, because freezing money does
        // not spend it.
        f.available = f.available - (r->frozenMargin - f.frozenMargin) - (r->frozenCommission - f.frozenCommission);
        f.withdrawable = f.available;
        f.frozenMargin = r->frozenMargin;
        f.frozenCommission = r->frozenCommission;
        host.NotifyFund(&f);
    }
    // Any offset flag other than open counts as closing. An opening order ties up no held volume,
    // so it skips the closable figures.
    if (r->order.offsetFlag != ZQOffsetOpen && initStep >= InitPositionsReceived) UpdatePositionsOnOrder(*r);
    host.Forward(&IZQTradeSpi::OnOrder, &ZQMsgCallBackTable::OnOrder, &info);
}

// Takes over the closable volumes the return states and ticks the order off a reversal parked
// under the same position key. The two parts are independent: a reversal is handled even when the
// position is not found.
void CZQTradeApi::UpdatePositionsOnOrder(const ZQOrderReturn& r) {
    // A buy closes the short position, a sell the long one.
    const char posDirection = r.order.direction == ZQDirectionBuy ? ZQPosDirectionShort : ZQPosDirectionLong;
    const std::string key = CZQTradeBooks::PositionKey(ReadFixedText(r.order.instrument), posDirection,
                                                      r.order.hedgeFlag);
    if (ZQPositionInfo* p = books.FindPosition(key)) {
        p->closableToday = r.closableToday;
        p->closableYesterday = r.closableYesterday;
        p->closableVolume = VolumeSum(r.closableToday, r.closableYesterday);
        host.NotifyPosition(p);
    }
    auto parked = books.pendingReversals.find(key);
    if (parked != books.pendingReversals.end()) {
        const std::int32_t orderId = r.order.orderId;
        // A reversal may wait for several orders. Each return removes its own id, and the reversal
        // is released once no id is left.
        parked->second.orderIds.erase(orderId);
        if (parked->second.orderIds.empty()) ReleaseReversal(key);
    }
}

// The position goes first because its profit change feeds the fund. Before the position step that
// change stays 0.0 and the fund takes only the return's own totals. The host hears of the position
// and the fund before the trade itself.
void CZQTradeApi::OnTradePush(const ZQFrame& frame) {
    const ZQTradeReturn* r = frame.Row<ZQTradeReturn>();
    if (!r || initStep < InitTradesReceived) return;
    const ZQTradeInfo info = TradeInfoFromRow(r->trade, loginRecord);
    double delta = 0.0;
    if (initStep >= InitPositionsReceived) delta = UpdatePositionOnTrade(*r);
    if (initStep >= InitFundReceived) UpdateFundOnTrade(*r, delta);
    host.Forward(&IZQTradeSpi::OnTrade, &ZQMsgCallBackTable::OnTrade, &info);
}

// Brings the traded position up to date and returns the change in its profit, in the fund's terms
// after multiple and rate. It returns 0.0 when the instrument, its exchange or the position to
// close is unknown; the caller still books the fund with that.
double CZQTradeApi::UpdatePositionOnTrade(const ZQTradeReturn& r) {
    const std::string code = ReadFixedText(r.trade.instrument);
    const ZQInstrumentEntry* instrument = books.FindInstrument(code);
    if (!instrument) return 0.0;
    const ZQExchangeRecord* exchange = books.ExchangeOf(instrument->record);
    if (!exchange) return 0.0;
    const double price = instrument->market.lastPrice;
    const double rate = books.RateOf(instrument->record);
    const double multiple = instrument->record.volumeMultiple;
    const bool opens = r.trade.offsetFlag == ZQOffsetOpen;
    const bool buys = r.trade.direction == ZQDirectionBuy;
    // Buying to open and selling to close both concern the long position; selling to open and
    // buying to close concern the short one.
    const char posDirection = (opens == buys) ? ZQPosDirectionLong : ZQPosDirectionShort;
    ZQPositionInfo* p = books.FindPosition(CZQTradeBooks::PositionKey(code, posDirection, r.trade.hedgeFlag));

    if (!p) {
        if (!opens) return 0.0;  // nothing to close
        ZQPositionInfo n = Zeroed<ZQPositionInfo>();
        CopyFixedText(n.account, r.trade.account);
        CopyFixedText(n.accountText, loginRecord.accountText);
        CopyFixedText(n.exchangeName, exchange->name);
        CopyFixedText(n.instrumentName, instrument->record.instrumentName);
        CopyFixedText(n.instrument, r.trade.instrument);
        n.posDirection = posDirection;
        n.hedgeFlag = r.trade.hedgeFlag;
        n.yesterdayVolume = 0;
        // The position did not exist before, so this trade's volume is all of it.
        n.todayVolume = r.trade.volume;
        n.carried149 = r.positionCarried;
        n.openPrice = r.openPrice;
        n.positionPrice = r.positionPrice;
        n.closableToday = r.closableToday;
        n.closableYesterday = r.closableYesterday;
        n.closableVolume = VolumeSum(r.closableToday, r.closableYesterday);
        n.lastPrice = price;
        const ZQPriceGaps gaps = PriceGapsIfPriced(posDirection, price, n.positionPrice, n.openPrice);
        // Profit is multiple times price gap times volume times rate: 10 * 2.0 * 3 * 1.0 gives 60.
        n.positionProfit = multiple * gaps.position * n.todayVolume * rate;
        n.openProfit = multiple * gaps.open * n.todayVolume * rate;
        ZQPositionInfo* stored = nullptr;
        books.StorePosition(n, &stored);
        // The host gets the stored record, not the local n, which ends with this call.
        host.NotifyPosition(stored);
        // There was no earlier profit, so the whole of it is the change.
        return n.positionProfit;
    }

    // Must be read before the fields below are overwritten, as the change is measured against it.
    const double old = p->positionProfit;
    // The return states the resulting volumes, not steps, so they replace the kept ones. A
    // position closed completely stays in the books with volume 0, and its profit drops to 0.
    p->yesterdayVolume = r.yesterdayVolume;
    p->todayVolume = r.todayVolume;
    p->closableToday = r.closableToday;
    p->closableYesterday = r.closableYesterday;
    p->closableVolume = VolumeSum(r.closableToday, r.closableYesterday);
    p->carried149 = r.positionCarried;
    p->openPrice = r.openPrice;
    p->positionPrice = r.positionPrice;
    p->lastPrice = price;
    const ZQPriceGaps gaps = PriceGapsIfPriced(posDirection, price, p->positionPrice, p->openPrice);
    // The cast comes before the addition, so two large volumes cannot overflow an integer.
    const double volume = static_cast<double>(p->yesterdayVolume) + p->todayVolume;
    p->positionProfit = multiple * gaps.position * volume * rate;
    p->openProfit = multiple * gaps.open * volume * rate;
    // Taken before the host hears of it: its callback may revalue the position.
    const double delta = p->positionProfit - old;
    host.NotifyPosition(p);
    return delta;
}

void CZQTradeApi::UpdateFundOnTrade(const ZQTradeReturn& r, double delta) {
    ZQFundInfo& f = books.fund;
    f.positionProfit += delta;
    // The equity change: realised profit, plus the change in open positions, less new commission.
    // If closing moves closeProfit from 100 to 160, delta is -60 and commission goes from 5 to 7,
    // e is -2. Should margin fall from 1000 to 700 with nothing frozen, available rises by 298.
    const double e = (r.closeProfit - f.closeProfit) + delta - (r.commission - f.commission);
    f.equity += e;
    f.available += e - (r.margin - f.margin) - (r.frozenMargin - f.frozenMargin) -
                   (r.frozenCommission - f.frozenCommission);
    f.withdrawable = f.available;
    // The kept totals are replaced only now, after the differences above have used them.
    f.frozenMargin = r.frozenMargin;
    f.margin = r.margin;
    f.frozenCommission = r.frozenCommission;
    f.commission = r.commission;
    f.closeProfit = r.closeProfit;
    books.UpdateRiskRatio();
    host.NotifyFund(&f);
}

// Market data from the host: the instrument's market part and the valuation of
// its positions and of the fund. Runs on the host's calling thread (and on the
// callback thread for the chain's position rows) under the book lock; when the
// library is ready the host hears the changed positions and fund on that thread.
namespace {

// Negative prices fall below it too and count as unset.
constexpr double kNoPrice = 1e-14;     // below it a price field is taken as unset
constexpr double kPriceStep = 1e-7;    // smaller moves change nothing
// Largest magnitude accepted, the limit itself included.
constexpr double kPriceLimit = 999999;

}  // namespace

// Works on a copy because a missing last price is filled from the fallbacks, in order, and the
// caller's record is const. With lastPrice 0, fallbackPrice1 0 and fallbackPrice2 3500, 3500 is
// used and stored. A NaN passes these tests and is refused in UpdateProfitOnMarketData.
void CZQTradeApi::PushDepthMarketData(const ZQDepthMarketData* md) {
    if (!md) return;
    ZQDepthMarketData copy;
    std::memcpy(&copy, md, sizeof copy);
    if (copy.lastPrice < kNoPrice) copy.lastPrice = copy.fallbackPrice1;
    if (copy.lastPrice < kNoPrice) copy.lastPrice = copy.fallbackPrice2;
    if (copy.lastPrice < kNoPrice) return;
    // The lock is recursive, so a host callback made below may call back into the library on the
    // same thread.
    std::lock_guard<std::recursive_mutex> lock(bookLock);
    UpdateProfitOnMarketData(&copy, ready);
}

void CZQTradeApi::UpdateProfitOnMarketData(const ZQDepthMarketData* md, bool notify) {
    const std::string code = ReadFixedText(md->instrumentId);
    const double price = md->lastPrice;
    // Written so that a NaN price, which no comparison passes, is refused too.
    if (code.empty() || !(std::fabs(price) <= kPriceLimit)) return;
    auto found = books.instruments.find(code);
    // A price for an unknown code is kept under a zeroed instrument record, and nothing is valued.
    if (found == books.instruments.end()) {
        ZQInstrumentEntry entry;
        entry.record = Zeroed<ZQInstrumentRecord>();
        entry.market = *md;
        books.instruments.emplace(code, entry);
        return;
    }
    ZQInstrumentEntry& instrument = found->second;
    // The move is measured from the stored price, which a skipped update leaves in place, so slow
    // drift is not lost: of two moves of 6e-8 each, the first is skipped and the second, now
    // 1.2e-7 away, counts.
    if (std::fabs(price) < kPriceStep || std::fabs(price - instrument.market.lastPrice) < kPriceStep) return;

    bool reported = false;
    const std::vector<ZQPositionInfo*>* held = initStep > InitQueryFund ? books.PositionsOf(code) : nullptr;
    if (held) {
        ZQFundInfo& f = books.fund;
        const double multiple = instrument.record.volumeMultiple;
        const double rate = books.RateOf(instrument.record);
        for (ZQPositionInfo* p : *held) {
            const double volume = static_cast<double>(p->yesterdayVolume) + p->todayVolume;
            // A closed position keeps its last figures and is not reported.
            if (volume == 0.0) continue;
            const ZQPriceGaps gaps = PriceGaps(p->posDirection, price, p->positionPrice, p->openPrice);
            p->lastPrice = price;
            const double now = volume * gaps.position * multiple * rate;
            // Only the change reaches the fund. For volume 3 and multiple 10 at rate 1, a gap
            // going from 2.0 to 2.5 lifts profit from 60 to 75, and 15 is added to positionProfit,
            // available and equity.
            const double delta = now - p->positionProfit;
            p->positionProfit = now;
            p->openProfit = volume * gaps.open * multiple * rate;
            f.positionProfit += delta;
            f.available += delta;
            f.equity += delta;
            f.withdrawable = f.available;
            books.UpdateRiskRatio();
            if (notify) {
                host.NotifyPosition(p);
                reported = true;
            }
        }
    }
    // The fund is reported once, after all positions, however many changed.
    if (reported) host.NotifyFund(&books.fund);
    // Replaces the market part whole, also when no position is held, so later trades are valued at
    // this price.
    instrument.market = *md;
}
