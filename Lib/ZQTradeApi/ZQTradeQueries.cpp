// Account queries, settlement statement and confirmation, and password change.
#include "ZQTradeApi.h"

int CZQTradeApi::ReqModifyPassword(const char*, const char*) {
    if (!ready) return kResultNotReady;
    return kResultRefused;
}

int CZQTradeApi::ReqQryAvailableOpenVolume(const char*, char) {
    if (!ready) return kResultNotReady;
    return kResultRefused;
}

int CZQTradeApi::ReqQrySubAccountFund() {
    if (!ready) return kResultNotReady;
    return kResultRefused;
}

int CZQTradeApi::ReqQryTradeRate() {
    if (!ready) return kResultNotReady;
    return kResultRefused;
}

int CZQTradeApi::ReqQryConfirmSettlementInfo() {
    if (!ready) return kResultNotReady;
    return kResultRefused;
}

int CZQTradeApi::ReqQrySettlementInfo(const char*) {
    if (!ready) return kResultNotReady;
    return kResultRefused;
}

int CZQTradeApi::ReqConfirmSettlementInfo() {
    if (!ready) return kResultNotReady;
    return kResultRefused;
}

void CZQTradeApi::OnModifyPasswordAnswer(const ZQFrame&) {}
void CZQTradeApi::OnSettlementPiece(const ZQFrame&) {}
void CZQTradeApi::OnHostFundAnswer(const ZQFrame&) {}
