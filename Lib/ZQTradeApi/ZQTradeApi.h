// CZQTradeApi, the process's single trading object.
//
// Where its members live, one source file per family:
//   ZQTradeApi.cpp      link and login: construction, the host's channels, Login,
//                       Logout, Close, the link-up, the routing of received
//                       frames (Dispatch) and the sending of requests
//   ZQTradeChain.cpp    the login answer and the initialisation chain
//   ZQTradePushes.cpp   pushes that keep the books, and the market-data valuation
//   ZQTradeOrders.cpp   order entry, cancels, the position operations and the
//                       insert and cancel answers
//   ZQTradeQueries.cpp  account queries, the statement, the password change and
//                       their answers
//   ZQTerminalInfo.cpp  the terminal-information report
// The books themselves (and the updates shared by the chain and the pushes) are
// CZQTradeBooks; the records handed to the host are built by ZQTradeRecordConvert.
//
// Threads: the IZQTradeApi operations run on host threads; the link-up, Dispatch
// and every handler run on the callback thread (CZQCallback), and so do the
// parked reversal and the re-close after a cancel answer, which place orders
// there. The valuation runs on the calling host thread for PushDepthMarketData
// and on the callback thread for the chain's position rows.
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
#include "ZQHostChannel.h"
#include "ZQTradeBooks.h"
#include "ZQTradeFrame.h"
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
// (maxVolume 0 or less), none for a volume of 0 or less. (ZQTradeOrders.cpp)
std::int64_t OrderPieceCount(std::int32_t volume, std::int32_t maxVolume);
// Whether that many orders stay within ZQMaxOrderPieces.
bool WithinPieceBound(std::int32_t volume, std::int32_t maxVolume);

// The new password of a change request the host made, until its answer comes;
// wiped when it goes. (ZQTradeQueries.cpp)
struct ZQPendingPassword {
    ~ZQPendingPassword();
    char newPassword[41] = {};
};

class CZQTradeApi : public IZQTradeApi, public IZQTradeEventHandler {
public:
    // ZQTradeApi.cpp
    CZQTradeApi();
    ~CZQTradeApi() override;
    void SetTradeSpi(IZQTradeSpi* spi) override;
    void SetMsgCallBack(const ZQMsgCallBackTable* table);
    int Login(const char* serverList, const char* account, const char* password) override;
    int Logout() override;
    void Close() override;
    // Frames a request with the stored account and queues it; any thread.
    int SendRequest(std::int32_t msgId, const void* payload, int payloadLength, std::int32_t requestId);
    std::int32_t NextRequestId() { return ++requestCounter; }
    // IZQTradeEventHandler (callback thread, bookLock held).
    std::recursive_mutex& BookLock() override { return bookLock; }
    std::uint32_t CurrentLink() override { return currentLink; }
    void OnConnected() override;
    void Dispatch(std::int32_t msgId, const ZQFrame& frame) override;

    // ZQTradeOrders.cpp
    int GetMaxInsertOrderVolume(const char* instrument, int unused) override;
    int ReqOrderInsert(const char* instrument, char direction, char offsetFlag, char hedgeFlag, int volume,
                       char orderKind, double price, int orderParam, int* orderRef) override;
    int ReqCancelOrderAction(int orderId) override;
    int ClearPosition(int orderKind) override;
    int ClearAllPosition(int orderKind) override;
    int CancelAllOrder() override;
    int BankHandPosition(const char* instrument, char side, char hedgeFlag, int orderKind) override;
    int LockPosition(const char* instrument, char side, char hedgeFlag, int orderKind) override;

    // ZQTradeQueries.cpp
    int ReqModifyPassword(const char* oldPassword, const char* newPassword) override;
    int ReqQryAvailableOpenVolume(const char* instrument, char direction) override;
    int ReqQrySubAccountFund() override;
    int ReqQryTradeRate() override;
    int ReqQryConfirmSettlementInfo() override;
    int ReqQrySettlementInfo(const char* tradingDay) override;
    int ReqConfirmSettlementInfo() override;

    // ZQTradePushes.cpp
    void PushDepthMarketData(const ZQDepthMarketData* md) override;

    // State for tests and the host example; hold BookLock() while using the
    // books, the login record or anything they return.
    bool Ready() const { return ready.load(); }
    bool LoginFailed() const { return loginFailed; }
    std::int32_t InitStep() const { return initStep; }
    std::int32_t RequestCounter() const { return requestCounter.load(); }
    std::size_t PendingEvents() { return tradeCallback->Pending(); }
    CZQTradeBooks& Books() { return books; }
    const ZQLoginRecord& LoginRecord() const { return loginRecord; }
    // The stored account, password and reserved bytes of the login request.
    const ZQLoginRequest& StoredLogin() const { return loginRequest; }

private:
    // ZQTradeApi.cpp
    std::string AccountText() const;  // the stored account, at most 16 bytes
    // "账号[%s] ..." lines to the host's progress callback.
    void ReportProgress(bool done, double percent, const char* format);
    double StepPercent() const { return initStep * 100 / 24.0; }

    // ZQTradeChain.cpp: the chain's queries, each sent by the handler of the
    // step before, and the handlers of their answers.
    void OnLoginAnswer(const ZQFrame& frame);
    void QueryExchanges();
    void OnExchangeAnswer(const ZQFrame& frame);
    void QueryInstruments();
    void OnInstrumentAnswer(const ZQFrame& frame);
    void QueryAccountInfo();
    void OnAccountInfoAnswer(const ZQFrame& frame);
    void QueryCashMovements();
    void OnCashMovementAnswer(const ZQFrame& frame);
    void QueryOrders();
    void OnOrderAnswer(const ZQFrame& frame);
    void QueryTrades();
    void OnTradeAnswer(const ZQFrame& frame);
    void QueryFund();
    // The chain's fund answer; any other goes to OnHostFundAnswer.
    void OnFundAnswer(const ZQFrame& frame);
    void StoreChainFund(const ZQFundRow& row);
    void QueryTradeRates();
    void OnTradeRateAnswer(const ZQFrame& frame);
    void QueryPositions();
    void OnPositionAnswer(const ZQFrame& frame);
    void StorePositionRow(const ZQPositionRow& row);
    void RecomputeChainFund();
    void QueryNotices();
    void OnNoticeAnswer(const ZQFrame& frame);
    void FinishChain();
    void SendAccountQuery(std::int32_t msgId);
    // A chain line, reported only while the chain runs with ready clear.
    void ReportChainProgress(const char* format);

    // ZQTradePushes.cpp: pushes that keep the books, and the valuation.
    void OnAccountInfoPush(const ZQFrame& frame);
    void OnAccountTextPush(const ZQFrame& frame);
    void OnCashMovementPush(const ZQFrame& frame);
    void OnNoticePush(const ZQFrame& frame);
    void OnOrderPush(const ZQFrame& frame);
    void UpdatePositionsOnOrder(const ZQOrderReturn& order);
    void OnTradePush(const ZQFrame& frame);
    double UpdatePositionOnTrade(const ZQTradeReturn& trade);
    void UpdateFundOnTrade(const ZQTradeReturn& trade, double delta);
    void OnFundCreditPush(const ZQFrame& frame);
    void OnInstrumentStatusPush(const ZQFrame& frame);
    // Stores the market record behind its instrument and revalues the
    // instrument's positions and the fund; notify reports them to the host.
    void UpdateProfitOnMarketData(const ZQDepthMarketData* md, bool notify);

    // ZQTradeOrders.cpp (bookLock held)
    // A volume as orders of at most the instrument's maximum, at price 0; 0 or
    // 112 (also, with nothing sent, for more than ZQMaxOrderPieces orders).
    int InsertOrderInPieces(const std::string& instrument, char direction, char offsetFlag, char hedgeFlag,
                            int volume, char orderKind);
    // The orders that close what a position can close: today's part first.
    int ClosePositionOrders(const ZQPositionInfo& position, char orderKind);
    // Runs a parked reversal whose cancelled close orders have all come back.
    void ReleaseReversal(const std::string& key);
    void OnOrderInsertAnswer(const ZQFrame& frame);
    void OnCancelOrderAnswer(const ZQFrame& frame);

    // ZQTradeQueries.cpp
    void OnModifyPasswordAnswer(const ZQFrame& frame);
    void OnSettlementPiece(const ZQFrame& frame);
    void OnHostFundAnswer(const ZQFrame& frame);  // a fund answer outside the chain

    // ZQTerminalInfo.cpp (callback thread, at each link-up)
    void SendTerminalInfo();

    std::recursive_mutex bookLock;
    std::mutex linkLock;
    std::unique_ptr<CZQSocketModel> socketModel;  // under linkLock
    CZQHostChannel host;  // before tradeCallback, which reports through it
    std::unique_ptr<CZQCallback> tradeCallback;

    // Under bookLock.
    std::string serverList;
    std::uint32_t linkCounter = 0;  // numbers the socket models, from 1
    std::uint32_t currentLink = 0;  // that of socketModel; 0 without one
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
