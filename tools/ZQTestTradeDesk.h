// The order desk of the scripted trading server: it answers the host's trading
// requests as a server would. An accepted order gets its insert answer and an
// order return (working, untraded); a cancel gets its answer and the order's
// return as cancelled; close orders hold the closable volume of their position
// until they are cancelled. The password change, the settlement statement (in
// pieces), its confirmation and the available-volume query are answered too.
// Trade returns are pushed by the test itself (TradeReturnRow).
//
// The responders share the desk's state, so the desk may go before the server.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZQTestTradeData.h"
#include "ZQTestTradeServer.h"

namespace ZQTest {

// Texts of the script are GBK bytes; DemoDeskScript() (built where GBK is the
// execution character set) gives a script with texts for a demonstration.
struct DeskScript {
    std::string tradingDay = "20261228";
    std::string account = "880001";        // the account in the desk's records
    // Checked as the old password of a change and, when set here, at every
    // login (the desk then answers the login itself); empty: any.
    std::string password;
    std::int32_t firstOrderId = 201;
    std::string acceptedPrefix;             // prefix text of an accepted order's insert answer
    // Orders on this instrument are refused with this code and prefix text.
    std::string refusedInstrument;
    std::int32_t refusalError = 16;         // "CTP:找不到合约"
    std::string refusalPrefix;
    double frozenMarginPerLot = 1000;       // working orders freeze per lot, over the data set's figures
    double frozenCommissionPerLot = 5;
    std::vector<std::string> statement;     // the statement's pieces, one a frame (GBK)
    std::int32_t availableVolume = 42;
};

class CZQTestTradeDesk {
public:
    // positions: the closable volumes the desk starts from.
    CZQTestTradeDesk(CZQTestTradeServer& server, const DeskScript& script = DeskScript(),
                     const std::vector<TestPosition>& positions = StandardPositions());
    // The order ids given so far, in order.
    std::vector<std::int32_t> OrderIds() const;
    // The password the desk now expects.
    std::string Password() const;

    struct State;

private:
    std::shared_ptr<State> state;
};

// The standard statement: a few lines of a settlement statement in GBK, in pieces.
std::vector<std::string> StandardStatement();
// Accepted orders answered with a prefix text, orders on zz9999 refused with
// "CTP:合约不能交易" and a prefix text of their own.
DeskScript DemoDeskScript();

}  // namespace ZQTest
