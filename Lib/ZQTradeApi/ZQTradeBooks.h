// The local picture of the account: the books the initialisation chain fills and
// the pushes keep, the fund record and the account information.
//
// Every member is guarded by the trading object's book lock; hold it for as long
// as a pointer or reference obtained here is used. The callback thread fills and
// keeps the books; host threads read them for their orders and rates, and
// PushDepthMarketData revalues them on its own thread. Text keys are ordered byte
// by byte (std::string's order), so a shorter key sorts before a longer one that
// starts with it.
//
// Positions are kept in two books that change together: positions by position
// key, and for each instrument code the list of its entries. Entries are only
// added, replaced in place or cleared all at once, so a listed pointer stays
// valid as long as the entry exists, and each entry is listed exactly once.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ZQTradeWireRecords.h"

// How far the price has moved in a position's favour from its two reference
// prices: price - reference for a long position, reference - price for a short one.
struct ZQPriceGaps {
    double position;  // against positionPrice
    double open;      // against openPrice
};
ZQPriceGaps PriceGaps(char posDirection, double price, double positionPrice, double openPrice);
// The same, but no gap at all for a price below 1e-7 (no price known yet).
ZQPriceGaps PriceGapsIfPriced(char posDirection, double price, double positionPrice, double openPrice);

// closableToday + closableYesterday and the like: sums of two wire counts,
// which must not overflow into undefined behaviour on hostile values.
inline std::int32_t VolumeSum(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// An instruments entry: the static part from the instrument answer and the
// last market record (all zero until market data for it came in).
struct ZQInstrumentEntry {
    ZQInstrumentRecord record;
    ZQDepthMarketData market;
};

// A reversal waiting for its cancelled close orders to come back.
struct ZQPendingReversal {
    std::string instrument;
    char side = 0;
    char hedgeFlag = 0;
    char orderKind = 0;
    std::set<std::int32_t> orderIds;  // cancelled, not yet returned
};

class CZQTradeBooks {
public:
    CZQTradeBooks();

    // instrument code "|" posDirection "|" hedgeFlag "|"
    static std::string PositionKey(const std::string& instrument, char posDirection, char hedgeFlag);
    static std::string PositionKey(const ZQPositionInfo& position);
    // fund currency "|" instrument currency
    static std::string RateKey(const std::string& fundCurrency, const std::string& instrumentCurrency);

    const ZQInstrumentEntry* FindInstrument(const std::string& code) const;
    ZQInstrumentEntry* FindInstrument(const std::string& code);
    // The exchange an instrument names, or null when it is not in the book.
    const ZQExchangeRecord* ExchangeOf(const ZQInstrumentRecord& instrument) const;
    // The currency rate of an instrument into the fund's currency; 1.0 without an entry.
    double RateOf(const ZQInstrumentRecord& instrument) const;
    const ZQOrderRecord* FindOrder(std::int32_t orderId) const;

    // Positions.
    ZQPositionInfo* FindPosition(const std::string& key);
    const std::map<std::string, ZQPositionInfo>& Positions() const { return positions; }
    // The entries of one instrument, in the order they were first stored; null when none.
    const std::vector<ZQPositionInfo*>* PositionsOf(const std::string& instrument) const;
    // Stores under the record's own key, replacing an entry in place (true, and
    // *replaced gets the old record when given) or adding one and listing it
    // under its instrument (false).
    bool StorePosition(const ZQPositionInfo& position, ZQPositionInfo** stored = nullptr,
                       ZQPositionInfo* replaced = nullptr);
    void ClearPositions();
    template <typename F>
    void ForEachPosition(F&& f) {
        for (auto& entry : positions) f(entry.second);
    }

    // fund.riskRatio = (marginExtra + margin) x 100 / equity, 0 for an equity near 0.
    void UpdateRiskRatio();

    // Updates that the chain's answers and the pushes share.
    // An order row kept under its orderId, as received.
    void StoreOrder(const ZQOrderRecord& row);
    // A cash movement into the fund; false (nothing changed) when its sequence
    // repeats the last one applied.
    bool ApplyCashMovement(const ZQCashMovementRecord& movement);

    std::map<std::string, ZQExchangeRecord> exchanges;    // by exchange code
    std::map<std::string, ZQInstrumentEntry> instruments; // by instrument code
    std::map<std::string, ZQTradeRateRecord> tradeRates;  // by RateKey
    std::map<std::string, ZQInstrumentStatusRecord> instrumentStatus;  // by instrument code
    std::map<std::int32_t, ZQOrderRecord> orders;         // by orderId, as received
    std::map<std::string, ZQPendingReversal> pendingReversals;  // by position key
    std::map<std::int32_t, char> cancelledCloseOrders;    // orderId -> orderKind
    // The host's open statement queries (request id) and the text collected so
    // far; made when the query is sent, gone at its last frame.
    std::map<std::int32_t, std::string> statementTexts;

    ZQAccountInfo accountInfo;
    ZQFundInfo fund;
    std::int32_t lastCashSequence = 0;  // sequence of the last applied cash movement
    double marginExtra = 0.0;           // margin added into the risk ratio

private:
    std::map<std::string, ZQPositionInfo> positions;                       // by PositionKey
    std::map<std::string, std::vector<ZQPositionInfo*>> positionsByInstrument;  // by instrument code
};
