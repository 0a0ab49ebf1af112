// The login answer and the initialisation chain.
#include "ZQTradeApi.h"

// The handlers here have empty bodies: a frame given to one of them changes no book, reaches no
// host callback and sends no next query, so the chain does not move on.
void CZQTradeApi::OnLoginAnswer(const ZQFrame&) {}
void CZQTradeApi::OnExchangeAnswer(const ZQFrame&) {}
void CZQTradeApi::OnInstrumentAnswer(const ZQFrame&) {}
void CZQTradeApi::OnAccountInfoAnswer(const ZQFrame&) {}
void CZQTradeApi::OnCashMovementAnswer(const ZQFrame&) {}
void CZQTradeApi::OnOrderAnswer(const ZQFrame&) {}
void CZQTradeApi::OnTradeAnswer(const ZQFrame&) {}
void CZQTradeApi::OnFundAnswer(const ZQFrame&) {}
void CZQTradeApi::OnTradeRateAnswer(const ZQFrame&) {}
void CZQTradeApi::OnPositionAnswer(const ZQFrame&) {}
void CZQTradeApi::OnNoticeAnswer(const ZQFrame&) {}
