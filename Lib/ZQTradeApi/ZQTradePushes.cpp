// Pushes that keep the local books current after (and during) the chain.
//
// A push without a whole record is dropped. Cash movements, order returns and
// trade returns wait for the chain to have built what they change: a push
// before its step is dropped, not deferred (cash from the cash movement step,
// orders from the order step, trades from the trade step; their fund part from
// the fund step, their position part from the position step).
#include <cstring>

#include "ZQFixedText.h"
#include "ZQTradeApi.h"
#include "ZQTradeRecordConvert.h"

using namespace ZQTradeApi;

void CZQTradeApi::OnAccountInfoPush(const ZQFrame& frame) {
    const ZQAccountInfoRow* row = frame.Row<ZQAccountInfoRow>();
    if (!row) return;
    books.accountInfo = AccountInfoFromRow(*row);
    tradeCallback->Forward(&IZQTradeSpi::OnAccountInfo, &ZQMsgCallBackTable::OnAccountInfo, &books.accountInfo);
}

void CZQTradeApi::OnAccountTextPush(const ZQFrame& frame) {
    const ZQAccountTextPush* push = frame.Row<ZQAccountTextPush>();
    if (!push) return;
    CopyFixedText(loginRecord.accountText, push->accountText);
    CopyFixedText(books.fund.accountText, push->accountText);
    books.ForEachPosition([push](ZQPositionInfo& p) { CopyFixedText(p.accountText, push->accountText); });
    tradeCallback->Forward(&IZQTradeSpi::OnAccountText, &ZQMsgCallBackTable::OnAccountText, push);
}

void CZQTradeApi::OnCashMovementPush(const ZQFrame& frame) {
    const ZQCashMovementRecord* row = frame.Row<ZQCashMovementRecord>();
    if (!row || initStep < InitCashMovementsReceived) return;
    if (ApplyCashMovement(*row)) tradeCallback->NotifyFund(&books.fund);
}

void CZQTradeApi::OnNoticePush(const ZQFrame& frame) {
    if (!frame.HasPayload()) return;
    ZQNoticeInfo notice = NoticeInfoFromPayload(frame.payload, static_cast<size_t>(frame.length));
    tradeCallback->Forward(&IZQTradeSpi::OnNotice, &ZQMsgCallBackTable::OnNotice,
                           static_cast<const ZQNoticeInfo*>(&notice));
}

void CZQTradeApi::OnInstrumentStatusPush(const ZQFrame& frame) {
    const ZQInstrumentStatusRecord* row = frame.Row<ZQInstrumentStatusRecord>();
    if (!row) return;
    books.instrumentStatus[ReadFixedText(row->instrument)] = *row;
    tradeCallback->Forward(&IZQTradeSpi::OnInstrumentStatus, &ZQMsgCallBackTable::OnInstrumentStatus, row);
}

void CZQTradeApi::OnFundCreditPush(const ZQFrame& frame) {
    const ZQFundCreditPush* push = frame.Row<ZQFundCreditPush>();
    if (!push) return;
    // Credit counts into available only; withdrawable stays.
    ZQFundInfo& f = books.fund;
    const double credit = push->credit;
    f.available = f.available - f.credit + credit;
    f.credit = credit;
    tradeCallback->NotifyFund(&f);
}

void CZQTradeApi::OnOrderPush(const ZQFrame& frame) {
    const ZQOrderReturn* r = frame.Row<ZQOrderReturn>();
    if (!r || initStep < InitOrdersReceived) return;
    ZQOrderInfo info;
    StoreOrder(&r->order, &info);
    if (initStep >= InitFundReceived) {
        ZQFundInfo& f = books.fund;
        f.available = f.available - (r->frozenMargin - f.frozenMargin) - (r->frozenCommission - f.frozenCommission);
        f.withdrawable = f.available;
        f.frozenMargin = r->frozenMargin;
        f.frozenCommission = r->frozenCommission;
        tradeCallback->NotifyFund(&f);
    }
    if (r->order.offsetFlag != ZQOffsetOpen && initStep >= InitPositionsReceived) UpdatePositionsOnOrder(*r);
    tradeCallback->Forward(&IZQTradeSpi::OnOrder, &ZQMsgCallBackTable::OnOrder, &info);
}

void CZQTradeApi::UpdatePositionsOnOrder(const ZQOrderReturn& r) {
    // A buy closes the short position, a sell the long one.
    const char posDirection = r.order.direction == ZQDirectionBuy ? ZQPosDirectionShort : ZQPosDirectionLong;
    const std::string key = CZQTradeBooks::PositionKey(ReadFixedText(r.order.instrument), posDirection,
                                                      r.order.hedgeFlag);
    if (ZQPositionInfo* p = books.FindPosition(key)) {
        p->closableToday = r.closableToday;
        p->closableYesterday = r.closableYesterday;
        p->closableVolume = VolumeSum(r.closableToday, r.closableYesterday);
        tradeCallback->NotifyPosition(p);
    }
    auto parked = books.pendingReversals.find(key);
    if (parked != books.pendingReversals.end()) {
        const std::int32_t orderId = r.order.orderId;
        parked->second.orderIds.erase(orderId);
        if (parked->second.orderIds.empty()) ReleaseReversal(key);
    }
}

void CZQTradeApi::OnTradePush(const ZQFrame& frame) {
    const ZQTradeReturn* r = frame.Row<ZQTradeReturn>();
    if (!r || initStep < InitTradesReceived) return;
    ZQTradeInfo info;
    ConvertTrade(&r->trade, &info);
    double delta = 0.0;
    if (initStep >= InitPositionsReceived) delta = UpdatePositionOnTrade(*r);
    if (initStep >= InitFundReceived) UpdateFundOnTrade(*r, delta);
    tradeCallback->Forward(&IZQTradeSpi::OnTrade, &ZQMsgCallBackTable::OnTrade, &info);
}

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
        n.todayVolume = r.trade.volume;
        n.carried149 = r.positionCarried;
        n.openPrice = r.openPrice;
        n.positionPrice = r.positionPrice;
        n.closableToday = r.closableToday;
        n.closableYesterday = r.closableYesterday;
        n.closableVolume = VolumeSum(r.closableToday, r.closableYesterday);
        n.lastPrice = price;
        const ZQPriceGaps gaps = PriceGapsIfPriced(posDirection, price, n.positionPrice, n.openPrice);
        n.positionProfit = multiple * gaps.position * n.todayVolume * rate;
        n.openProfit = multiple * gaps.open * n.todayVolume * rate;
        ZQPositionInfo* stored = nullptr;
        books.StorePosition(n, &stored);
        tradeCallback->NotifyPosition(stored);
        return n.positionProfit;
    }

    const double old = p->positionProfit;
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
    const double volume = static_cast<double>(p->yesterdayVolume) + p->todayVolume;
    p->positionProfit = multiple * gaps.position * volume * rate;
    p->openProfit = multiple * gaps.open * volume * rate;
    // Taken before the host hears of it: its callback may revalue the position.
    const double delta = p->positionProfit - old;
    tradeCallback->NotifyPosition(p);
    return delta;
}

void CZQTradeApi::UpdateFundOnTrade(const ZQTradeReturn& r, double delta) {
    ZQFundInfo& f = books.fund;
    f.positionProfit += delta;
    const double e = (r.closeProfit - f.closeProfit) + delta - (r.commission - f.commission);
    f.equity += e;
    f.available += e - (r.margin - f.margin) - (r.frozenMargin - f.frozenMargin) -
                   (r.frozenCommission - f.frozenCommission);
    f.withdrawable = f.available;
    f.frozenMargin = r.frozenMargin;
    f.margin = r.margin;
    f.frozenCommission = r.frozenCommission;
    f.commission = r.commission;
    f.closeProfit = r.closeProfit;
    books.UpdateRiskRatio();
    tradeCallback->NotifyFund(&f);
}
