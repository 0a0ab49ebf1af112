// CZQTradeApi, link and login: construction, the host's channels, Login, Logout,
// Close, the link-up, the routing of received frames and the sending of requests.
#include "ZQTradeApi.h"

#include <cstdio>
#include <cstring>

#include "ZQFixedText.h"
#include "ZQSocketModel.h"
#include "ZQTradeTexts.h"

using ZQTradeApi::FixedTextLength;
using ZQTradeApi::WriteFixedText;

CZQTradeApi::CZQTradeApi() : tradeCallback(new CZQCallback(host)) {
    std::memset(&loginRequest, 0, sizeof loginRequest);
    std::memset(&loginRecord, 0, sizeof loginRecord);
}

CZQTradeApi::~CZQTradeApi() {
    // The library's own object is never destroyed. Objects made by tests stop
    // the link first (its worker still posts events), then the callback thread,
    // before the fields they use go.
    tradeCallback->owner = nullptr;
    std::unique_ptr<CZQSocketModel> model;
    {
        std::lock_guard<std::mutex> lock(linkLock);
        model = std::move(socketModel);
    }
    if (model) model->CloseLink();
    model.reset();
    // Joined while tradeCallback still names it: the thread's last handler uses it.
    tradeCallback->Stop();
    tradeCallback.reset();
    ZQTradeApi::WipeBytes(loginRequest.password, sizeof loginRequest.password);
}

void CZQTradeApi::SetTradeSpi(IZQTradeSpi* spi) { host.SetSpi(spi); }

void CZQTradeApi::SetMsgCallBack(const ZQMsgCallBackTable* table) { host.SetTable(table); }

std::string CZQTradeApi::AccountText() const {
    return ZQTradeApi::ReadFixedText(loginRequest.account);
}

void CZQTradeApi::ReportProgress(bool done, double percent, const char* format) {
    char line[64];
    std::snprintf(line, sizeof line, format, AccountText().c_str());
    host.NotifyProgress(done, percent, line);
}

int CZQTradeApi::Login(const char* list, const char* account, const char* password) {
    if (!list || !account || !password) return kResultMissing;
    // An account that the 16-byte field cannot carry whole is refused, not cut.
    if (FixedTextLength(account, sizeof loginRequest.account + 1) > sizeof loginRequest.account) return kResultRefused;
    std::lock_guard<std::recursive_mutex> books(bookLock);
    // A new session: the gate stays shut until its chain ends, so that no request
    // reaches a new link ahead of its login. (Close keeps ready: the books stay
    // readable.)
    ready = false;
    bool haveModel;
    {
        std::lock_guard<std::mutex> link(linkLock);
        haveModel = socketModel != nullptr;
    }
    if (serverList != list || !haveModel) {
        tradeCallback->owner = this;
        std::unique_ptr<CZQSocketModel> old;
        {
            std::lock_guard<std::mutex> link(linkLock);
            old = std::move(socketModel);
        }
        try {
            if (old) old->CloseLink();
            old.reset();  // joins its worker; a live link reports its loss
            // Events of the models before this one, still queued, are not this link's.
            if (++linkCounter == 0) ++linkCounter;
            currentLink = 0;
            std::unique_ptr<CZQSocketModel> fresh(new CZQSocketModel(tradeCallback.get(), linkCounter));
            currentLink = linkCounter;
            std::lock_guard<std::mutex> link(linkLock);
            socketModel = std::move(fresh);
        } catch (...) {
            return kResultRefused;
        }
    }
    serverList = list;
    WriteFixedText(loginRequest.account, account);
    WriteFixedText(loginRequest.password, password);
    loginFailed = false;
    {
        std::lock_guard<std::mutex> link(linkLock);
        if (socketModel) socketModel->ConnectServers(list);
    }
    ReportProgress(false, 0.0, ZQTradeTexts::kLoggingIn);  // ready is clear since the top
    return kResultOk;
}

int CZQTradeApi::Logout() {
    if (!ready) return kResultNotReady;
    ZQAccountRequest request;
    std::memset(&request, 0, sizeof request);
    {
        std::lock_guard<std::recursive_mutex> books(bookLock);
        std::memcpy(request.account, loginRequest.account, sizeof request.account);
    }
    return SendRequest(MsgReqLogout, &request, sizeof request, NextRequestId());
}

void CZQTradeApi::Close() {
    tradeCallback->owner = nullptr;
    {
        std::lock_guard<std::recursive_mutex> books(bookLock);
        serverList.clear();
        currentLink = 0;  // frames of the link still queued are dropped
        // The password is needed again only with the next Login, which brings it;
        // a change still unanswered is forgotten with it.
        ZQTradeApi::WipeBytes(loginRequest.password, sizeof loginRequest.password);
        pendingPasswords.clear();
    }
    std::unique_ptr<CZQSocketModel> model;
    {
        std::lock_guard<std::mutex> link(linkLock);
        model = std::move(socketModel);
    }
    if (model) model->CloseLink();
}

void CZQTradeApi::OnConnected() {
    initStep = InitConnected;
    ready = false;
    ReportProgress(false, StepPercent(), ZQTradeTexts::kConnected);
    SendTerminalInfo();
    SendRequest(MsgReqLogin, &loginRequest, sizeof loginRequest, NextRequestId());
}

int CZQTradeApi::SendRequest(std::int32_t msgId, const void* payload, int payloadLength, std::int32_t requestId) {
    ZQTradeMsgHeader header;
    std::memset(&header, 0, sizeof header);
    header.totalLength = payloadLength + kTradeHeaderSize;
    header.msgId = msgId;
    header.requestId = requestId;
    {
        std::lock_guard<std::recursive_mutex> books(bookLock);
        std::memcpy(header.account, loginRequest.account, sizeof header.account);
    }
    std::lock_guard<std::mutex> link(linkLock);
    if (!socketModel) return kResultMissing;
    return socketModel->SendPacket(header, static_cast<const char*>(payload));
}

void CZQTradeApi::Dispatch(std::int32_t msgId, const ZQFrame& frame) {
    switch (msgId) {
        case MsgRspQryAccountInfo: OnAccountInfoAnswer(frame); break;
        case MsgRtnAccountInfo: OnAccountInfoPush(frame); break;
        case MsgRspLogin:
            if (!loginFailed) OnLoginAnswer(frame);
            break;
        case MsgRspLogout:
            host.Forward(&IZQTradeSpi::OnRspLogout, &ZQMsgCallBackTable::OnRspLogout,
                         static_cast<const ZQRspInfo*>(frame.rsp), frame.isLast);
            break;
        case MsgRspModifyPassword: OnModifyPasswordAnswer(frame); break;
        case MsgRtnAccountText: OnAccountTextPush(frame); break;
        case MsgRspQryConfirmSettlementInfo:
            host.Forward(&IZQTradeSpi::OnRspQryConfirmSettlementInfo, &ZQMsgCallBackTable::OnRspQryConfirmSettlementInfo,
                         static_cast<const void*>(frame.payload), static_cast<const ZQRspInfo*>(frame.rsp), frame.isLast);
            break;
        case MsgRspQrySettlementInfo: OnSettlementPiece(frame); break;
        case MsgRspConfirmSettlementInfo:
            host.Forward(&IZQTradeSpi::OnRspConfirmSettlementInfo, &ZQMsgCallBackTable::OnRspConfirmSettlementInfo,
                         static_cast<const void*>(frame.payload), static_cast<const ZQRspInfo*>(frame.rsp), frame.isLast);
            break;
        case MsgRspQryExchange: OnExchangeAnswer(frame); break;
        case MsgRspQryInstrument: OnInstrumentAnswer(frame); break;
        case MsgRspQryCashMovement: OnCashMovementAnswer(frame); break;
        case MsgRtnCashMovement: OnCashMovementPush(frame); break;
        case MsgRspQryOrder: OnOrderAnswer(frame); break;
        case MsgRspQryTrade: OnTradeAnswer(frame); break;
        case MsgRspQrySubAccountFund: OnFundAnswer(frame); break;
        case MsgRspQryTradeRate: OnTradeRateAnswer(frame); break;
        case MsgRspQryPositionSummary: OnPositionAnswer(frame); break;
        case MsgRspQryNotice: OnNoticeAnswer(frame); break;
        case MsgRtnNotice: OnNoticePush(frame); break;
        case MsgRspQryAvailableOpenVolume:
            host.Forward(&IZQTradeSpi::OnRspQryAvailableOpenVolume, &ZQMsgCallBackTable::OnRspQryAvailableOpenVolume,
                         static_cast<const void*>(frame.payload), static_cast<const ZQRspInfo*>(frame.rsp), frame.isLast);
            break;
        case MsgRspOrderInsert: OnOrderInsertAnswer(frame); break;
        case MsgRspCancelOrderAction: OnCancelOrderAnswer(frame); break;
        case MsgRtnOrder: OnOrderPush(frame); break;
        case MsgRtnTrade: OnTradePush(frame); break;
        case MsgRtnFundCredit: OnFundCreditPush(frame); break;
        case MsgRtnInstrumentStatus: OnInstrumentStatusPush(frame); break;
        default: break;  // outgoing ids, 16034 and unknown ids are dropped
    }
}
