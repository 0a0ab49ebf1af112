// Pushes that keep the local books, and the valuation on market data.
#include "ZQTradeApi.h"

void CZQTradeApi::OnAccountInfoPush(const ZQFrame&) {}
void CZQTradeApi::OnAccountTextPush(const ZQFrame&) {}
void CZQTradeApi::OnCashMovementPush(const ZQFrame&) {}
void CZQTradeApi::OnNoticePush(const ZQFrame&) {}
void CZQTradeApi::OnOrderReturn(const ZQFrame&) {}
void CZQTradeApi::OnTradeReturn(const ZQFrame&) {}
void CZQTradeApi::OnFundCreditPush(const ZQFrame&) {}
void CZQTradeApi::OnInstrumentStatusPush(const ZQFrame&) {}

void CZQTradeApi::PushDepthMarketData(const ZQDepthMarketData*) {}
