// Account queries, the settlement statement and its confirmation, the password
// change, and the answers of them that the library itself processes.
#include "ZQTradeApi.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "ZQFixedText.h"
#include "ZQTradeRecordConvert.h"

using namespace ZQTradeApi;

ZQPendingPassword::~ZQPendingPassword() { WipeBytes(newPassword, sizeof newPassword); }

namespace {

// Frames one host request under a new request id. The caller has passed the
// ready gate and checked its arguments, so that a refused call counts nothing.
int SendCounted(CZQTradeApi& api, std::int32_t msgId, const void* payload, int length) {
    try {
        return api.SendRequest(msgId, payload, length, api.NextRequestId());
    } catch (...) {
        return kResultRefused;
    }
}

}  // namespace

int CZQTradeApi::ReqModifyPassword(const char* oldPassword, const char* newPassword) {
    if (!ready) return kResultNotReady;
    if (!oldPassword || !newPassword) return kResultMissing;
    ZQModifyPasswordRequest request = Zeroed<ZQModifyPasswordRequest>();
    WriteFixedText(request.oldPassword, oldPassword);
    WriteFixedText(request.newPassword, newPassword);
    // The new password waits under the request id, from before the request is
    // sent (its answer may come at once), for the answer that accepts it.
    std::lock_guard<std::recursive_mutex> lock(bookLock);
    std::memcpy(request.account, loginRequest.account, sizeof request.account);
    const std::int32_t requestId = NextRequestId();
    std::memcpy(pendingPasswords[requestId].newPassword, request.newPassword, sizeof request.newPassword);
    int result = kResultRefused;
    try {
        result = SendRequest(MsgReqModifyPassword, &request, sizeof request, requestId);
    } catch (...) {
    }
    if (result != kResultOk) pendingPasswords.erase(requestId);
    // The frame holds its own copy; this one leaves no password on the stack.
    WipeBytes(&request, sizeof request);
    return result;
}

int CZQTradeApi::ReqQryAvailableOpenVolume(const char* instrument, char direction) {
    if (!ready) return kResultNotReady;
    if (!instrument) return kResultMissing;
    ZQAvailableVolumeRequest request = Zeroed<ZQAvailableVolumeRequest>();
    {
        std::lock_guard<std::recursive_mutex> lock(bookLock);
        std::memcpy(request.account, loginRequest.account, sizeof request.account);
    }
    WriteFixedText(request.instrument, instrument);
    request.direction = direction;
    return SendCounted(*this, MsgReqQryAvailableOpenVolume, &request, sizeof request);
}

int CZQTradeApi::ReqQrySubAccountFund() {
    if (!ready) return kResultNotReady;
    ZQAccountRequest request = Zeroed<ZQAccountRequest>();
    {
        std::lock_guard<std::recursive_mutex> lock(bookLock);
        std::memcpy(request.account, loginRequest.account, sizeof request.account);
    }
    return SendCounted(*this, MsgReqQrySubAccountFund, &request, sizeof request);
}

int CZQTradeApi::ReqQryTradeRate() {
    if (!ready) return kResultNotReady;
    // Copied under the lock and reported without it: the host runs on its own
    // thread here and must not hold up the callback thread meanwhile.
    std::vector<ZQTradeRateInfo> rates;
    {
        std::lock_guard<std::recursive_mutex> lock(bookLock);
        for (const auto& entry : books.tradeRates) rates.push_back(TradeRateInfoFromRecord(entry.second));
    }
    for (size_t i = 0; i < rates.size(); ++i)
        host.Forward(&IZQTradeSpi::OnRspQryTradeRate, &ZQMsgCallBackTable::OnRspQryTradeRate,
                     static_cast<const ZQTradeRateInfo*>(&rates[i]), static_cast<const ZQRspInfo*>(nullptr),
                     i + 1 == rates.size());
    return kResultOk;
}

int CZQTradeApi::ReqQryConfirmSettlementInfo() {
    if (!ready) return kResultNotReady;
    return SendCounted(*this, MsgReqQryConfirmSettlementInfo, nullptr, 0);
}

int CZQTradeApi::ReqQrySettlementInfo(const char* tradingDay) {
    if (!ready) return kResultNotReady;
    if (!tradingDay) return kResultMissing;
    ZQSettlementInfoRequest request = Zeroed<ZQSettlementInfoRequest>();
    WriteFixedText(request.tradingDay, tradingDay);
    // The query is open, and its pieces are kept, from before it is sent (its
    // answer may come at once) until its last frame; a query that could not be
    // sent is none.
    std::lock_guard<std::recursive_mutex> lock(bookLock);
    std::memcpy(request.account, loginRequest.account, sizeof request.account);
    const std::int32_t requestId = NextRequestId();
    books.statementTexts[requestId];
    int result = kResultRefused;
    try {
        result = SendRequest(MsgReqQrySettlementInfo, &request, sizeof request, requestId);
    } catch (...) {
    }
    if (result != kResultOk) books.statementTexts.erase(requestId);
    return result;
}

int CZQTradeApi::ReqConfirmSettlementInfo() {
    if (!ready) return kResultNotReady;
    return SendCounted(*this, MsgReqConfirmSettlementInfo, nullptr, 0);
}

void CZQTradeApi::OnModifyPasswordAnswer(const ZQFrame& frame) {
    ZQModifyPasswordRequest rec = Zeroed<ZQModifyPasswordRequest>();
    auto pending = pendingPasswords.find(frame.requestId);
    if (const ZQModifyPasswordRequest* answer = frame.AcceptedRow<ZQModifyPasswordRequest>()) {
        // Only the host's own change, accepted, changes the stored password, and
        // to the password the host gave: never to bytes the server sent.
        if (pending != pendingPasswords.end()) {
            // The next automatic re-login sends the new password.
            std::memcpy(loginRequest.password, pending->second.newPassword, sizeof loginRequest.password);
            pendingPasswords.erase(pending);
        }
        // The host hears which account changed, never the passwords.
        CopyFixedText(rec.account, answer->account);
    } else if (pending != pendingPasswords.end() && frame.isLast) {
        pendingPasswords.erase(pending);  // refused: the change is over
    }
    host.Forward(&IZQTradeSpi::OnRspModifyPassword, &ZQMsgCallBackTable::OnRspModifyPassword,
                 static_cast<const ZQModifyPasswordRequest*>(&rec), static_cast<const ZQRspInfo*>(frame.rsp),
                 frame.isLast);
}

// A fund answer to the host's own query: a record of its own, the kept fund
// untouched. An answer that carries an error is no fund of the account and is
// not reported.
void CZQTradeApi::OnHostFundAnswer(const ZQFrame& frame) {
    const ZQFundRow* w = frame.AcceptedRow<ZQFundRow>();
    if (!w) return;
    ZQFundInfo f = Zeroed<ZQFundInfo>();
    CopyFixedText(f.account, w->account);
    CopyFixedText(f.accountText, loginRecord.accountText);
    f.cashIn = w->cashIn;
    f.cashOut = w->cashOut;
    f.frozenMargin = w->frozenMargin;
    f.frozenCommission = w->frozenCommission;
    f.margin = w->margin;
    f.commission = w->commission;
    f.closeProfit = w->closeProfit;
    f.positionProfit = w->positionProfit;
    f.available = w->available;
    f.withdrawable = w->withdrawable;
    CopyFixedText(f.currency, w->currency);
    f.previousBalance = w->previousBalance;
    f.previousCredit = w->previousCredit;
    f.credit = w->credit;
    const double staticEquity = w->previousBalance - w->previousCredit + w->cashIn - w->cashOut + w->staticEquityPart;
    const double equity = staticEquity + w->closeProfit + w->positionProfit - w->commission;
    f.staticEquity = staticEquity;
    f.equity = equity;
    f.riskRatio = std::fabs(equity) < 1e-7 ? 0.0 : (books.marginExtra + w->margin) * 100 / equity;
    host.Forward(&IZQTradeSpi::OnRspQrySubAccountFund, &ZQMsgCallBackTable::OnRspQrySubAccountFund,
                 static_cast<const ZQFundInfo*>(&f));
}

// Statement pieces are collected under the request id of the host's open
// statement query and handed over whole with the last frame, which closes the
// query; the text is freed once that callback has run. Frames under any other
// id answer nothing the host asked: dropped, so that a server cannot make the
// library keep text it never hands over.
void CZQTradeApi::OnSettlementPiece(const ZQFrame& frame) {
    auto open = books.statementTexts.find(frame.requestId);
    if (open == books.statementTexts.end()) return;
    const ZQSettlementPiece* piece = frame.Row<ZQSettlementPiece>();
    if (!piece) {
        host.Forward(&IZQTradeSpi::OnRspQrySettlementInfo, &ZQMsgCallBackTable::OnRspQrySettlementInfo,
                     static_cast<const ZQSettlementInfo*>(nullptr), static_cast<const ZQRspInfo*>(frame.rsp),
                     frame.isLast);
        if (frame.isLast) books.statementTexts.erase(frame.requestId);
        return;
    }
    std::string& text = open->second;
    text += ReadPayloadText(frame.payload, static_cast<size_t>(frame.length), sizeof(ZQSettlementPiece));
    if (!frame.isLast) return;
    ZQSettlementInfo info;
    std::memset(&info, 0, sizeof info);
    CopyFixedText(info.tradingDay, piece->tradingDay);
    CopyFixedText(info.account, piece->account);
    info.carried25 = piece->carried25;
    info.text = text.data();
    info.textLength = static_cast<std::int32_t>(text.size());
    host.Forward(&IZQTradeSpi::OnRspQrySettlementInfo, &ZQMsgCallBackTable::OnRspQrySettlementInfo,
                 static_cast<const ZQSettlementInfo*>(&info), static_cast<const ZQRspInfo*>(frame.rsp),
                 frame.isLast);
    books.statementTexts.erase(frame.requestId);
}
