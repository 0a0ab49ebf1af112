// CZQTradeApi, the process's single trading object.
//
// Locks: bookLock (recursive) guards the books and the object's fields; the
// dispatcher holds it while a frame's handler runs and calls the host, and the
// host calls that touch fields or books take it, so a host callback may call back
// into the library. linkLock guards socketModel and every use of it; it is never
// held while calling the host, never taken by the transport's worker, and is
// always taken after bookLock. A socket model is deleted outside linkLock, after
// its pointer was taken away under it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "IZQTradeApi.h"
#include "ZQCallback.h"
#include "ZQTradeBooks.h"
#include "ZQTradeMsg.h"
#include "ZQTradeWireRecords.h"

class CZQSocketModel;

enum ZQInitStep : std::int32_t {
    InitCreated = 1,
    InitConnected = 2,
    InitLoginAnswered = 3,
    InitQueryExchanges = 4,
    InitExchangesReceived = 5,
    InitQueryInstruments = 6,
    InitInstrumentsReceived = 7,
    InitQueryAccountInfo = 8,
    InitAccountInfoReceived = 9,
    InitQueryCashMovements = 10,
    InitCashMovementsReceived = 11,
    InitQueryOrders = 12,
    InitOrdersReceived = 13,
    InitQueryTrades = 14,
    InitTradesReceived = 15,
    InitQueryFund = 16,
    InitFundReceived = 17,
    InitQueryTradeRates = 18,
    InitTradeRatesReceived = 19,
    InitQueryPositions = 20,
    InitPositionsReceived = 21,
    InitQueryNotices = 22,
    InitNoticesReceived = 23,
    InitReady = 24,
};

// The orders a volume is split into at the instrument's maximum: pieces of
// maxVolume and a smaller last one; one order when no maximum is known
// (maxVolume 0 or less), none for a volume of 0 or less.
std::int64_t OrderPieceCount(std::int32_t volume, std::int32_t maxVolume);
// Whether that many orders stay within ZQMaxOrderPieces.
bool WithinPieceBound(std::int32_t volume, std::int32_t maxVolume);

// The new password of a change request the host made, until its answer comes;
// wiped when it goes.
struct ZQPendingPassword {
    ~ZQPendingPassword();
    char newPassword[41] = {};
};

class CZQTradeApi : public IZQTradeApi {
public:
    CZQTradeApi();
    ~CZQTradeApi() override;

    // IZQTradeApi
    void SetTradeSpi(IZQTradeSpi* spi) override;
    int Login(const char* serverList, const char* account, const char* password) override;
    int Logout() override;
    void Close() override;
    int ReqModifyPassword(const char* oldPassword, const char* newPassword) override;
    int GetMaxInsertOrderVolume(const char* instrument, int unused) override;
    int ReqOrderInsert(const char* instrument, char direction, char offsetFlag, char hedgeFlag, int volume,
                       char orderKind, double price, int orderParam, int* orderRef) override;
    int ReqCancelOrderAction(int orderId) override;
    int ReqQryAvailableOpenVolume(const char* instrument, char direction) override;
    int ReqQrySubAccountFund() override;
    int ReqQryTradeRate() override;
    int ReqQryConfirmSettlementInfo() override;
    int ReqQrySettlementInfo(const char* tradingDay) override;
    int ReqConfirmSettlementInfo() override;
    int ClearPosition(int orderKind) override;
    int ClearAllPosition(int orderKind) override;
    int CancelAllOrder() override;
    int BankHandPosition(const char* instrument, char side, char hedgeFlag, int orderKind) override;
    int LockPosition(const char* instrument, char side, char hedgeFlag, int orderKind) override;
    void PushDepthMarketData(const ZQDepthMarketData* md) override;

    void SetMsgCallBack(const ZQMsgCallBackTable* table) { tradeCallback->msgCallBackTable = table; }

    std::recursive_mutex& BookLock() { return bookLock; }
    bool Ready() const { return ready.load(); }
    bool LoginFailed() const { return loginFailed; }
    std::int32_t InitStep() const { return initStep; }
    std::int32_t RequestCounter() const { return requestCounter.load(); }
    // The local books and the last accepted login answer; hold BookLock() while
    // using them or anything they return.
    CZQTradeBooks& Books() { return books; }
    const ZQLoginRecord& LoginRecord() const { return loginRecord; }
    // The stored account, password and reserved bytes of the login request.
    const ZQLoginRequest& StoredLogin() const { return loginRequest; }

    // Link (callback thread unless noted).
    void OnConnected();
    void SendTerminalInfo();
    // Frames a request with the stored account and queues it; any thread.
    int SendRequest(std::int32_t msgId, const void* payload, int payloadLength, std::int32_t requestId);
    std::int32_t NextRequestId() { return ++requestCounter; }
    // "账号[%s] ..." lines to the host's progress callback.
    void ReportProgress(bool done, double percent, const char* format);
    double StepPercent() const { return initStep * 100 / 24.0; }

    // Routes one received frame (callback thread, bookLock held).
    void Dispatch(std::int32_t msgId, const ZQFrame& frame);

    // Book operations shared with order entry and the queries (bookLock held).
    // The host record of an order row, which is kept under its orderId; always true.
    bool StoreOrder(const ZQOrderRecord* row, ZQOrderInfo* out);
    // The host record of a trade row (or of a trade return's first 163 bytes); always true.
    bool ConvertTrade(const ZQTradeRow* row, ZQTradeInfo* out);
    // Stores the market record behind its instrument and revalues the
    // instrument's positions and the fund; notify reports them to the host.
    void UpdateProfitOnMarketData(const ZQDepthMarketData* md, bool notify);

private:
    // The chain's queries, each sent by the handler of the step before.
    void QueryExchanges();
    void QueryInstruments();
    void QueryAccountInfo();
    void QueryCashMovements();
    void QueryOrders();
    void QueryTrades();
    void QueryFund();
    void QueryTradeRates();
    void QueryPositions();
    void QueryNotices();
    void FinishChain();
    void SendAccountQuery(std::int32_t msgId);
    // A chain line, reported only while the chain runs with ready clear.
    void ReportChainProgress(const char* format);
    void StoreChainFund(const ZQFundRow& row);
    void StorePositionRow(const ZQPositionRow& row);
    void RecomputeChainFund();
    // False when the movement's sequence repeats the last one applied.
    bool ApplyCashMovement(const ZQCashMovementRecord& movement);
    void UpdatePositionsOnOrder(const ZQOrderReturn& order);
    double UpdatePositionOnTrade(const ZQTradeReturn& trade);
    void UpdateFundOnTrade(const ZQTradeReturn& trade, double delta);
    void ReleaseReversal(const std::string& key);
    // Order entry (bookLock held): a volume as orders of at most the
    // instrument's maximum, at price 0; 0 or 112 (also, with nothing sent, for
    // more than ZQMaxOrderPieces orders).
    int InsertOrderInPieces(const std::string& instrument, char direction, char offsetFlag, char hedgeFlag,
                            int volume, char orderKind);
    // The orders that close what a position can close: today's part first.
    int ClosePositionOrders(const ZQPositionInfo& position, char orderKind);

    // Handlers of the initialisation chain.
    void OnLoginAnswer(const ZQFrame& frame);
    void OnExchangeAnswer(const ZQFrame& frame);
    void OnInstrumentAnswer(const ZQFrame& frame);
    void OnAccountInfoAnswer(const ZQFrame& frame);
    void OnCashMovementAnswer(const ZQFrame& frame);
    void OnOrderAnswer(const ZQFrame& frame);
    void OnTradeAnswer(const ZQFrame& frame);
    void OnFundAnswer(const ZQFrame& frame);
    void OnTradeRateAnswer(const ZQFrame& frame);
    void OnPositionAnswer(const ZQFrame& frame);
    void OnNoticeAnswer(const ZQFrame& frame);
    // Pushes that keep the books.
    void OnAccountInfoPush(const ZQFrame& frame);
    void OnAccountTextPush(const ZQFrame& frame);
    void OnCashMovementPush(const ZQFrame& frame);
    void OnNoticePush(const ZQFrame& frame);
    void OnOrderPush(const ZQFrame& frame);
    void OnTradePush(const ZQFrame& frame);
    void OnFundCreditPush(const ZQFrame& frame);
    void OnInstrumentStatusPush(const ZQFrame& frame);
    // Answers to the host's requests.
    void OnOrderInsertAnswer(const ZQFrame& frame);
    void OnCancelOrderAnswer(const ZQFrame& frame);
    void OnModifyPasswordAnswer(const ZQFrame& frame);
    void OnSettlementPiece(const ZQFrame& frame);
    void OnHostFundAnswer(const ZQFrame& frame);  // a fund answer outside the chain

    std::string AccountText() const;  // the stored account, at most 16 bytes

    std::recursive_mutex bookLock;
    std::mutex linkLock;
    std::unique_ptr<CZQSocketModel> socketModel;  // under linkLock
    std::unique_ptr<CZQCallback> tradeCallback;

    // Under bookLock.
    std::string serverList;
    std::atomic<std::int32_t> requestCounter{0};
    std::atomic<bool> ready{false};
    std::int32_t initStep = InitCreated;
    std::int32_t fundQueryRequestId = 0;  // 0: no chain fund query yet (ids start at 1)
    std::int32_t orderRefCounter = 0;
    bool loginFailed = false;
    ZQLoginRequest loginRequest;  // account, password and reserved bytes, sent as they stand
    std::map<std::int32_t, ZQPendingPassword> pendingPasswords;  // by request id of the change
    ZQLoginRecord loginRecord;
    CZQTradeBooks books;
};
