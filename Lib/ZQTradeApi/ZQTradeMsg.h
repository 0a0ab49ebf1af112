// Message ids of the trading link. MsgReq* go to the server, MsgRsp* answer one
// request as a series ending with lastFlag '1', MsgRtn* are pushed.
#pragma once

#include <cstdint>

enum ZQTradeMsgId : std::int32_t {
    MsgHeartbeat = 1,
    MsgReqQryAccountInfo = 10001,
    MsgRspQryAccountInfo = 10002,
    MsgRtnAccountInfo = 10003,
    MsgReqLogin = 16001,
    MsgRspLogin = 16002,
    MsgReqLogout = 16003,
    MsgRspLogout = 16004,
    MsgReqModifyPassword = 16005,
    MsgRspModifyPassword = 16006,
    MsgRtnAccountText = 16007,
    MsgReqQryConfirmSettlementInfo = 16008,
    MsgRspQryConfirmSettlementInfo = 16009,
    MsgReqQrySettlementInfo = 16010,
    MsgRspQrySettlementInfo = 16011,
    MsgReqConfirmSettlementInfo = 16012,
    MsgRspConfirmSettlementInfo = 16013,
    MsgReqQryExchange = 16014,
    MsgRspQryExchange = 16015,
    MsgReqQryInstrument = 16016,
    MsgRspQryInstrument = 16017,
    MsgReqQryCashMovement = 16018,
    MsgRspQryCashMovement = 16019,
    MsgRtnCashMovement = 16020,
    MsgReqQryOrder = 16021,
    MsgRspQryOrder = 16022,
    MsgReqQryTrade = 16023,
    MsgRspQryTrade = 16024,
    MsgReqQrySubAccountFund = 16025,
    MsgRspQrySubAccountFund = 16026,
    MsgReqQryTradeRate = 16027,
    MsgRspQryTradeRate = 16028,
    MsgReqQryPositionSummary = 16029,
    MsgRspQryPositionSummary = 16030,
    MsgReqQryNotice = 16031,
    MsgRspQryNotice = 16032,
    MsgRtnNotice = 16033,
    MsgReqQryAvailableOpenVolume = 16035,
    MsgRspQryAvailableOpenVolume = 16036,
    MsgReqOrderInsert = 16037,
    MsgRspOrderInsert = 16038,
    MsgReqCancelOrderAction = 16039,
    MsgRspCancelOrderAction = 16040,
    MsgRtnOrder = 16041,
    MsgRtnTrade = 16042,
    MsgReqTerminalInfo = 16043,
    MsgRtnFundCredit = 16044,
    MsgRtnInstrumentStatus = 36882,
};

// Frame sizes: the library sends at most 4096 bytes and accepts up to 4139.
constexpr int kTradeHeaderSize = 43;
constexpr int kTradeMaxSendFrame = 4096;
constexpr int kTradeMaxFrame = 4139;

// Result codes of the requests.
constexpr int kResultOk = 0;
constexpr int kResultNoObject = -1;
constexpr int kResultMissing = 2;
constexpr int kResultRefused = 112;
constexpr int kResultNotReady = 114;
