// Records of the trade link that the host never sees: the frame header, the
// request payloads and the rows the server sends. Packed, little-endian, never a
// pointer. Fields named carriedNN (NN = offset) are copied on without being
// interpreted; notReadNN bytes of a received row may hold anything and are ignored.
// A received payload may be shorter than its record: the handlers then take it
// as no row at all (ZQFrame::Row), never reading past it. Members of packed records
// are unaligned: read them by value, never bind a reference or pointer to a
// number member (std::min, std::max and EXPECT_EQ take references).
#pragma once

#include "IZQTradeApi.h"

#define ZQ_FIELD_AT(T, field, offset) \
    static_assert(offsetof(T, field) == (offset), #T "::" #field " moved")

#pragma pack(push, 1)

// Header of every frame; the payload follows at offset 43.
struct ZQTradeMsgHeader {
    int32_t totalLength;  // the whole frame, header included
    int32_t msgId;
    int32_t requestId;    // answers carry the id of the request they answer
    char lastFlag;        // '1' on the last frame of an answer series
    char account[16];
    int32_t errorId;      // the server's result code, 0 for success
    char errorParam[10];  // text for the "%s" of the error text
};
static_assert(sizeof(ZQTradeMsgHeader) == 43, "ZQTradeMsgHeader size");
ZQ_FIELD_AT(ZQTradeMsgHeader, msgId, 4);
ZQ_FIELD_AT(ZQTradeMsgHeader, requestId, 8);
ZQ_FIELD_AT(ZQTradeMsgHeader, lastFlag, 12);
ZQ_FIELD_AT(ZQTradeMsgHeader, account, 13);
ZQ_FIELD_AT(ZQTradeMsgHeader, errorId, 29);
ZQ_FIELD_AT(ZQTradeMsgHeader, errorParam, 33);

// ---- Requests ----

struct ZQLoginRequest {
    char account[16];
    char password[41];
    char reserved57[37];  // always zero
};
static_assert(sizeof(ZQLoginRequest) == 94, "ZQLoginRequest size");
ZQ_FIELD_AT(ZQLoginRequest, password, 16);
ZQ_FIELD_AT(ZQLoginRequest, reserved57, 57);

// Payload of the logout and of the account-scoped queries.
struct ZQAccountRequest {
    char account[16];
};
static_assert(sizeof(ZQAccountRequest) == 16, "ZQAccountRequest size");

struct ZQTerminalInfo {
    int32_t infoLength;    // the length the collection library reported
    char systemInfo[273];  // the collected bytes as they are (not text)
    char localTime[9];     // "hh:mm:ss" and a zero byte
    char appId[33];
};
static_assert(sizeof(ZQTerminalInfo) == 319, "ZQTerminalInfo size");
ZQ_FIELD_AT(ZQTerminalInfo, systemInfo, 4);
ZQ_FIELD_AT(ZQTerminalInfo, localTime, 277);
ZQ_FIELD_AT(ZQTerminalInfo, appId, 286);

// The exchange and instrument queries send all-zero filters.
struct ZQExchangeFilter {
    char reserved0[9];
};
static_assert(sizeof(ZQExchangeFilter) == 9, "ZQExchangeFilter size");

struct ZQInstrumentFilter {
    char reserved0[71];
};
static_assert(sizeof(ZQInstrumentFilter) == 71, "ZQInstrumentFilter size");

struct ZQTradeRateRequest {
    char reserved0[20];
    char currency[4];  // the account's currency
};
static_assert(sizeof(ZQTradeRateRequest) == 24, "ZQTradeRateRequest size");
ZQ_FIELD_AT(ZQTradeRateRequest, currency, 20);

struct ZQSettlementInfoRequest {
    char account[16];
    char tradingDay[9];
};
static_assert(sizeof(ZQSettlementInfoRequest) == 25, "ZQSettlementInfoRequest size");
ZQ_FIELD_AT(ZQSettlementInfoRequest, tradingDay, 16);

struct ZQAvailableVolumeRequest {
    char account[16];
    char instrument[32];
    char direction;
};
static_assert(sizeof(ZQAvailableVolumeRequest) == 49, "ZQAvailableVolumeRequest size");
ZQ_FIELD_AT(ZQAvailableVolumeRequest, instrument, 16);
ZQ_FIELD_AT(ZQAvailableVolumeRequest, direction, 48);

struct ZQOrderInsertRequest {
    char account[16];
    char instrument[32];
    char direction;
    char offsetFlag;
    char hedgeFlag;
    char orderKind;
    double price;
    int32_t orderParam;
    int32_t volume;
    char orderRef[13];  // twelve digits and a zero
};
static_assert(sizeof(ZQOrderInsertRequest) == 81, "ZQOrderInsertRequest size");
ZQ_FIELD_AT(ZQOrderInsertRequest, instrument, 16);
ZQ_FIELD_AT(ZQOrderInsertRequest, direction, 48);
ZQ_FIELD_AT(ZQOrderInsertRequest, offsetFlag, 49);
ZQ_FIELD_AT(ZQOrderInsertRequest, hedgeFlag, 50);
ZQ_FIELD_AT(ZQOrderInsertRequest, orderKind, 51);
ZQ_FIELD_AT(ZQOrderInsertRequest, price, 52);
ZQ_FIELD_AT(ZQOrderInsertRequest, orderParam, 60);
ZQ_FIELD_AT(ZQOrderInsertRequest, volume, 64);
ZQ_FIELD_AT(ZQOrderInsertRequest, orderRef, 68);

// ---- Received rows ----

struct ZQAccountInfoRow {
    char carried0[13];
    char notRead13[3];
    double carried16;
    int32_t carried24;
    int32_t carried28;
};
static_assert(sizeof(ZQAccountInfoRow) == 32, "ZQAccountInfoRow size");
ZQ_FIELD_AT(ZQAccountInfoRow, carried16, 16);
ZQ_FIELD_AT(ZQAccountInfoRow, carried24, 24);
ZQ_FIELD_AT(ZQAccountInfoRow, carried28, 28);

// Kept whole in the exchange book.
struct ZQExchangeRecord {
    char exchangeId[9];  // the book key, the code that instruments carry
    char name[32];
    char carried41[29];
};
static_assert(sizeof(ZQExchangeRecord) == 70, "ZQExchangeRecord size");
ZQ_FIELD_AT(ZQExchangeRecord, name, 9);
ZQ_FIELD_AT(ZQExchangeRecord, carried41, 41);

struct ZQInstrumentRow {
    char instrumentId[31];
    char exchangeId[9];
    char carried40[21];
    char instrumentName[31];
    char notRead92;
    int32_t volumeMultiple;
    double carried97;
    int32_t carried105;
    int32_t maxOrderVolume;
    char currency[4];
    int32_t carried117;
    char carried121[9];
    char carried130[9];
    char carried139[9];
    char carried148[9];
};
static_assert(sizeof(ZQInstrumentRow) == 157, "ZQInstrumentRow size");
ZQ_FIELD_AT(ZQInstrumentRow, exchangeId, 31);
ZQ_FIELD_AT(ZQInstrumentRow, carried40, 40);
ZQ_FIELD_AT(ZQInstrumentRow, instrumentName, 61);
ZQ_FIELD_AT(ZQInstrumentRow, notRead92, 92);
ZQ_FIELD_AT(ZQInstrumentRow, volumeMultiple, 93);
ZQ_FIELD_AT(ZQInstrumentRow, carried97, 97);
ZQ_FIELD_AT(ZQInstrumentRow, carried105, 105);
ZQ_FIELD_AT(ZQInstrumentRow, maxOrderVolume, 109);
ZQ_FIELD_AT(ZQInstrumentRow, currency, 113);
ZQ_FIELD_AT(ZQInstrumentRow, carried117, 117);
ZQ_FIELD_AT(ZQInstrumentRow, carried121, 121);
ZQ_FIELD_AT(ZQInstrumentRow, carried130, 130);
ZQ_FIELD_AT(ZQInstrumentRow, carried139, 139);
ZQ_FIELD_AT(ZQInstrumentRow, carried148, 148);

// The static part of an instrument book entry, made from a ZQInstrumentRow
// (the row's unread byte left out, so later fields sit one byte earlier).
struct ZQInstrumentRecord {
    char instrumentId[31];  // the book key
    char exchangeId[9];
    char carried40[21];
    char instrumentName[31];
    int32_t volumeMultiple;
    double carried96;
    int32_t carried104;
    int32_t maxOrderVolume;
    char currency[4];
    int32_t carried116;
    char carried120[9];
    char carried129[9];
    char carried138[9];
    char carried147[9];
};
static_assert(sizeof(ZQInstrumentRecord) == 156, "ZQInstrumentRecord size");
ZQ_FIELD_AT(ZQInstrumentRecord, volumeMultiple, 92);
ZQ_FIELD_AT(ZQInstrumentRecord, currency, 112);
ZQ_FIELD_AT(ZQInstrumentRecord, carried147, 147);

struct ZQCashMovementRecord {
    char notRead0[16];
    int32_t sequence;
    double amountIn;
    double amountOut;
};
static_assert(sizeof(ZQCashMovementRecord) == 36, "ZQCashMovementRecord size");
ZQ_FIELD_AT(ZQCashMovementRecord, sequence, 16);
ZQ_FIELD_AT(ZQCashMovementRecord, amountIn, 20);
ZQ_FIELD_AT(ZQCashMovementRecord, amountOut, 28);

// Kept whole in the order book under orderId.
struct ZQOrderRecord {
    int32_t orderId;
    char account[13];
    char instrument[31];
    char loginAccount[16];
    char orderKind;
    char direction;
    char offsetFlag;
    char hedgeFlag;
    double price;
    int32_t volume;  // volume ordered
    char carried80;
    char status;
    char carried82;
    int32_t tradedVolume;
    int32_t carried87;
    char insertDate[9];
    char insertTime[9];
    double carried109;
    double carried117;
    int32_t carried125;
    char orderText[81];
    char exchangeName[32];
    char carried242[29];
    int32_t carried271;
    int32_t carried275;
    char orderRef[13];  // decimal text
};
static_assert(sizeof(ZQOrderRecord) == 292, "ZQOrderRecord size");
ZQ_FIELD_AT(ZQOrderRecord, account, 4);
ZQ_FIELD_AT(ZQOrderRecord, instrument, 17);
ZQ_FIELD_AT(ZQOrderRecord, loginAccount, 48);
ZQ_FIELD_AT(ZQOrderRecord, orderKind, 64);
ZQ_FIELD_AT(ZQOrderRecord, direction, 65);
ZQ_FIELD_AT(ZQOrderRecord, offsetFlag, 66);
ZQ_FIELD_AT(ZQOrderRecord, hedgeFlag, 67);
ZQ_FIELD_AT(ZQOrderRecord, price, 68);
ZQ_FIELD_AT(ZQOrderRecord, volume, 76);
ZQ_FIELD_AT(ZQOrderRecord, carried80, 80);
ZQ_FIELD_AT(ZQOrderRecord, status, 81);
ZQ_FIELD_AT(ZQOrderRecord, carried82, 82);
ZQ_FIELD_AT(ZQOrderRecord, tradedVolume, 83);
ZQ_FIELD_AT(ZQOrderRecord, carried87, 87);
ZQ_FIELD_AT(ZQOrderRecord, insertDate, 91);
ZQ_FIELD_AT(ZQOrderRecord, insertTime, 100);
ZQ_FIELD_AT(ZQOrderRecord, carried109, 109);
ZQ_FIELD_AT(ZQOrderRecord, carried117, 117);
ZQ_FIELD_AT(ZQOrderRecord, carried125, 125);
ZQ_FIELD_AT(ZQOrderRecord, orderText, 129);
ZQ_FIELD_AT(ZQOrderRecord, exchangeName, 210);
ZQ_FIELD_AT(ZQOrderRecord, carried242, 242);
ZQ_FIELD_AT(ZQOrderRecord, carried271, 271);
ZQ_FIELD_AT(ZQOrderRecord, carried275, 275);
ZQ_FIELD_AT(ZQOrderRecord, orderRef, 279);

// Order return: the order, then the fund's and the position's new values.
struct ZQOrderReturn {
    ZQOrderRecord order;
    double frozenMargin;
    double frozenCommission;
    int32_t closableYesterday;
    int32_t closableToday;
};
static_assert(sizeof(ZQOrderReturn) == 316, "ZQOrderReturn size");
ZQ_FIELD_AT(ZQOrderReturn, frozenMargin, 292);
ZQ_FIELD_AT(ZQOrderReturn, frozenCommission, 300);
ZQ_FIELD_AT(ZQOrderReturn, closableYesterday, 308);
ZQ_FIELD_AT(ZQOrderReturn, closableToday, 312);

// Fields without a name of their own are named after the ZQTradeInfo fields they fill.
struct ZQTradeRow {
    int32_t tradeId;
    char account[13];
    char instrument[31];
    char loginAccount[16];
    char carried64[21];
    char direction;
    char offsetFlag;
    char hedgeFlag;
    double price;
    int32_t volume;
    char tradeDate[9];
    char tradeTime[9];
    char carried118;
    double carried119;
    int32_t carried127;
    char exchangeName[32];
};
static_assert(sizeof(ZQTradeRow) == 163, "ZQTradeRow size");
ZQ_FIELD_AT(ZQTradeRow, account, 4);
ZQ_FIELD_AT(ZQTradeRow, instrument, 17);
ZQ_FIELD_AT(ZQTradeRow, loginAccount, 48);
ZQ_FIELD_AT(ZQTradeRow, carried64, 64);
ZQ_FIELD_AT(ZQTradeRow, direction, 85);
ZQ_FIELD_AT(ZQTradeRow, offsetFlag, 86);
ZQ_FIELD_AT(ZQTradeRow, hedgeFlag, 87);
ZQ_FIELD_AT(ZQTradeRow, price, 88);
ZQ_FIELD_AT(ZQTradeRow, volume, 96);
ZQ_FIELD_AT(ZQTradeRow, tradeDate, 100);
ZQ_FIELD_AT(ZQTradeRow, tradeTime, 109);
ZQ_FIELD_AT(ZQTradeRow, carried118, 118);
ZQ_FIELD_AT(ZQTradeRow, carried119, 119);
ZQ_FIELD_AT(ZQTradeRow, carried127, 127);
ZQ_FIELD_AT(ZQTradeRow, exchangeName, 131);

// Trade return: the trade, then the position's and the fund's state after it.
struct ZQTradeReturn {
    ZQTradeRow trade;
    char notRead163[29];
    int32_t yesterdayVolume;
    int32_t todayVolume;
    int32_t closableToday;
    int32_t closableYesterday;
    double positionCarried;  // becomes ZQPositionInfo::carried149
    double openPrice;
    double positionPrice;
    double margin;
    double commission;
    double closeProfit;
    double frozenMargin;
    double frozenCommission;
};
static_assert(sizeof(ZQTradeReturn) == 272, "ZQTradeReturn size");
ZQ_FIELD_AT(ZQTradeReturn, notRead163, 163);
ZQ_FIELD_AT(ZQTradeReturn, yesterdayVolume, 192);
ZQ_FIELD_AT(ZQTradeReturn, todayVolume, 196);
ZQ_FIELD_AT(ZQTradeReturn, closableToday, 200);
ZQ_FIELD_AT(ZQTradeReturn, closableYesterday, 204);
ZQ_FIELD_AT(ZQTradeReturn, positionCarried, 208);
ZQ_FIELD_AT(ZQTradeReturn, openPrice, 216);
ZQ_FIELD_AT(ZQTradeReturn, positionPrice, 224);
ZQ_FIELD_AT(ZQTradeReturn, margin, 232);
ZQ_FIELD_AT(ZQTradeReturn, commission, 240);
ZQ_FIELD_AT(ZQTradeReturn, closeProfit, 248);
ZQ_FIELD_AT(ZQTradeReturn, frozenMargin, 256);
ZQ_FIELD_AT(ZQTradeReturn, frozenCommission, 264);

// Fund row. Amounts are named after the ZQFundInfo fields they fill;
// staticEquityPart is added into the static equity and fills nothing itself.
struct ZQFundRow {
    char account[13];
    double previousBalance;
    double cashIn;
    double cashOut;
    double frozenMargin;
    double notRead45;
    double frozenCommission;
    double margin;
    double notRead69;
    double commission;
    double closeProfit;
    double positionProfit;
    double notRead101;
    double available;
    double withdrawable;
    double notRead125;
    char notRead133;
    double credit;
    double staticEquityPart;
    double marginExtra;
    char currency[4];
    double previousCredit;
};
static_assert(sizeof(ZQFundRow) == 170, "ZQFundRow size");
ZQ_FIELD_AT(ZQFundRow, previousBalance, 13);
ZQ_FIELD_AT(ZQFundRow, cashIn, 21);
ZQ_FIELD_AT(ZQFundRow, cashOut, 29);
ZQ_FIELD_AT(ZQFundRow, frozenMargin, 37);
ZQ_FIELD_AT(ZQFundRow, frozenCommission, 53);
ZQ_FIELD_AT(ZQFundRow, margin, 61);
ZQ_FIELD_AT(ZQFundRow, commission, 77);
ZQ_FIELD_AT(ZQFundRow, closeProfit, 85);
ZQ_FIELD_AT(ZQFundRow, positionProfit, 93);
ZQ_FIELD_AT(ZQFundRow, available, 109);
ZQ_FIELD_AT(ZQFundRow, withdrawable, 117);
ZQ_FIELD_AT(ZQFundRow, notRead133, 133);
ZQ_FIELD_AT(ZQFundRow, credit, 134);
ZQ_FIELD_AT(ZQFundRow, staticEquityPart, 142);
ZQ_FIELD_AT(ZQFundRow, marginExtra, 150);
ZQ_FIELD_AT(ZQFundRow, currency, 158);
ZQ_FIELD_AT(ZQFundRow, previousCredit, 162);

// Kept whole in the rate book under fundCurrency "|" instrumentCurrency.
struct ZQTradeRateRecord {
    char carried0[8];
    char carried8[8];
    char instrumentCurrency[4];
    char fundCurrency[4];
    double rate;
};
static_assert(sizeof(ZQTradeRateRecord) == 32, "ZQTradeRateRecord size");
ZQ_FIELD_AT(ZQTradeRateRecord, instrumentCurrency, 16);
ZQ_FIELD_AT(ZQTradeRateRecord, fundCurrency, 20);
ZQ_FIELD_AT(ZQTradeRateRecord, rate, 24);

struct ZQPositionRow {
    char account[13];
    char notRead13[3];
    char instrument[31];
    char posDirection;
    char hedgeFlag;
    int32_t yesterdayVolume;
    int32_t todayVolume;
    double carried57;  // becomes ZQPositionInfo::carried149
    int32_t closableYesterday;
    int32_t closableToday;
    double price;      // current price of the instrument
    double openPrice;
    double positionPrice;
};
static_assert(sizeof(ZQPositionRow) == 97, "ZQPositionRow size");
ZQ_FIELD_AT(ZQPositionRow, instrument, 16);
ZQ_FIELD_AT(ZQPositionRow, posDirection, 47);
ZQ_FIELD_AT(ZQPositionRow, hedgeFlag, 48);
ZQ_FIELD_AT(ZQPositionRow, yesterdayVolume, 49);
ZQ_FIELD_AT(ZQPositionRow, todayVolume, 53);
ZQ_FIELD_AT(ZQPositionRow, carried57, 57);
ZQ_FIELD_AT(ZQPositionRow, closableYesterday, 65);
ZQ_FIELD_AT(ZQPositionRow, closableToday, 69);
ZQ_FIELD_AT(ZQPositionRow, price, 73);
ZQ_FIELD_AT(ZQPositionRow, openPrice, 81);
ZQ_FIELD_AT(ZQPositionRow, positionPrice, 89);

// Fixed part of a statement piece; the piece's text follows at offset 29 and runs
// to its first zero byte or to the end of the payload.
struct ZQSettlementPiece {
    char tradingDay[9];
    char account[16];
    int32_t carried25;
};
static_assert(sizeof(ZQSettlementPiece) == 29, "ZQSettlementPiece size");
ZQ_FIELD_AT(ZQSettlementPiece, account, 9);
ZQ_FIELD_AT(ZQSettlementPiece, carried25, 25);

// Fixed part of an insert answer; a zero-terminated text that prefixes the error
// text follows at offset 85. Not the request's layout: volume sits at 60 here.
struct ZQOrderInsertAnswer {
    char account[16];
    char instrument[32];
    char direction;
    char offsetFlag;
    char hedgeFlag;
    char orderKind;
    double price;
    int32_t volume;
    char orderRef[13];  // decimal text
    int32_t carried77;
    int32_t carried81;
};
static_assert(sizeof(ZQOrderInsertAnswer) == 85, "ZQOrderInsertAnswer size");
ZQ_FIELD_AT(ZQOrderInsertAnswer, instrument, 16);
ZQ_FIELD_AT(ZQOrderInsertAnswer, direction, 48);
ZQ_FIELD_AT(ZQOrderInsertAnswer, offsetFlag, 49);
ZQ_FIELD_AT(ZQOrderInsertAnswer, hedgeFlag, 50);
ZQ_FIELD_AT(ZQOrderInsertAnswer, orderKind, 51);
ZQ_FIELD_AT(ZQOrderInsertAnswer, price, 52);
ZQ_FIELD_AT(ZQOrderInsertAnswer, volume, 60);
ZQ_FIELD_AT(ZQOrderInsertAnswer, orderRef, 64);
ZQ_FIELD_AT(ZQOrderInsertAnswer, carried77, 77);
ZQ_FIELD_AT(ZQOrderInsertAnswer, carried81, 81);

struct ZQFundCreditPush {
    char notRead0[16];
    double credit;  // the new credit
};
static_assert(sizeof(ZQFundCreditPush) == 24, "ZQFundCreditPush size");
ZQ_FIELD_AT(ZQFundCreditPush, credit, 16);

#pragma pack(pop)

#undef ZQ_FIELD_AT

// Notice answers and pushes carry their text from payload offset 0; no more than
// this many bytes of it are used.
constexpr size_t ZQNoticeTextMax = sizeof(ZQNoticeInfo::text);
