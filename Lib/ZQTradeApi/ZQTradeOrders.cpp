// Order entry and the position operations.
#include "ZQTradeApi.h"

int CZQTradeApi::GetMaxInsertOrderVolume(const char*, int) { return 0; }

int CZQTradeApi::ReqOrderInsert(const char*, char, char, char, int, char, double, int, int*) {
    if (!ready) return kResultNotReady;
    return kResultRefused;
}

int CZQTradeApi::ReqCancelOrderAction(int) {
    if (!ready) return kResultNotReady;
    return kResultRefused;
}

int CZQTradeApi::ClearPosition(int) {
    if (!ready) return kResultNotReady;
    return kResultRefused;
}

int CZQTradeApi::ClearAllPosition(int) {
    if (!ready) return kResultNotReady;
    return kResultRefused;
}

int CZQTradeApi::CancelAllOrder() {
    if (!ready) return kResultNotReady;
    return kResultRefused;
}

int CZQTradeApi::BankHandPosition(const char*, char, char, int) { return kResultRefused; }

int CZQTradeApi::LockPosition(const char*, char, char, int) { return kResultRefused; }

void CZQTradeApi::OnOrderInsertAnswer(const ZQFrame&) {}
void CZQTradeApi::OnCancelOrderAnswer(const ZQFrame&) {}
