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

// A reversal whose cancelled close orders have all come back runs again. It
// leaves the book first, so that the rerun may park a new one under its key.
void CZQTradeApi::ReleaseReversal(const std::string& key) {
    auto parked = books.pendingReversals.find(key);
    if (parked == books.pendingReversals.end()) return;
    const ZQPendingReversal reversal = parked->second;
    books.pendingReversals.erase(parked);
    BankHandPosition(reversal.instrument.c_str(), reversal.side, reversal.hedgeFlag,
                     static_cast<unsigned char>(reversal.orderKind));
}

void CZQTradeApi::OnOrderInsertAnswer(const ZQFrame&) {}
void CZQTradeApi::OnCancelOrderAnswer(const ZQFrame&) {}
