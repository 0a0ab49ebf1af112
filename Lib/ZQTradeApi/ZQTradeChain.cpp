// The login answer and the initialisation chain: one query per step, each sent
// by the last frame of the answer before it, until the ready gate opens.
//
// Every handler sets its own step at each frame, whatever the step was. A frame
// that carries an error or no row changes no book, but its last frame still
// moves the chain on, so a refused query leaves its book empty and the chain
// completes.
#include "ZQTradeApi.h"

#include <cmath>
#include <cstring>

#include "ZQFixedText.h"
#include "ZQTradeRecordConvert.h"
#include "ZQTradeTexts.h"

using namespace ZQTradeApi;

namespace {

// Exchange and instrument rows with a blank or empty code are placeholders.
bool HasCode(const char* code) { return code[0] != '\0' && code[0] != ' '; }

}  // namespace

// The account goes out exactly as it stands in loginRequest, copied byte for byte. QueryFund
// builds the same request itself because it has to keep the request id that is drawn here and
// forgotten.
void CZQTradeApi::SendAccountQuery(std::int32_t msgId) {
    ZQAccountRequest request = Zeroed<ZQAccountRequest>();
    std::memcpy(request.account, loginRequest.account, sizeof request.account);
    SendRequest(msgId, &request, sizeof request, NextRequestId());
}

// Silent while ready is set, so a chain that runs with the gate already open reports none of its
// steps to the host.
void CZQTradeApi::ReportChainProgress(const char* format) {
    if (!ready) ReportProgress(false, StepPercent(), format);
}

// Unlike the later steps, a failed login stops the chain: an error or a payload shorter than the
// record sets loginFailed, hands the host a null record and sends no query.
void CZQTradeApi::OnLoginAnswer(const ZQFrame& frame) {
    initStep = InitLoginAnswered;
    const ZQLoginRecord* answer = frame.AcceptedRow<ZQLoginRecord>();
    if (!answer) {
        loginFailed = true;
        host.Forward(&IZQTradeSpi::OnRspLogin, &ZQMsgCallBackTable::OnRspLogin, nullptr, frame.rsp,
                     frame.isLast);
        return;
    }
    // Once a login of this process was accepted, another trading day is refused.
    const std::string storedDay = ReadFixedText(loginRecord.tradingDay);
    // An empty stored day lets the answer through. The check comes before loginRecord is
    // overwritten, so a refused answer leaves the earlier login's record as it was.
    if (!storedDay.empty() && storedDay != ReadFixedText(answer->tradingDay)) {
        loginFailed = true;
        ZQRspInfo info = Zeroed<ZQRspInfo>();
        // frame.rsp carries errorId 0 here, since AcceptedRow returned a row, so the refusal needs
        // error information of its own.
        info.errorId = -1;
        // The width is one less than the field, so the last byte keeps its zero from Zeroed and
        // the text stays terminated.
        WriteFixedText(info.errorMsg, sizeof info.errorMsg - 1, ZQTradeTexts::kTradingDayChanged);
        host.Forward(&IZQTradeSpi::OnRspLogin, &ZQMsgCallBackTable::OnRspLogin, nullptr, &info, true);
        return;
    }
    // Stored before the callback because the host is given a pointer to this member. The order,
    // trade, fund and position steps read it later.
    loginRecord = LoginRecordFromAnswer(*answer);
    host.Forward(&IZQTradeSpi::OnRspLogin, &ZQMsgCallBackTable::OnRspLogin, &loginRecord, frame.rsp,
                 frame.isLast);
    if (frame.isLast) QueryExchanges();
}

// Exchanges come before positions because StorePositionRow drops a row whose exchange is not in
// the book. Clearing before the send keeps entries of an earlier run out of the new book.
void CZQTradeApi::QueryExchanges() {
    initStep = InitQueryExchanges;
    books.exchanges.clear();
    ZQExchangeFilter filter = Zeroed<ZQExchangeFilter>();
    SendRequest(MsgReqQryExchange, &filter, sizeof filter, NextRequestId());
}

void CZQTradeApi::OnExchangeAnswer(const ZQFrame& frame) {
    initStep = InitExchangesReceived;
    if (const ZQExchangeRecord* row = frame.AcceptedRow<ZQExchangeRecord>()) {
        if (HasCode(row->exchangeId)) books.exchanges[ReadFixedText(row->exchangeId)] = *row;
    }
    if (frame.isLast) QueryInstruments();
}

void CZQTradeApi::QueryInstruments() {
    initStep = InitQueryInstruments;
    books.instruments.clear();
    ZQInstrumentFilter filter = Zeroed<ZQInstrumentFilter>();
    SendRequest(MsgReqQryInstrument, &filter, sizeof filter, NextRequestId());
}

// A second row with the same code replaces the whole entry, so market data gathered for it in
// between is zeroed as well.
void CZQTradeApi::OnInstrumentAnswer(const ZQFrame& frame) {
    initStep = InitInstrumentsReceived;
    if (const ZQInstrumentRow* row = frame.AcceptedRow<ZQInstrumentRow>()) {
        if (HasCode(row->instrumentId)) {
            ZQInstrumentEntry entry;
            entry.record = InstrumentRecordFromRow(*row);
            entry.market = Zeroed<ZQDepthMarketData>();
            books.instruments[ReadFixedText(row->instrumentId)] = entry;
        }
    }
    if (frame.isLast) QueryAccountInfo();
}

void CZQTradeApi::QueryAccountInfo() {
    initStep = InitQueryAccountInfo;
    // The fund is rebuilt from here on: cash movements, then the fund answer.
    books.lastCashSequence = 0;
    // Kept outside the fund record, so the memset below does not reach it. The sequence above is
    // reset too, otherwise a first movement repeating the last applied number would be skipped as
    // a duplicate.
    books.marginExtra = 0.0;
    std::memset(&books.fund, 0, sizeof books.fund);
    SendRequest(MsgReqQryAccountInfo, nullptr, 0, NextRequestId());
}

// Each accepted row overwrites the one account record, and the host is handed a pointer to that
// record rather than to a copy.
void CZQTradeApi::OnAccountInfoAnswer(const ZQFrame& frame) {
    initStep = InitAccountInfoReceived;
    if (const ZQAccountInfoRow* row = frame.AcceptedRow<ZQAccountInfoRow>()) {
        books.accountInfo = AccountInfoFromRow(*row);
        host.Forward(&IZQTradeSpi::OnAccountInfo, &ZQMsgCallBackTable::OnAccountInfo,
                     &books.accountInfo);
    }
    if (frame.isLast) QueryCashMovements();
}

void CZQTradeApi::QueryCashMovements() {
    initStep = InitQueryCashMovements;
    SendAccountQuery(MsgReqQryCashMovement);
}

void CZQTradeApi::OnCashMovementAnswer(const ZQFrame& frame) {
    initStep = InitCashMovementsReceived;
    // The result is not needed: a repeated sequence changes nothing, and the host is not told of
    // single movements during the chain.
    if (const ZQCashMovementRecord* row = frame.AcceptedRow<ZQCashMovementRecord>()) books.ApplyCashMovement(*row);
    if (frame.isLast) QueryOrders();
}

void CZQTradeApi::QueryOrders() {
    initStep = InitQueryOrders;
    ReportChainProgress(ZQTradeTexts::kQueryingOrders);
    SendAccountQuery(MsgReqQryOrder);
}

// The book keeps the row as received, while the host gets a converted copy that lives only for the
// length of the callback.
void CZQTradeApi::OnOrderAnswer(const ZQFrame& frame) {
    initStep = InitOrdersReceived;
    if (const ZQOrderRecord* row = frame.AcceptedRow<ZQOrderRecord>()) {
        books.StoreOrder(*row);
        const ZQOrderInfo info = OrderInfoFromRecord(*row, loginRecord);
        host.Forward(&IZQTradeSpi::OnOrder, &ZQMsgCallBackTable::OnOrder, &info);
    }
    if (frame.isLast) {
        ReportChainProgress(ZQTradeTexts::kOrdersDone);
        QueryTrades();
    }
}

void CZQTradeApi::QueryTrades() {
    initStep = InitQueryTrades;
    ReportChainProgress(ZQTradeTexts::kQueryingTrades);
    SendAccountQuery(MsgReqQryTrade);
}

// Trades enter no book; each row is converted, passed to the host and then forgotten.
void CZQTradeApi::OnTradeAnswer(const ZQFrame& frame) {
    initStep = InitTradesReceived;
    if (const ZQTradeRow* row = frame.AcceptedRow<ZQTradeRow>()) {
        const ZQTradeInfo info = TradeInfoFromRow(*row, loginRecord);
        host.Forward(&IZQTradeSpi::OnTrade, &ZQMsgCallBackTable::OnTrade, &info);
    }
    if (frame.isLast) {
        ReportChainProgress(ZQTradeTexts::kTradesDone);
        QueryFund();
    }
}

void CZQTradeApi::QueryFund() {
    initStep = InitQueryFund;
    ZQAccountRequest request = Zeroed<ZQAccountRequest>();
    std::memcpy(request.account, loginRequest.account, sizeof request.account);
    // Remembered because a host's own fund query is answered under the same message id;
    // OnFundAnswer tells the two apart by this number alone.
    fundQueryRequestId = NextRequestId();
    SendRequest(MsgReqQrySubAccountFund, &request, sizeof request, fundQueryRequestId);
}

void CZQTradeApi::OnFundAnswer(const ZQFrame& frame) {
    // Request ids start at 1, so before the chain's fund query no frame is its answer.
    if (fundQueryRequestId == 0 || frame.requestId != fundQueryRequestId) {
        OnHostFundAnswer(frame);
        return;
    }
    // Set only after the check above, so the answer to a host's query does not move the step.
    initStep = InitFundReceived;
    if (const ZQFundRow* row = frame.AcceptedRow<ZQFundRow>()) StoreChainFund(*row);
    if (frame.isLast) QueryTradeRates();
}

void CZQTradeApi::StoreChainFund(const ZQFundRow& w) {
    // cashIn, cashOut, available, withdrawable and equity keep what the cash
    // movements made of them; the position step settles the rest.
    ZQFundInfo& f = books.fund;
    CopyFixedText(f.account, w.account);
    CopyFixedText(f.accountText, loginRecord.accountText);
    f.frozenMargin = w.frozenMargin;
    f.frozenCommission = w.frozenCommission;
    f.margin = w.margin;
    f.commission = w.commission;
    f.closeProfit = w.closeProfit;
    f.credit = w.credit;
    f.previousBalance = w.previousBalance;
    f.previousCredit = w.previousCredit;
    CopyFixedText(f.currency, w.currency);
    books.marginExtra = w.marginExtra;
    // Uses the row's own cash totals, not those in the fund. With a previous balance of 1000,
    // previous credit 100, cash in 50, cash out 20 and a static part of 0, this gives 930.
    f.staticEquity = w.previousBalance - w.previousCredit + w.cashIn - w.cashOut + w.staticEquityPart;
}

// Has to follow the fund answer, which supplies the currency. After a refused fund query the field
// is still zero from QueryAccountInfo.
void CZQTradeApi::QueryTradeRates() {
    initStep = InitQueryTradeRates;
    books.tradeRates.clear();
    ZQTradeRateRequest request = Zeroed<ZQTradeRateRequest>();
    std::memcpy(request.currency, books.fund.currency, sizeof request.currency);
    SendRequest(MsgReqQryTradeRate, &request, sizeof request, NextRequestId());
}

// Must be complete before positions arrive, since each row is valued with RateOf. A pair that is
// missing here counts as 1.0.
void CZQTradeApi::OnTradeRateAnswer(const ZQFrame& frame) {
    initStep = InitTradeRatesReceived;
    if (const ZQTradeRateRecord* row = frame.AcceptedRow<ZQTradeRateRecord>()) {
        books.tradeRates[CZQTradeBooks::RateKey(ReadFixedText(row->fundCurrency),
                                               ReadFixedText(row->instrumentCurrency))] = *row;
    }
    if (frame.isLast) QueryPositions();
}

void CZQTradeApi::QueryPositions() {
    initStep = InitQueryPositions;
    books.ClearPositions();
    // Market data since the fund answer may have valued the previous session's
    // positions into the fund; with those positions gone, so goes their profit.
    books.fund.positionProfit = 0.0;
    ReportChainProgress(ZQTradeTexts::kQueryingPositions);
    SendAccountQuery(MsgReqQryPositionSummary);
}

void CZQTradeApi::OnPositionAnswer(const ZQFrame& frame) {
    initStep = InitPositionsReceived;
    if (const ZQPositionRow* row = frame.AcceptedRow<ZQPositionRow>()) StorePositionRow(*row);
    // Runs on every frame, with or without a row. It works from totals and adds nothing up, so
    // repeating it is harmless, and an account without positions still gets its equity settled.
    RecomputeChainFund();
    if (frame.isLast) {
        ReportChainProgress(ZQTradeTexts::kPositionsDone);
        QueryNotices();
    }
}

// A row whose instrument or exchange is unknown is dropped whole, and its profit never reaches the
// fund.
void CZQTradeApi::StorePositionRow(const ZQPositionRow& r) {
    const std::string code = ReadFixedText(r.instrument);
    ZQInstrumentEntry* instrument = books.FindInstrument(code);
    if (!instrument) return;
    const ZQExchangeRecord* exchange = books.ExchangeOf(instrument->record);
    if (!exchange) return;

    // The row's price becomes the instrument's market price, revaluing the
    // positions of this instrument that earlier rows entered.
    const double price = r.price;
    // Done before the new position is stored, so only earlier entries are revalued. If rows of one
    // instrument bring 100, 101 and 101, the second revalues the first and the third changes
    // nothing.
    if (std::fabs(instrument->market.lastPrice - price) >= 1e-7) {
        ZQDepthMarketData md = Zeroed<ZQDepthMarketData>();
        WriteFixedText(md.instrumentId, code);
        md.lastPrice = price;
        UpdateProfitOnMarketData(&md, false);
    }

    ZQPositionInfo p = Zeroed<ZQPositionInfo>();
    CopyFixedText(p.account, r.account);
    CopyFixedText(p.accountText, loginRecord.accountText);
    CopyFixedText(p.exchangeName, exchange->name);
    CopyFixedText(p.instrumentName, instrument->record.instrumentName);
    CopyFixedText(p.instrument, r.instrument);
    p.posDirection = r.posDirection;
    p.hedgeFlag = r.hedgeFlag;
    p.yesterdayVolume = r.yesterdayVolume;
    p.todayVolume = r.todayVolume;
    p.carried149 = r.carried57;
    p.lastPrice = price;
    p.openPrice = r.openPrice;
    p.positionPrice = r.positionPrice;
    p.closableToday = r.closableToday;
    p.closableYesterday = r.closableYesterday;
    // ClosePositionOrders splits this sum again: with 3 from yesterday and 2 from today it is 5,
    // closed as 2 for today and then the remaining 3.
    p.closableVolume = VolumeSum(r.closableYesterday, r.closableToday);

    const double rate = books.RateOf(instrument->record);
    const ZQPriceGaps gaps = PriceGapsIfPriced(p.posDirection, price, p.positionPrice, p.openPrice);
    // Widened to double before adding, so two large counts cannot overflow an int.
    const double volume = static_cast<double>(p.yesterdayVolume) + p.todayVolume;
    const double multiple = instrument->record.volumeMultiple;
    // For a long position with multiple 10, price 105, position price 100, open price 98, volume 3
    // and rate 1, the position profit is 10 x 5 x 3 = 150 and the open profit 10 x 7 x 3 = 210.
    // Only the first enters the fund.
    p.positionProfit = multiple * gaps.position * volume * rate;
    p.openProfit = multiple * gaps.open * volume * rate;

    books.fund.positionProfit += p.positionProfit;
    // A second row with the same key replaces the first, whose profit leaves the fund.
    ZQPositionInfo replaced = Zeroed<ZQPositionInfo>();
    if (books.StorePosition(p, nullptr, &replaced)) books.fund.positionProfit -= replaced.positionProfit;
}

// Equity comes first because the other figures build on it. Static equity 930, close profit 30,
// position profit 10 and commission 5 give 965; less margin 200, frozen margin 50, frozen
// commission 5 and extra margin 10, plus credit 100, leaves 800 available. This overwrites what
// the cash movements left there.
void CZQTradeApi::RecomputeChainFund() {
    ZQFundInfo& f = books.fund;
    f.equity = f.staticEquity + f.closeProfit + f.positionProfit - f.commission;
    f.available = f.equity - f.margin - f.frozenMargin - f.frozenCommission - books.marginExtra + f.credit;
    f.withdrawable = f.available;
    books.UpdateRiskRatio();
}

void CZQTradeApi::QueryNotices() {
    initStep = InitQueryNotices;
    SendAccountQuery(MsgReqQryNotice);
}

void CZQTradeApi::OnNoticeAnswer(const ZQFrame& frame) {
    initStep = InitNoticesReceived;
    // A notice has no minimum record size to meet, so any non-empty payload is converted together
    // with its length instead of going through AcceptedRow.
    if (frame.rsp->errorId == 0 && frame.HasPayload()) {
        ZQNoticeInfo notice = NoticeInfoFromPayload(frame.payload, static_cast<size_t>(frame.length));
        host.Forward(&IZQTradeSpi::OnNotice, &ZQMsgCallBackTable::OnNotice,
                     static_cast<const ZQNoticeInfo*>(&notice));
    }
    if (frame.isLast) FinishChain();
}

// Positions go out in key order and the fund last, after the final position frame has settled it.
void CZQTradeApi::FinishChain() {
    for (const auto& entry : books.Positions()) host.NotifyPosition(&entry.second);
    host.NotifyFund(&books.fund);
    // Opened only now: the host's position and fund callbacks above still see 114.
    initStep = InitReady;
    // From here on the order calls that test this flag stop returning kResultNotReady.
    ready = true;
    // Sent directly, since ReportChainProgress says nothing once ready is set.
    ReportProgress(true, StepPercent(), ZQTradeTexts::kReady);
}
