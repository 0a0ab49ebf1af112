/*
 * Converts the records that arrive from the server into those the library keeps or hands to the
 * host. Each converter starts from a zeroed record and fills it field by field, so whatever it
 * does not set reaches the reader as zero. The converters keep no state: the account text, which
 * order and trade rows do not supply here, comes from the login record the caller passes in. Order
 * references arrive as fixed-width text and are parsed to numbers by the two functions at the top.
 * Results are returned by value, and the caller decides whether to store or forward them.
 */
#include "ZQTradeRecordConvert.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "ZQFixedText.h"

namespace ZQTradeApi {

namespace {

// Covers the space and the control characters from tab to carriage return. Unlike std::isspace it
// ignores the locale and is defined for negative char values.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// Reads a number the way atoi does, but never past width, so the field needs no terminator.
// Leading white space and one sign are accepted, and reading stops at the first other character: "
// -12x" gives -12. Text without digits gives 0, and so does "+-5". Values out of range are held at
// the nearest int32 limit.
int32_t OrderRefNumber(const char* text, size_t width) {
    size_t i = 0;
    while (i < width && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < width && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate one past INT32_MAX at most so that INT32_MIN stays reachable.
    const int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t value = 0;
    // Clamping at each digit keeps value * 10 well inside 64 bits, however many digits the field
    // holds.
    for (; i < width && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(limit, value * 10 + (text[i] - '0'));
    // Here the full limit is allowed: "-2147483648" comes back unchanged.
    if (negative) return static_cast<int32_t>(-value);
    // A positive value stops one lower, so "2147483648" gives 2147483647.
    return static_cast<int32_t>(std::min(value, limit - 1));
}

// Differs from OrderRefNumber only for a field that begins with a space: " 12" gives 0 here and 12
// there. Other leading white space, such as a tab, is still skipped.
int32_t InsertAnswerOrderRefNumber(const char* text, size_t width) {
    if (width > 0 && text[0] == ' ') return 0;
    return OrderRefNumber(text, width);
}

// Input and result have the same type, yet this is no plain copy: a field not named here stays
// zero whatever the answer held.
ZQLoginRecord LoginRecordFromAnswer(const ZQLoginRecord& answer) {
    auto rec = Zeroed<ZQLoginRecord>();
    CopyFixedText(rec.tradingDay, answer.tradingDay);
    CopyCarried(rec.carried9, answer.carried9);
    CopyCarried(rec.carried18, answer.carried18);
    CopyCarried(rec.carried29, answer.carried29);
    CopyFixedText(rec.accountText, answer.accountText);
    rec.carried77 = answer.carried77;
    rec.carried78 = answer.carried78;
    rec.carried82 = answer.carried82;
    return rec;
}

ZQAccountInfo AccountInfoFromRow(const ZQAccountInfoRow& row) {
    auto info = Zeroed<ZQAccountInfo>();
    CopyCarried(info.carried0, row.carried0);
    // The numbers in the names differ between the two types: 16 goes to 13, 24 to 21 and 28 to 25.
    // Pair the fields as written here, not by equal names.
    info.carried13 = row.carried16;
    info.carried21 = row.carried24;
    info.carried25 = row.carried28;
    return info;
}

ZQInstrumentRecord InstrumentRecordFromRow(const ZQInstrumentRow& row) {
    auto rec = Zeroed<ZQInstrumentRecord>();
    CopyFixedText(rec.instrumentId, row.instrumentId);
    CopyFixedText(rec.exchangeId, row.exchangeId);
    CopyCarried(rec.carried40, row.carried40);
    CopyFixedText(rec.instrumentName, row.instrumentName);
    rec.volumeMultiple = row.volumeMultiple;
    // From here the row's numbers run one ahead of the record's, while carried40 above has the
    // same number on both sides.
    rec.carried96 = row.carried97;
    rec.carried104 = row.carried105;
    rec.maxOrderVolume = row.maxOrderVolume;
    CopyFixedText(rec.currency, row.currency);
    rec.carried116 = row.carried117;
    CopyCarried(rec.carried120, row.carried121);
    CopyCarried(rec.carried129, row.carried130);
    CopyCarried(rec.carried138, row.carried139);
    CopyCarried(rec.carried147, row.carried148);
    return rec;
}

// The login supplies only the account text; everything else comes from the row.
ZQOrderInfo OrderInfoFromRecord(const ZQOrderRecord& row, const ZQLoginRecord& login) {
    auto info = Zeroed<ZQOrderInfo>();
    info.orderId = row.orderId;
    CopyFixedText(info.account, row.account);
    CopyFixedText(info.accountText, login.accountText);
    CopyFixedText(info.exchangeName, row.exchangeName);
    CopyFixedText(info.instrument, row.instrument);
    CopyFixedText(info.loginAccount, row.loginAccount);
    info.orderKind = row.orderKind;
    info.direction = row.direction;
    info.offsetFlag = row.offsetFlag;
    info.hedgeFlag = row.hedgeFlag;
    info.price = row.price;
    info.volume = row.volume;
    // Source and target numbers follow no common shift in this record, so each pair has to be
    // checked by itself.
    info.carried144 = row.carried80;
    info.status = row.status;
    CopyFixedText(info.orderText, row.orderText);
    // The two carried doubles change places on the way to the host.
    info.carried243 = row.carried117;
    info.carried251 = row.carried109;
    info.carried259 = row.carried125;
    info.carried263 = row.carried82;
    info.tradedVolume = row.tradedVolume;
    info.carried268 = row.carried87;
    CopyFixedText(info.insertDate, row.insertDate);
    CopyFixedText(info.insertTime, row.insertTime);
    info.carried290 = row.carried271;
    info.carried294 = row.carried275;
    // The width is passed because the reference is a fixed field that may fill its array
    // completely.
    info.orderRefNumber = OrderRefNumber(row.orderRef, sizeof row.orderRef);
    return info;
}

// Builds an order record from the answer to an insert, which supplies less than an order row.
// orderId, orderText and tradedVolume are not set and stay zero, and the insert date and time come
// from localNow, the caller's clock.
ZQOrderInfo OrderInfoFromInsertAnswer(const ZQOrderInsertAnswer& answer, const ZQLoginRecord& login,
                                      const ZQExchangeRecord* exchange, const std::tm& localNow) {
    auto info = Zeroed<ZQOrderInfo>();
    CopyFixedText(info.account, answer.account);
    CopyFixedText(info.accountText, login.accountText);
    // Without an exchange record the name stays empty.
    if (exchange != nullptr) CopyFixedText(info.exchangeName, exchange->name);
    CopyFixedText(info.instrument, answer.instrument);
    // The answer's one account fills both account fields.
    CopyFixedText(info.loginAccount, answer.account);
    info.orderKind = answer.orderKind;
    info.direction = answer.direction;
    info.offsetFlag = answer.offsetFlag;
    info.hedgeFlag = answer.hedgeFlag;
    info.price = answer.price;
    info.volume = answer.volume;
    // This character and carried263 below are constants, not read from the answer.
    info.carried144 = '1';
    info.status = ZQOrderStatusInsertAnswered;
    info.carried263 = '0';
    // Formatted wide, then cut to the field less its terminator, so an odd clock
    // value can neither overrun the field nor leave it unterminated.
    char text[64];
    // struct tm counts years from 1900 and months from 0, hence the additions: tm_mon 0 prints as
    // 01.
    std::snprintf(text, sizeof text, "%04d%02d%02d", localNow.tm_year + 1900, localNow.tm_mon + 1,
                  localNow.tm_mday);
    WriteFixedText(info.insertDate, sizeof info.insertDate - 1, text);
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", localNow.tm_hour, localNow.tm_min, localNow.tm_sec);
    WriteFixedText(info.insertTime, sizeof info.insertTime - 1, text);
    info.carried290 = answer.carried77;
    info.carried294 = answer.carried81;
    // Uses the insert answer's own parser, so a reference with a leading space becomes 0 here.
    info.orderRefNumber = InsertAnswerOrderRefNumber(answer.orderRef, sizeof answer.orderRef);
    return info;
}

// Follows the pattern of OrderInfoFromRecord: the row's fields, with the account text from the
// login.
ZQTradeInfo TradeInfoFromRow(const ZQTradeRow& row, const ZQLoginRecord& login) {
    auto info = Zeroed<ZQTradeInfo>();
    info.tradeId = row.tradeId;
    CopyFixedText(info.account, row.account);
    CopyFixedText(info.accountText, login.accountText);
    CopyFixedText(info.exchangeName, row.exchangeName);
    CopyFixedText(info.instrument, row.instrument);
    CopyFixedText(info.loginAccount, row.loginAccount);
    CopyCarried(info.carried128, row.carried64);
    info.direction = row.direction;
    info.offsetFlag = row.offsetFlag;
    info.hedgeFlag = row.hedgeFlag;
    info.price = row.price;
    info.volume = row.volume;
    CopyFixedText(info.tradeDate, row.tradeDate);
    CopyFixedText(info.tradeTime, row.tradeTime);
    info.carried182 = row.carried118;
    info.carried183 = row.carried119;
    info.carried191 = row.carried127;
    return info;
}

ZQTradeRateInfo TradeRateInfoFromRecord(const ZQTradeRateRecord& rate) {
    auto info = Zeroed<ZQTradeRateInfo>();
    CopyFixedText(info.instrumentCurrency, rate.instrumentCurrency);
    CopyFixedText(info.fundCurrency, rate.fundCurrency);
    info.rate = rate.rate;
    return info;
}

ZQNoticeInfo NoticeInfoFromPayload(const void* payload, size_t length) {
    auto info = Zeroed<ZQNoticeInfo>();
    // The text starts at offset 0 of the payload, unlike a settlement piece, whose text follows a
    // fixed record. The size of the target field goes along as the limit.
    WriteFixedText(info.text, ReadPayloadText(payload, length, 0, sizeof info.text));
    return info;
}

}  // namespace ZQTradeApi
