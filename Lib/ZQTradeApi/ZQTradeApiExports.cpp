// The process's single trading object and the exported functions that reach it.
// The exports run on the host's calling thread and only pass the call on.
#include <new>

#include "IZQTradeApi.h"
#include "ZQTradeApi.h"

namespace {

// The nothrow form gives null when there is no memory for the object, so each export tests the
// pointer before using it.
CZQTradeApi* CreateTradeApiInstance() { return new (std::nothrow) CZQTradeApi; }

// Made while the library loads, before any export can run; never freed, since
// the callback thread may run until the process ends.
CZQTradeApi* const tradeApiInstance = CreateTradeApiInstance();

}  // namespace

// Defined here rather than in the class, so that this library holds the bodies of the interface's
// constructors, assignment and destructor.
IZQTradeApi::IZQTradeApi() = default;
IZQTradeApi::IZQTradeApi(const IZQTradeApi&) = default;
IZQTradeApi& IZQTradeApi::operator=(const IZQTradeApi&) = default;
IZQTradeApi::~IZQTradeApi() = default;

// Creates nothing despite the name: each call returns the same shared object, or null if it could
// not be made. The caller doesn't own it and must not delete it.
IZQTradeApi* IZQTradeApi::createTradeApi() { return tradeApiInstance; }

extern "C" {

// With no object the table is silently dropped, as a void function has no result to tell the host.
void SetMsgCallBack(const ZQMsgCallBackTable* table) {
    if (tradeApiInstance) tradeApiInstance->SetMsgCallBack(table);
}

// kResultOk means only that connecting has begun. The login request itself goes out later, from
// OnConnected on the callback thread, and its answer comes as an event. A null argument gives
// kResultMissing, an account of more than 16 bytes kResultRefused.
int Login(const char* serverList, const char* account, const char* password) {
    return tradeApiInstance ? tradeApiInstance->Login(serverList, account, password) : kResultNoObject;
}

// Gives kResultNotReady until the initialisation chain has ended. A result of 0 says the request
// was queued; the server's answer reaches the host through OnRspLogout.
int Logout() { return tradeApiInstance ? tradeApiInstance->Logout() : kResultNoObject; }

// Ends the link, not the object: Login may be called again afterwards, and builds a new socket
// model because Close took the old one away.
void Close() {
    if (tradeApiInstance) tradeApiInstance->Close();
}

int ReqModifyPassword(const char* oldPassword, const char* newPassword) {
    return tradeApiInstance ? tradeApiInstance->ReqModifyPassword(oldPassword, newPassword) : kResultNoObject;
}

int GetMaxInsertOrderVolume(const char* instrument, int unused) {
    return tradeApiInstance ? tradeApiInstance->GetMaxInsertOrderVolume(instrument, unused) : kResultNoObject;
}

int ReqOrderInsert(const char* instrument, char direction, char offsetFlag, char hedgeFlag, int volume, char orderKind,
                   double price, int orderParam, int* orderRef) {
    return tradeApiInstance ? tradeApiInstance->ReqOrderInsert(instrument, direction, offsetFlag, hedgeFlag, volume,
                                                               orderKind, price, orderParam, orderRef)
                            : kResultNoObject;
}

int ReqCancelOrderAction(int orderId) {
    return tradeApiInstance ? tradeApiInstance->ReqCancelOrderAction(orderId) : kResultNoObject;
}

int ReqQryAvailableOpenVolume(const char* instrument, char direction) {
    return tradeApiInstance ? tradeApiInstance->ReqQryAvailableOpenVolume(instrument, direction) : kResultNoObject;
}

int ReqQrySubAccountFund() { return tradeApiInstance ? tradeApiInstance->ReqQrySubAccountFund() : kResultNoObject; }

int ReqQryTradeRate() { return tradeApiInstance ? tradeApiInstance->ReqQryTradeRate() : kResultNoObject; }

int ReqQryConfirmSettlementInfo() {
    return tradeApiInstance ? tradeApiInstance->ReqQryConfirmSettlementInfo() : kResultNoObject;
}

int ReqQrySettlementInfo(const char* tradingDay) {
    return tradeApiInstance ? tradeApiInstance->ReqQrySettlementInfo(tradingDay) : kResultNoObject;
}

int ReqConfirmSettlementInfo() {
    return tradeApiInstance ? tradeApiInstance->ReqConfirmSettlementInfo() : kResultNoObject;
}

int ClearPosition(int orderKind) { return tradeApiInstance ? tradeApiInstance->ClearPosition(orderKind) : kResultNoObject; }

int ClearAllPosition(int orderKind) {
    return tradeApiInstance ? tradeApiInstance->ClearAllPosition(orderKind) : kResultNoObject;
}

int CancelAllOrder() { return tradeApiInstance ? tradeApiInstance->CancelAllOrder() : kResultNoObject; }

int BankHandPosition(const char* instrument, char side, char hedgeFlag, int orderKind) {
    return tradeApiInstance ? tradeApiInstance->BankHandPosition(instrument, side, hedgeFlag, orderKind) : kResultNoObject;
}

int LockPosition(const char* instrument, char side, char hedgeFlag, int orderKind) {
    return tradeApiInstance ? tradeApiInstance->LockPosition(instrument, side, hedgeFlag, orderKind) : kResultNoObject;
}

// The member returns nothing, so kResultOk says only that an object was there to take the record.
// The valuation runs on this thread before the call returns.
int PushDepthMarketData(const ZQDepthMarketData* md) {
    if (!tradeApiInstance) return kResultNoObject;
    tradeApiInstance->PushDepthMarketData(md);
    return kResultOk;
}

}  // extern "C"
