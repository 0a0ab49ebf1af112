/*
 * Holds the account's books in memory: instruments, exchanges, currency rates, orders, positions
 * and the fund, with the price arithmetic used to value positions. Positions are kept in one map
 * by a composed key, and a second index lists pointers to those same entries by instrument, so
 * both must change together. Nothing here locks; callers hold the trading object's bookLock, also
 * while they use a returned pointer.
 */
#include "ZQTradeBooks.h"

#include <cmath>
#include <cstring>

#include "ZQFixedText.h"

using ZQTradeApi::ReadFixedText;

// The first gap is against the position price, the second against the open price, positive when
// the holder gains. At price 105, position price 100 and open price 98, a long gives 5 and 7, any
// other direction -5 and -7. Volume is not applied.
ZQPriceGaps PriceGaps(char posDirection, double price, double positionPrice, double openPrice) {
    if (posDirection == ZQPosDirectionLong) return {price - positionPrice, price - openPrice};
    return {positionPrice - price, openPrice - price};
}

ZQPriceGaps PriceGapsIfPriced(char posDirection, double price, double positionPrice, double openPrice) {
    // A price of practically zero counts as no price yet; otherwise a long opened at 98 would show
    // a loss of 98.
    if (std::fabs(price) < 1e-7) return {0.0, 0.0};
    return PriceGaps(posDirection, price, positionPrice, openPrice);
}

CZQTradeBooks::CZQTradeBooks() {
    std::memset(&accountInfo, 0, sizeof accountInfo);
    std::memset(&fund, 0, sizeof fund);
}

// Instrument AB, direction x and hedge flag y give "AB|x|y|". The closing bar is part of the key.
std::string CZQTradeBooks::PositionKey(const std::string& instrument, char posDirection, char hedgeFlag) {
    std::string key = instrument;
    key += '|';
    key += posDirection;
    key += '|';
    key += hedgeFlag;
    key += '|';
    return key;
}

std::string CZQTradeBooks::RateKey(const std::string& fundCurrency, const std::string& instrumentCurrency) {
    return fundCurrency + "|" + instrumentCurrency;
}

const ZQInstrumentEntry* CZQTradeBooks::FindInstrument(const std::string& code) const {
    auto it = instruments.find(code);
    return it == instruments.end() ? nullptr : &it->second;
}

ZQInstrumentEntry* CZQTradeBooks::FindInstrument(const std::string& code) {
    auto it = instruments.find(code);
    return it == instruments.end() ? nullptr : &it->second;
}

const ZQExchangeRecord* CZQTradeBooks::ExchangeOf(const ZQInstrumentRecord& instrument) const {
    auto it = exchanges.find(ReadFixedText(instrument.exchangeId));
    return it == exchanges.end() ? nullptr : &it->second;
}

double CZQTradeBooks::RateOf(const ZQInstrumentRecord& instrument) const {
    auto it = tradeRates.find(RateKey(ReadFixedText(fund.currency), ReadFixedText(instrument.currency)));
    // Without a rate for the pair, amounts count one to one.
    return it == tradeRates.end() ? 1.0 : it->second.rate;
}

const ZQOrderRecord* CZQTradeBooks::FindOrder(std::int32_t orderId) const {
    auto it = orders.find(orderId);
    return it == orders.end() ? nullptr : &it->second;
}

ZQPositionInfo* CZQTradeBooks::FindPosition(const std::string& key) {
    auto it = positions.find(key);
    return it == positions.end() ? nullptr : &it->second;
}

const std::vector<ZQPositionInfo*>* CZQTradeBooks::PositionsOf(const std::string& instrument) const {
    auto it = positionsByInstrument.find(instrument);
    // Null, not an empty list, when no position of the instrument was stored.
    return it == positionsByInstrument.end() ? nullptr : &it->second;
}

std::string CZQTradeBooks::PositionKey(const ZQPositionInfo& position) {
    return PositionKey(ReadFixedText(position.instrument), position.posDirection, position.hedgeFlag);
}

// Returns true when the key was already present. Only then is replaced filled, with the entry's
// former contents.
bool CZQTradeBooks::StorePosition(const ZQPositionInfo& position, ZQPositionInfo** stored, ZQPositionInfo* replaced) {
    auto placed = positions.emplace(PositionKey(position), position);
    ZQPositionInfo& entry = placed.first->second;
    if (stored) *stored = &entry;
    if (!placed.second) {
        // Already listed under its instrument: listing it again would value it twice.
        if (replaced) *replaced = entry;
        entry = position;
        return true;
    }
    // The index keeps the entry's address, which is why a later row is written over the entry in
    // place.
    positionsByInstrument[ReadFixedText(position.instrument)].push_back(&entry);
    return false;
}

void CZQTradeBooks::ClearPositions() {
    // The index goes first, so it never points at destroyed entries. Pointers handed out earlier
    // are invalid after this.
    positionsByInstrument.clear();
    positions.clear();
}

void CZQTradeBooks::UpdateRiskRatio() {
    // A percentage: marginExtra 100, margin 400 and equity 2000 give 25. Near-zero equity gives 0
    // instead of a division by zero.
    fund.riskRatio = std::fabs(fund.equity) < 1e-7 ? 0.0 : (marginExtra + fund.margin) * 100 / fund.equity;
}

void CZQTradeBooks::StoreOrder(const ZQOrderRecord& row) {
    const std::int32_t orderId = row.orderId;
    orders[orderId] = row;
}

bool CZQTradeBooks::ApplyCashMovement(const ZQCashMovementRecord& movement) {
    // A repeat of the sequence applied last changes nothing, and false tells the caller so.
    if (movement.sequence == lastCashSequence) return false;
    lastCashSequence = movement.sequence;
    ZQFundInfo& f = fund;
    // One movement may carry both amounts: 500 in and 200 out raise each of the four balances by
    // 300, cashIn by 500 and cashOut by 200. The risk ratio is left for UpdateRiskRatio.
    const double in = movement.amountIn;
    const double out = movement.amountOut;
    f.available += in;
    f.withdrawable += in;
    f.staticEquity += in;
    f.equity += in;
    f.available -= out;
    f.withdrawable -= out;
    f.staticEquity -= out;
    f.equity -= out;
    f.cashIn += in;
    f.cashOut += out;
    return true;
}
