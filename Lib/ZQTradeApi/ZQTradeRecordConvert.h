// The records handed to the host, built from the server's rows by plain field
// copies. Every result starts all zero, so bytes that no rule writes stay zero.
// Texts are copied as texts (cut at the target's width, zero-padded); carried
// fields byte for byte. Plain functions of their arguments: any thread (the
// callers hold the book lock for the books they read from).
#pragma once

#include <cstddef>
#include <ctime>

#include "ZQTradeWireRecords.h"

namespace ZQTradeApi {

// An order reference text read as a decimal number within width bytes: leading
// white space, an optional sign and the digits that follow; 0 without digits.
// A number beyond the int32 range gives INT32_MAX or INT32_MIN.
int32_t OrderRefNumber(const char* text, size_t width);
// The insert answer's reading: a text that starts with a blank gives 0.
int32_t InsertAnswerOrderRefNumber(const char* text, size_t width);

ZQLoginRecord LoginRecordFromAnswer(const ZQLoginRecord& answer);
ZQAccountInfo AccountInfoFromRow(const ZQAccountInfoRow& row);
ZQInstrumentRecord InstrumentRecordFromRow(const ZQInstrumentRow& row);

// accountText comes from the kept login record.
ZQOrderInfo OrderInfoFromRecord(const ZQOrderRecord& row, const ZQLoginRecord& login);
// exchange is the book entry of the instrument's exchange, null when the
// instrument or its exchange is unknown; localNow gives the insert date and time.
ZQOrderInfo OrderInfoFromInsertAnswer(const ZQOrderInsertAnswer& answer, const ZQLoginRecord& login,
                                      const ZQExchangeRecord* exchange, const std::tm& localNow);
// Also serves trade returns, whose first 163 bytes are a trade row.
ZQTradeInfo TradeInfoFromRow(const ZQTradeRow& row, const ZQLoginRecord& login);

ZQTradeRateInfo TradeRateInfoFromRecord(const ZQTradeRateRecord& rate);
// The notice text of a received payload of length bytes.
ZQNoticeInfo NoticeInfoFromPayload(const void* payload, size_t length);

}  // namespace ZQTradeApi
