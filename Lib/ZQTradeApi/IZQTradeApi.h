// Public header of the trading library: the records the host sees, the callback
// table and object, the trading interface and the exported functions.
//
// Records are packed and little-endian; their offsets are part of the binary
// interface and checked below. Text fields are fixed-width GBK bytes, zero-padded;
// a text as long as its field has no terminating zero, so read at most the
// field's width. Fields named carriedNN (NN = offset) are copied from the server
// as they came and never interpreted. Records handed to a callback are valid only
// during that call.
//
// Threads: callbacks run on the library's callback thread, one at a time and in
// arrival order, except OnProgress for Login's own line, OnRspQryTradeRate, and
// the OnPosition/OnFund calls that PushDepthMarketData causes, which run on the
// calling thread. A callback may call back into the library; it must not wait
// for another thread that calls the library. Pointers handed to a callback are
// valid only during the call.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "ZQTradeApiExport.h"

// Code letters of the one-byte code fields.
constexpr char ZQDirectionBuy = '0';
constexpr char ZQDirectionSell = '1';
constexpr char ZQOffsetOpen = '0';
constexpr char ZQOffsetClose = '1';
constexpr char ZQOffsetCloseToday = '3';
// A buy opens and a sell closes a long position; a sell opens and a buy closes a short one.
constexpr char ZQPosDirectionLong = '2';
constexpr char ZQPosDirectionShort = '3';
// Any other status means the order is still working and may be cancelled.
constexpr char ZQOrderStatusAllTraded = '0';
constexpr char ZQOrderStatusCancelled = '5';
// Written by the library into the order record built from an insert answer.
constexpr char ZQOrderStatusInsertAnswered = 'X';

// The most orders one order or position operation is split into (each no larger
// than the instrument's maximum order volume); one that would need more is refused
// with 112 before any of them is sent. 10,000 pieces of the smallest real limits
// still cover any position an exchange allows, in about 40 MB of frame buffers.
constexpr int ZQMaxOrderPieces = 10000;

#define ZQ_FIELD_AT(T, field, offset) \
    static_assert(offsetof(T, field) == (offset), #T "::" #field " moved")

// Error information of an answer. Naturally aligned (not packed): 88 bytes.
struct ZQRspInfo {
    int32_t errorId;   // 0 for success
    char errorMsg[81]; // catalogue text, empty when errorId is 0 or has no text
    char reserved85[3];
};
static_assert(sizeof(ZQRspInfo) == 88, "ZQRspInfo size");
ZQ_FIELD_AT(ZQRspInfo, errorMsg, 4);

#pragma pack(push, 1)

// Login answer; the server's answer has the same layout.
struct ZQLoginRecord {
    char tradingDay[9];
    char carried9[9];
    char carried18[11];
    char carried29[16];
    char accountText[32];  // copied into every host record below that has one
    char carried77;
    int32_t carried78;
    int32_t carried82;
};
static_assert(sizeof(ZQLoginRecord) == 86, "ZQLoginRecord size");
ZQ_FIELD_AT(ZQLoginRecord, carried9, 9);
ZQ_FIELD_AT(ZQLoginRecord, carried18, 18);
ZQ_FIELD_AT(ZQLoginRecord, carried29, 29);
ZQ_FIELD_AT(ZQLoginRecord, accountText, 45);
ZQ_FIELD_AT(ZQLoginRecord, carried77, 77);
ZQ_FIELD_AT(ZQLoginRecord, carried78, 78);
ZQ_FIELD_AT(ZQLoginRecord, carried82, 82);

struct ZQAccountInfo {
    char carried0[13];
    double carried13;
    int32_t carried21;
    int32_t carried25;
};
static_assert(sizeof(ZQAccountInfo) == 29, "ZQAccountInfo size");
ZQ_FIELD_AT(ZQAccountInfo, carried13, 13);
ZQ_FIELD_AT(ZQAccountInfo, carried21, 21);
ZQ_FIELD_AT(ZQAccountInfo, carried25, 25);

// An order, from the server's order rows and returns or from an insert answer.
// price lies at an offset that is not a multiple of 8.
struct ZQOrderInfo {
    int32_t orderId;  // 0 in the record built from an insert answer
    char account[13];
    char accountText[32];
    char exchangeName[32];
    char instrument[31];
    char loginAccount[16];
    char orderKind;
    char direction;
    char offsetFlag;
    char hedgeFlag;
    double price;
    int32_t volume;
    char carried144;
    char status;
    char orderText[81];
    char reserved227[16];  // always zero
    double carried243;
    double carried251;
    int32_t carried259;
    char carried263;
    int32_t tradedVolume;
    int32_t carried268;
    char insertDate[9];
    char insertTime[9];
    int32_t carried290;
    int32_t carried294;
    int32_t orderRefNumber;  // the order reference read as a decimal number
};
static_assert(sizeof(ZQOrderInfo) == 302, "ZQOrderInfo size");
ZQ_FIELD_AT(ZQOrderInfo, account, 4);
ZQ_FIELD_AT(ZQOrderInfo, accountText, 17);
ZQ_FIELD_AT(ZQOrderInfo, exchangeName, 49);
ZQ_FIELD_AT(ZQOrderInfo, instrument, 81);
ZQ_FIELD_AT(ZQOrderInfo, loginAccount, 112);
ZQ_FIELD_AT(ZQOrderInfo, orderKind, 128);
ZQ_FIELD_AT(ZQOrderInfo, direction, 129);
ZQ_FIELD_AT(ZQOrderInfo, offsetFlag, 130);
ZQ_FIELD_AT(ZQOrderInfo, hedgeFlag, 131);
ZQ_FIELD_AT(ZQOrderInfo, price, 132);
ZQ_FIELD_AT(ZQOrderInfo, volume, 140);
ZQ_FIELD_AT(ZQOrderInfo, carried144, 144);
ZQ_FIELD_AT(ZQOrderInfo, status, 145);
ZQ_FIELD_AT(ZQOrderInfo, orderText, 146);
ZQ_FIELD_AT(ZQOrderInfo, reserved227, 227);
ZQ_FIELD_AT(ZQOrderInfo, carried243, 243);
ZQ_FIELD_AT(ZQOrderInfo, carried251, 251);
ZQ_FIELD_AT(ZQOrderInfo, carried259, 259);
ZQ_FIELD_AT(ZQOrderInfo, carried263, 263);
ZQ_FIELD_AT(ZQOrderInfo, tradedVolume, 264);
ZQ_FIELD_AT(ZQOrderInfo, carried268, 268);
ZQ_FIELD_AT(ZQOrderInfo, insertDate, 272);
ZQ_FIELD_AT(ZQOrderInfo, insertTime, 281);
ZQ_FIELD_AT(ZQOrderInfo, carried290, 290);
ZQ_FIELD_AT(ZQOrderInfo, carried294, 294);
ZQ_FIELD_AT(ZQOrderInfo, orderRefNumber, 298);

// A trade. price lies at an offset that is not a multiple of 8.
struct ZQTradeInfo {
    int32_t tradeId;
    char account[13];
    char accountText[32];
    char exchangeName[32];
    char instrument[31];
    char loginAccount[16];
    char carried128[21];
    char direction;
    char offsetFlag;
    char hedgeFlag;
    double price;
    int32_t volume;
    char tradeDate[9];
    char tradeTime[9];
    char carried182;
    double carried183;
    int32_t carried191;
    char reserved195[4];  // always zero
};
static_assert(sizeof(ZQTradeInfo) == 199, "ZQTradeInfo size");
ZQ_FIELD_AT(ZQTradeInfo, account, 4);
ZQ_FIELD_AT(ZQTradeInfo, accountText, 17);
ZQ_FIELD_AT(ZQTradeInfo, exchangeName, 49);
ZQ_FIELD_AT(ZQTradeInfo, instrument, 81);
ZQ_FIELD_AT(ZQTradeInfo, loginAccount, 112);
ZQ_FIELD_AT(ZQTradeInfo, carried128, 128);
ZQ_FIELD_AT(ZQTradeInfo, direction, 149);
ZQ_FIELD_AT(ZQTradeInfo, offsetFlag, 150);
ZQ_FIELD_AT(ZQTradeInfo, hedgeFlag, 151);
ZQ_FIELD_AT(ZQTradeInfo, price, 152);
ZQ_FIELD_AT(ZQTradeInfo, volume, 160);
ZQ_FIELD_AT(ZQTradeInfo, tradeDate, 164);
ZQ_FIELD_AT(ZQTradeInfo, tradeTime, 173);
ZQ_FIELD_AT(ZQTradeInfo, carried182, 182);
ZQ_FIELD_AT(ZQTradeInfo, carried183, 183);
ZQ_FIELD_AT(ZQTradeInfo, carried191, 191);
ZQ_FIELD_AT(ZQTradeInfo, reserved195, 195);

// A position. Profits are (price - reference price) x volume x volume multiple x
// currency rate, with the sign reversed for a short position, where volume is
// yesterdayVolume + todayVolume.
struct ZQPositionInfo {
    char account[13];
    char accountText[32];
    char exchangeName[32];
    char instrumentName[31];
    char instrument[31];
    char posDirection;  // ZQPosDirectionLong or ZQPosDirectionShort
    char hedgeFlag;
    int32_t yesterdayVolume;
    int32_t todayVolume;
    double carried149;
    double positionProfit;  // against positionPrice
    double openProfit;      // against openPrice
    int32_t closableVolume; // closableToday + closableYesterday
    double lastPrice;       // price of the last valuation
    double openPrice;
    double positionPrice;
    int32_t closableToday;     // closed with ZQOffsetCloseToday
    int32_t closableYesterday; // closed with ZQOffsetClose
};
static_assert(sizeof(ZQPositionInfo) == 209, "ZQPositionInfo size");
ZQ_FIELD_AT(ZQPositionInfo, accountText, 13);
ZQ_FIELD_AT(ZQPositionInfo, exchangeName, 45);
ZQ_FIELD_AT(ZQPositionInfo, instrumentName, 77);
ZQ_FIELD_AT(ZQPositionInfo, instrument, 108);
ZQ_FIELD_AT(ZQPositionInfo, posDirection, 139);
ZQ_FIELD_AT(ZQPositionInfo, hedgeFlag, 140);
ZQ_FIELD_AT(ZQPositionInfo, yesterdayVolume, 141);
ZQ_FIELD_AT(ZQPositionInfo, todayVolume, 145);
ZQ_FIELD_AT(ZQPositionInfo, carried149, 149);
ZQ_FIELD_AT(ZQPositionInfo, positionProfit, 157);
ZQ_FIELD_AT(ZQPositionInfo, openProfit, 165);
ZQ_FIELD_AT(ZQPositionInfo, closableVolume, 173);
ZQ_FIELD_AT(ZQPositionInfo, lastPrice, 177);
ZQ_FIELD_AT(ZQPositionInfo, openPrice, 185);
ZQ_FIELD_AT(ZQPositionInfo, positionPrice, 193);
ZQ_FIELD_AT(ZQPositionInfo, closableToday, 201);
ZQ_FIELD_AT(ZQPositionInfo, closableYesterday, 205);

// The account's fund; amounts in the account's currency. Identities:
// equity = staticEquity + closeProfit + positionProfit - commission;
// available = equity - margin - frozenMargin - frozenCommission - margin extra + credit.
struct ZQFundInfo {
    char account[13];
    char accountText[32];
    double cashIn;
    double cashOut;
    double frozenMargin;
    double frozenCommission;
    double margin;
    double commission;
    double closeProfit;
    double positionProfit;
    double available;
    double withdrawable;
    double staticEquity;
    double equity;
    double riskRatio;  // (margin + margin extra) x 100 / equity; 0 for an equity near 0
    char reserved149;  // always zero
    char currency[4];
    double previousBalance;
    double previousCredit;
    double credit;
};
static_assert(sizeof(ZQFundInfo) == 178, "ZQFundInfo size");
ZQ_FIELD_AT(ZQFundInfo, accountText, 13);
ZQ_FIELD_AT(ZQFundInfo, cashIn, 45);
ZQ_FIELD_AT(ZQFundInfo, cashOut, 53);
ZQ_FIELD_AT(ZQFundInfo, frozenMargin, 61);
ZQ_FIELD_AT(ZQFundInfo, frozenCommission, 69);
ZQ_FIELD_AT(ZQFundInfo, margin, 77);
ZQ_FIELD_AT(ZQFundInfo, commission, 85);
ZQ_FIELD_AT(ZQFundInfo, closeProfit, 93);
ZQ_FIELD_AT(ZQFundInfo, positionProfit, 101);
ZQ_FIELD_AT(ZQFundInfo, available, 109);
ZQ_FIELD_AT(ZQFundInfo, withdrawable, 117);
ZQ_FIELD_AT(ZQFundInfo, staticEquity, 125);
ZQ_FIELD_AT(ZQFundInfo, equity, 133);
ZQ_FIELD_AT(ZQFundInfo, riskRatio, 141);
ZQ_FIELD_AT(ZQFundInfo, reserved149, 149);
ZQ_FIELD_AT(ZQFundInfo, currency, 150);
ZQ_FIELD_AT(ZQFundInfo, previousBalance, 154);
ZQ_FIELD_AT(ZQFundInfo, previousCredit, 162);
ZQ_FIELD_AT(ZQFundInfo, credit, 170);

// One currency rate: amounts in instrumentCurrency times rate give the fund's currency.
struct ZQTradeRateInfo {
    char instrumentCurrency[4];
    char fundCurrency[4];
    double rate;
};
static_assert(sizeof(ZQTradeRateInfo) == 16, "ZQTradeRateInfo size");
ZQ_FIELD_AT(ZQTradeRateInfo, fundCurrency, 4);
ZQ_FIELD_AT(ZQTradeRateInfo, rate, 8);

struct ZQNoticeInfo {
    char reserved0;  // always zero
    char text[501];
};
static_assert(sizeof(ZQNoticeInfo) == 502, "ZQNoticeInfo size");
ZQ_FIELD_AT(ZQNoticeInfo, text, 1);

// A settlement statement. text holds a native pointer (4 bytes on 32-bit
// Windows, 8 on 64-bit Linux), so textLength follows it at 29 + pointer size.
// text is not zero-terminated: use textLength.
struct ZQSettlementInfo {
    char tradingDay[9];
    char account[16];
    int32_t carried25;
    const char* text;
    int32_t textLength;
};
static_assert(sizeof(ZQSettlementInfo) == 33 + sizeof(void*), "ZQSettlementInfo size");
ZQ_FIELD_AT(ZQSettlementInfo, account, 9);
ZQ_FIELD_AT(ZQSettlementInfo, carried25, 25);
ZQ_FIELD_AT(ZQSettlementInfo, text, 29);
ZQ_FIELD_AT(ZQSettlementInfo, textLength, 29 + sizeof(void*));

// Instrument status push, handed over as the server sent it.
struct ZQInstrumentStatusRecord {
    char carried0[49];
    char instrument[51];  // zero-terminated within the record; the book key
};
static_assert(sizeof(ZQInstrumentStatusRecord) == 100, "ZQInstrumentStatusRecord size");
ZQ_FIELD_AT(ZQInstrumentStatusRecord, instrument, 49);

// Market data that the host passes in. The valuation uses lastPrice, else
// fallbackPrice1, else fallbackPrice2 (each taken when the one before is below 1e-14).
struct ZQDepthMarketData {
    char carried0[32];
    char instrumentId[32];
    char carried64[8];
    double lastPrice;
    char carried80[8];
    double fallbackPrice1;
    char carried96[16];
    double fallbackPrice2;
    char carried120[72];
};
static_assert(sizeof(ZQDepthMarketData) == 192, "ZQDepthMarketData size");
ZQ_FIELD_AT(ZQDepthMarketData, instrumentId, 32);
ZQ_FIELD_AT(ZQDepthMarketData, carried64, 64);
ZQ_FIELD_AT(ZQDepthMarketData, lastPrice, 72);
ZQ_FIELD_AT(ZQDepthMarketData, carried80, 80);
ZQ_FIELD_AT(ZQDepthMarketData, fallbackPrice1, 88);
ZQ_FIELD_AT(ZQDepthMarketData, carried96, 96);
ZQ_FIELD_AT(ZQDepthMarketData, fallbackPrice2, 112);
ZQ_FIELD_AT(ZQDepthMarketData, carried120, 120);

// Password change: request, the server's answer and the host's record alike.
struct ZQModifyPasswordRequest {
    char account[16];
    char oldPassword[41];
    char newPassword[41];
};
static_assert(sizeof(ZQModifyPasswordRequest) == 98, "ZQModifyPasswordRequest size");
ZQ_FIELD_AT(ZQModifyPasswordRequest, oldPassword, 16);
ZQ_FIELD_AT(ZQModifyPasswordRequest, newPassword, 57);

// Cancel request; the server's answer echoes it and reaches the host as received.
struct ZQCancelOrderRequest {
    char account[16];
    int32_t orderId;
};
static_assert(sizeof(ZQCancelOrderRequest) == 20, "ZQCancelOrderRequest size");
ZQ_FIELD_AT(ZQCancelOrderRequest, orderId, 16);

// Account text push, handed over as the server sent it.
struct ZQAccountTextPush {
    char carried0[27];
    char accountText[32];
};
static_assert(sizeof(ZQAccountTextPush) == 59, "ZQAccountTextPush size");
ZQ_FIELD_AT(ZQAccountTextPush, accountText, 27);

#pragma pack(pop)

#undef ZQ_FIELD_AT

// The host's callback object. It has no virtual destructor: the library never
// deletes it.
class IZQTradeSpi {
public:
    virtual void OnServerConnected() {}
    virtual void OnServerDisconnected() {}
    virtual void OnRspLogin(const ZQLoginRecord* /*rec*/, const ZQRspInfo* /*rsp*/, bool /*isLast*/) {}
    virtual void OnRspLogout(const ZQRspInfo* /*rsp*/, bool /*isLast*/) {}
    virtual void OnRspQryConfirmSettlementInfo(const void* /*payload*/, const ZQRspInfo* /*rsp*/, bool /*isLast*/) {}
    virtual void OnRspQrySettlementInfo(const ZQSettlementInfo* /*info*/, const ZQRspInfo* /*rsp*/, bool /*isLast*/) {}
    virtual void OnRspConfirmSettlementInfo(const void* /*payload*/, const ZQRspInfo* /*rsp*/, bool /*isLast*/) {}
    virtual void OnRspModifyPassword(const ZQModifyPasswordRequest* /*rec*/, const ZQRspInfo* /*rsp*/, bool /*isLast*/) {}
    virtual void OnProgress(bool /*done*/, double /*percent*/, const char* /*text*/) {}
    virtual void OnOrder(const ZQOrderInfo* /*order*/) {}
    virtual void OnTrade(const ZQTradeInfo* /*trade*/) {}
    virtual void OnPosition(const ZQPositionInfo* /*position*/) {}
    virtual void OnFund(const ZQFundInfo* /*fund*/) {}
    virtual void OnNotice(const ZQNoticeInfo* /*notice*/) {}
    virtual void OnAccountInfo(const ZQAccountInfo* /*info*/) {}
    virtual void OnAccountText(const ZQAccountTextPush* /*payload*/) {}
    virtual void OnRspQrySubAccountFund(const ZQFundInfo* /*fund*/) {}
    virtual void OnRspOrderInsert(const ZQOrderInfo* /*order*/, ZQRspInfo* /*rsp*/, bool /*isLast*/) {}
    virtual void OnRspCancelOrderAction(const ZQCancelOrderRequest* /*payload*/, const ZQRspInfo* /*rsp*/, bool /*isLast*/) {}
    virtual void OnRspQryTradeRate(const ZQTradeRateInfo* /*rate*/, const ZQRspInfo* /*rsp*/, bool /*isLast*/) {}
    virtual void OnInstrumentStatus(const ZQInstrumentStatusRecord* /*rec*/) {}
    virtual void OnRspQryAvailableOpenVolume(const void* /*payload*/, const ZQRspInfo* /*rsp*/, bool /*isLast*/) {}

protected:
    ~IZQTradeSpi() = default;
};

// The host's callback table: the same events as IZQTradeSpi, with entries 9 to 14
// in their own order. While registered, every entry must be set; the library
// keeps only the pointer.
struct ZQMsgCallBackTable {
    void (*OnServerConnected)();                                                               // 0
    void (*OnServerDisconnected)();                                                            // 1
    void (*OnRspLogin)(const ZQLoginRecord* rec, const ZQRspInfo* rsp, bool isLast);           // 2
    void (*OnRspLogout)(const ZQRspInfo* rsp, bool isLast);                                    // 3
    void (*OnRspQryConfirmSettlementInfo)(const void* payload, const ZQRspInfo* rsp, bool isLast);  // 4
    void (*OnRspQrySettlementInfo)(const ZQSettlementInfo* info, const ZQRspInfo* rsp, bool isLast);  // 5
    void (*OnRspConfirmSettlementInfo)(const void* payload, const ZQRspInfo* rsp, bool isLast);  // 6
    void (*OnRspModifyPassword)(const ZQModifyPasswordRequest* rec, const ZQRspInfo* rsp, bool isLast);  // 7
    void (*OnProgress)(bool done, double percent, const char* text);                           // 8
    void (*OnAccountInfo)(const ZQAccountInfo* info);                                          // 9
    void (*OnOrder)(const ZQOrderInfo* order);                                                 // 10
    void (*OnTrade)(const ZQTradeInfo* trade);                                                 // 11
    void (*OnPosition)(const ZQPositionInfo* position);                                        // 12
    void (*OnFund)(const ZQFundInfo* fund);                                                    // 13
    void (*OnNotice)(const ZQNoticeInfo* notice);                                              // 14
    void (*OnAccountText)(const ZQAccountTextPush* payload);                                   // 15
    void (*OnRspQrySubAccountFund)(const ZQFundInfo* fund);                                    // 16
    void (*OnRspOrderInsert)(const ZQOrderInfo* order, ZQRspInfo* rsp, bool isLast);           // 17
    void (*OnRspCancelOrderAction)(const ZQCancelOrderRequest* payload, const ZQRspInfo* rsp, bool isLast);  // 18
    void (*OnRspQryTradeRate)(const ZQTradeRateInfo* rate, const ZQRspInfo* rsp, bool isLast);  // 19
    void (*OnInstrumentStatus)(const ZQInstrumentStatusRecord* rec);                           // 20
    void (*OnRspQryAvailableOpenVolume)(const void* payload, const ZQRspInfo* rsp, bool isLast);  // 21
};

// Result codes: 0 sent (or queued while the link is down) or done; -1 (exports)
// no trading object; 2 missing argument or no link (no Login yet, or after
// Close); 112 refused, failed or nothing to do; 114 not ready: the
// initialisation chain has not completed since the last link-up.
class ZQTRADEAPI_API IZQTradeApi {
public:
    IZQTradeApi();
    IZQTradeApi(const IZQTradeApi&);
    IZQTradeApi& operator=(const IZQTradeApi&);
    virtual ~IZQTradeApi();

    virtual void SetTradeSpi(IZQTradeSpi* spi) = 0;
    virtual int Login(const char* serverList, const char* account, const char* password) = 0;
    virtual int Logout() = 0;
    virtual void Close() = 0;
    virtual int ReqModifyPassword(const char* oldPassword, const char* newPassword) = 0;
    virtual int GetMaxInsertOrderVolume(const char* instrument, int unused) = 0;
    virtual int ReqOrderInsert(const char* instrument, char direction, char offsetFlag, char hedgeFlag, int volume,
                               char orderKind, double price, int orderParam, int* orderRef) = 0;
    virtual int ReqCancelOrderAction(int orderId) = 0;
    virtual int ReqQryAvailableOpenVolume(const char* instrument, char direction) = 0;
    virtual int ReqQrySubAccountFund() = 0;
    virtual int ReqQryTradeRate() = 0;
    virtual int ReqQryConfirmSettlementInfo() = 0;
    virtual int ReqQrySettlementInfo(const char* tradingDay) = 0;
    virtual int ReqConfirmSettlementInfo() = 0;
    virtual int ClearPosition(int orderKind) = 0;
    virtual int ClearAllPosition(int orderKind) = 0;
    virtual int CancelAllOrder() = 0;
    virtual int BankHandPosition(const char* instrument, char side, char hedgeFlag, int orderKind) = 0;
    virtual int LockPosition(const char* instrument, char side, char hedgeFlag, int orderKind) = 0;
    virtual void PushDepthMarketData(const ZQDepthMarketData* md) = 0;

    // The process's single trading object; it lives until the process ends.
    static IZQTradeApi* createTradeApi();
};

extern "C" {
ZQTRADEAPI_API void SetMsgCallBack(const ZQMsgCallBackTable* table);
ZQTRADEAPI_API int Login(const char* serverList, const char* account, const char* password);
ZQTRADEAPI_API int Logout();
ZQTRADEAPI_API void Close();
ZQTRADEAPI_API int ReqModifyPassword(const char* oldPassword, const char* newPassword);
ZQTRADEAPI_API int GetMaxInsertOrderVolume(const char* instrument, int unused);
ZQTRADEAPI_API int ReqOrderInsert(const char* instrument, char direction, char offsetFlag, char hedgeFlag, int volume,
                                  char orderKind, double price, int orderParam, int* orderRef);
ZQTRADEAPI_API int ReqCancelOrderAction(int orderId);
ZQTRADEAPI_API int ReqQryAvailableOpenVolume(const char* instrument, char direction);
ZQTRADEAPI_API int ReqQrySubAccountFund();
ZQTRADEAPI_API int ReqQryTradeRate();
ZQTRADEAPI_API int ReqQryConfirmSettlementInfo();
ZQTRADEAPI_API int ReqQrySettlementInfo(const char* tradingDay);
ZQTRADEAPI_API int ReqConfirmSettlementInfo();
ZQTRADEAPI_API int ClearPosition(int orderKind);
ZQTRADEAPI_API int ClearAllPosition(int orderKind);
ZQTRADEAPI_API int CancelAllOrder();
ZQTRADEAPI_API int BankHandPosition(const char* instrument, char side, char hedgeFlag, int orderKind);
ZQTRADEAPI_API int LockPosition(const char* instrument, char side, char hedgeFlag, int orderKind);
ZQTRADEAPI_API int PushDepthMarketData(const ZQDepthMarketData* md);
}
