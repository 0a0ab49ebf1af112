// Layouts and conversions of the trade records, checked byte for byte against
// bytes built by offset (ZQTest::PayloadWriter), independently of the structs.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "ZQFixedText.h"
#include "ZQTradeBytes.h"
#include "ZQTestGbk.h"
#include "ZQTestPayload.h"
#include "ZQTradeFrame.h"
#include "ZQTradeRecordConvert.h"

using namespace ZQTradeApi;
using ZQTest::BytesOf;
using ZQTest::PayloadWriter;
using ZQTest::SameBytes;

namespace {

// A payload's row as the handlers read it, through the frame's row accessor.
template <class T>
T RowOf(const std::string& payload) {
    // The frame only borrows the payload's pointer and length, so the string has to stay alive
    // while the row is read. The row is copied out before returning, which lets a caller pass a
    // temporary and keep the result.
    const ZQFrame frame{payload.data(), static_cast<int>(payload.size()), nullptr, 0, true};
    const T* row = frame.Row<T>();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns T. A short payload therefore records a failure and the function
    // carries on to return a zeroed record.
    EXPECT_NE(row, nullptr) << "a payload of " << payload.size() << " bytes for a row of " << sizeof(T);
    T copy;
    std::memset(&copy, 0, sizeof copy);
    // The copy goes through memcpy because the row points straight into the string's bytes, which
    // need not be aligned for T.
    if (row) std::memcpy(&copy, row, sizeof copy);
    return copy;
}

// The one rule for payloads shorter than their record: no row. A longer payload
// gives the row of its first bytes.
TEST(FrameRow, IsTheWholeRecordOrNone) {
    // Twenty bytes: sixteen letters that leave no room for a terminator, then 7 as a little-endian
    // int32 at offset 16. The explicit length 4 keeps the three zero bytes, which a plain literal
    // conversion would cut off after the first byte.
    const std::string exact = std::string(16, 'a') + std::string("\x07\x00\x00\x00", 4);
    const std::string longer = exact + "extra";
    ZQRspInfo ok{};
    ZQRspInfo refused{};
    refused.errorId = 26;
    // Each case separates two questions: whether the bytes hold a row, and whether the answer
    // accepts it. The 19-byte payload is one byte short and gives neither. A refusal (errorId 26)
    // or a null rsp still gives the row but not an accepted one, so acceptance needs a row, an rsp
    // and errorId 0.
    const struct {
        std::string payload;
        bool null;  // no payload pointer at all
        ZQRspInfo* rsp;
        bool row;
        bool accepted;
    } cases[] = {
        {exact, false, &ok, true, true},
        {longer, false, &ok, true, true},
        {exact.substr(0, 19), false, &ok, false, false},
        {"", true, &ok, false, false},
        {exact, false, &refused, true, false},
        {exact, false, nullptr, true, false},
    };
    for (const auto& c : cases) {
        const ZQFrame frame{c.null ? nullptr : c.payload.data(), static_cast<int>(c.payload.size()), c.rsp, 0, true};
        const ZQCancelOrderRequest* row = frame.Row<ZQCancelOrderRequest>();
        EXPECT_EQ(row != nullptr, c.row) << c.payload.size();
        EXPECT_EQ(frame.AcceptedRow<ZQCancelOrderRequest>() != nullptr, c.accepted) << c.payload.size();
        if (row) {
            // The row must be the payload itself and not a copy. Both sides are cast to void
            // pointers because gtest prints a char pointer as a C string, and this payload's text
            // has no terminator of its own before the number.
            EXPECT_EQ(static_cast<const void*>(row), static_cast<const void*>(c.payload.data()));
            EXPECT_EQ(int32_t{row->orderId}, 7);  // by value: packed members are unaligned
        }
    }
}

// Records are compared as raw bytes, so a field the test does not set must hold zeros and not
// stack leftovers. T has to be trivially copyable for the memset to be valid.
template <class T>
T Zeroed() {
    T r;
    std::memset(&r, 0, sizeof r);
    return r;
}

// The conversions of orders and trades take the host's account text from the login record and not
// from the row. The four characters are eight bytes in GBK and appear at offset 17 of both
// expected results, padded with zeros to 32.
ZQLoginRecord Login() {
    auto login = Zeroed<ZQLoginRecord>();
    WriteFixedText(login.accountText, ZQTest::Gbk("测试账户"));
    return login;
}

// 26 letters and 5 digits, exactly as long as the 31-byte instrument fields. A copy that reserves
// a byte for a terminator would lose the final 4, and one that looks for a terminator would run
// into the next field.
const std::string kInstrument31 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234";

// The header is 43 packed bytes. The first half checks that a header with two fields set is zero
// elsewhere: 43 is 0x2B, followed by msgId 1 and 35 zero bytes. The second half sets each field to
// a distinct value, so a field that is moved or resized changes the bytes.
TEST(TradeRecordLayout, HeaderFilledByFieldIsByteExact) {
    auto heartbeat = Zeroed<ZQTradeMsgHeader>();
    heartbeat.totalLength = 43;
    heartbeat.msgId = 1;
    EXPECT_TRUE(SameBytes(BytesOf(heartbeat), std::string("\x2B\0\0\0\x01\0\0\0", 8) + std::string(35, '\0')));

    auto h = Zeroed<ZQTradeMsgHeader>();
    h.totalLength = 137;
    h.msgId = 16001;
    // Four different bytes, so a swapped byte order shows up; in memory they read 04 03 02 01.
    h.requestId = 0x01020304;
    h.lastFlag = '1';
    // Sixteen characters fill the field from 13 to 28 without a terminator, and errorId follows
    // directly at 29. That offset is not a multiple of four, so the layout holds only while the
    // struct stays packed.
    WriteFixedText(h.account, "ACCOUNT-SIXTEEN!");
    h.errorId = -3;
    WriteFixedText(h.errorParam, "IF2601");
    EXPECT_TRUE(SameBytes(BytesOf(h), PayloadWriter(43)
                                          .I32(0, 137)
                                          .I32(4, 16001)
                                          .I32(8, 0x01020304)
                                          .Char(12, '1')
                                          .Text(13, 16, "ACCOUNT-SIXTEEN!")
                                          .I32(29, -3)
                                          .Text(33, 10, "IF2601")));
}

// Fields are set by name and compared with bytes placed by offset, so the test fixes the constants
// as well as the layout: the sell direction must be the character '1' and the close-today flag
// '3'. The price starts at 52, where natural eight-byte alignment would push it to 56 and shift
// whatever follows.
TEST(TradeRecordLayout, OrderInsertRequestFilledByFieldIsByteExact) {
    auto r = Zeroed<ZQOrderInsertRequest>();
    WriteFixedText(r.account, "8001");
    WriteFixedText(r.instrument, "cu2601");
    r.direction = ZQDirectionSell;
    r.offsetFlag = ZQOffsetCloseToday;
    r.hedgeFlag = '1';
    r.orderKind = 'L';
    r.price = 71230.5;
    r.orderParam = -9;
    r.volume = 25;
    WriteFixedText(r.orderRef, "000000000001");
    EXPECT_TRUE(SameBytes(BytesOf(r), PayloadWriter(81)
                                          .Text(0, 16, "8001")
                                          .Text(16, 32, "cu2601")
                                          .Char(48, '1')
                                          .Char(49, '3')
                                          .Char(50, '1')
                                          .Char(51, 'L')
                                          .F64(52, 71230.5)
                                          .I32(60, -9)
                                          .I32(64, 25)
                                          .Text(68, 13, "000000000001")));
}

// The 292-byte row becomes a 302-byte host record in another order. Numbers such as 125125 and
// 271271 repeat their offset in the row, so a mismatch tells which source field was picked. The
// three letters at 80, 81 and 82 go to 144, 145 and 263.
TEST(TradeRecordConvert, OrderInfoFromOrderRecord) {
    // The row also carries what the conversion has to leave out or change. The ZZ behind the
    // account's terminator must come out as zeros, the 29-byte block at 242 must not appear in the
    // result, and the reference text 000000000042 must arrive as the number 42.
    const std::string row = PayloadWriter(292)
                                .I32(0, 9001)
                                .Text(4, 13, std::string("ACC1\0ZZ", 7))  // junk after the text is not copied
                                .Text(17, 31, kInstrument31)              // full: no terminator
                                .Text(48, 16, "LOGIN01")
                                .Char(64, 'K')
                                .Char(65, '1')
                                .Char(66, '3')
                                .Char(67, '1')
                                .F64(68, 4321.25)
                                .I32(76, 7)
                                .Char(80, 'c')
                                .Char(81, 'a')
                                .Char(82, 'd')
                                .I32(83, 3)
                                .I32(87, 555)
                                .Text(91, 9, "20261228")
                                .Text(100, 9, "09:05:07")
                                .F64(109, 1.5)
                                .F64(117, 2.5)
                                .I32(125, 125125)
                                .Text(129, 81, ZQTest::Gbk("已报单"))
                                .Text(210, 32, ZQTest::Gbk("上期所"))
                                .Text(242, 29, "carried block, not for host")
                                .I32(271, 271271)
                                .I32(275, 275275)
                                .Text(279, 13, "000000000042");
    ZQOrderInfo info = OrderInfoFromRecord(RowOf<ZQOrderRecord>(row), Login());
    // Offsets that are not written here are expected to be zero, such as the 16 bytes from 227 to
    // 242 between the status text and the first crossed double. Both crossed doubles have
    // different values, so putting them in row order would fail.
    EXPECT_TRUE(SameBytes(BytesOf(info), PayloadWriter(302)
                                             .I32(0, 9001)
                                             .Text(4, 13, "ACC1")
                                             .Text(17, 32, ZQTest::Gbk("测试账户"))
                                             .Text(49, 32, ZQTest::Gbk("上期所"))
                                             .Text(81, 31, kInstrument31)
                                             .Text(112, 16, "LOGIN01")
                                             .Char(128, 'K')
                                             .Char(129, '1')
                                             .Char(130, '3')
                                             .Char(131, '1')
                                             .F64(132, 4321.25)
                                             .I32(140, 7)
                                             .Char(144, 'c')
                                             .Char(145, 'a')
                                             .Text(146, 81, ZQTest::Gbk("已报单"))
                                             .F64(243, 2.5)  // the row's doubles at 117 and 109, crossed
                                             .F64(251, 1.5)
                                             .I32(259, 125125)
                                             .Char(263, 'd')
                                             .I32(264, 3)
                                             .I32(268, 555)
                                             .Text(272, 9, "20261228")
                                             .Text(281, 9, "09:05:07")
                                             .I32(290, 271271)
                                             .I32(294, 275275)
                                             .I32(298, 42)));
}

// An insert answer has fewer fields than an order row, so the conversion fills the gaps from the
// login, the exchange record and the time passed in. The answer's account and instrument fields
// are wider than the host's, which makes truncation part of what is checked.
TEST(TradeRecordConvert, OrderInfoFromInsertAnswer) {
    // 32 characters fill the answer's instrument field. The host field takes 31, so the added 5
    // must be dropped and must not spill into the login field at 112.
    const std::string instrument32 = kInstrument31 + "5";
    // The record ends at 85 and seven more bytes follow: six letters and a zero. The row accessor
    // has to accept this longer payload and leave the tail to be read separately.
    const std::string answer = PayloadWriter(85 + 7)
                                   .Text(0, 16, "ACCOUNT-SIXTEEN!")
                                   .Text(16, 32, instrument32)
                                   .Char(48, '0')
                                   .Char(49, '0')
                                   .Char(50, '1')
                                   .Char(51, 'K')
                                   .F64(52, 3999.5)
                                   .I32(60, 4)
                                   .Text(64, 13, "000000000017")
                                   .I32(77, 77)
                                   .I32(81, 81)
                                   .Text(85, 7, "prefix");
    // Only the exchange's name is expected in the result, at offset 49; the SHFE identifier set
    // next to it must not show up there.
    auto exchange = Zeroed<ZQExchangeRecord>();
    WriteFixedText(exchange.exchangeId, "SHFE");
    WriteFixedText(exchange.name, ZQTest::Gbk("上海期货交易所"));
    // A fixed time in place of the clock keeps the expected text constant. tm_year counts from
    // 1900 and tm_mon from 0, so 126, 0 and 5 must print as 20260105. The one-digit hour, minute
    // and second check the zero padding in 09:05:07.
    std::tm now{};
    now.tm_year = 2026 - 1900;
    now.tm_mon = 0;
    now.tm_mday = 5;
    now.tm_hour = 9;
    now.tm_min = 5;
    now.tm_sec = 7;

    auto a = RowOf<ZQOrderInsertAnswer>(answer);
    ZQOrderInfo info = OrderInfoFromInsertAnswer(a, Login(), &exchange, now);
    // The answer's account is used twice: cut to 13 bytes at offset 4 and whole at 112. The
    // characters '1', 'X' and '0' at 144, 145 and 263 have no source in the answer, so the
    // conversion supplies them. The order id at 0 and the doubles at 243 and 251 stay zero.
    EXPECT_TRUE(SameBytes(BytesOf(info), PayloadWriter(302)
                                             .Text(4, 13, "ACCOUNT-SIXTE")  // 13 of the answer's 16 bytes
                                             .Text(17, 32, ZQTest::Gbk("测试账户"))
                                             .Text(49, 32, ZQTest::Gbk("上海期货交易所"))
                                             .Text(81, 31, kInstrument31)  // 31 of the answer's 32 bytes
                                             .Text(112, 16, "ACCOUNT-SIXTEEN!")
                                             .Char(128, 'K')
                                             .Char(129, '0')
                                             .Char(130, '0')
                                             .Char(131, '1')
                                             .F64(132, 3999.5)
                                             .I32(140, 4)
                                             .Char(144, '1')
                                             .Char(145, 'X')
                                             .Char(263, '0')
                                             .Text(272, 9, "20260105")
                                             .Text(281, 9, "09:05:07")
                                             .I32(290, 77)
                                             .I32(294, 81)
                                             .I32(298, 17)));
    // The extra text starts right behind the record, at offset 85, and ends at its zero byte or
    // the end of the payload. The result is the six letters without the terminator.
    EXPECT_EQ(ReadPayloadText(answer.data(), answer.size(), sizeof(ZQOrderInsertAnswer)), "prefix");

    // Unknown exchange, and a reference that starts with a blank.
    WriteFixedText(a.orderRef, " 42");
    info = OrderInfoFromInsertAnswer(a, Login(), nullptr, now);
    // With no exchange record the name stays blank. The explicit count of 32 compares the whole
    // field; building the string from the pointer alone would stop at the first zero and miss
    // leftovers behind it.
    EXPECT_EQ(std::string(info.exchangeName, 32), std::string(32, '\0'));
    // A leading blank makes the answer's reference count as 0 and not 42. An order record's
    // reference is read by a different rule, which the table of OrderRefTest shows side by side.
    EXPECT_EQ(int32_t{info.orderRefNumber}, 0);  // by value: packed members are unaligned
}

// The host record inserts two 32-byte texts after the account: the login's account text at 17 and
// the exchange, moved forward from the row's offset 131. Row fields from 17 to 127 therefore land
// 64 bytes later, for example the price from 88 to 152. The last four bytes, from 195, have no
// source and must be zero.
TEST(TradeRecordConvert, TradeInfoFromTradeRow) {
    const std::string row = PayloadWriter(163)
                                .I32(0, 31337)
                                .Text(4, 13, "ACC1")
                                .Text(17, 31, kInstrument31)
                                .Text(48, 16, "LOGIN01")
                                .Text(64, 21, "carried-21-bytes-full")
                                .Char(85, '0')
                                .Char(86, '0')
                                .Char(87, '1')
                                .F64(88, 512.75)
                                .I32(96, 6)
                                .Text(100, 9, "20261228")
                                .Text(109, 9, "10:11:12")
                                .Char(118, 'q')
                                .F64(119, -0.125)
                                .I32(127, 127127)
                                .Text(131, 32, "CFFEX");
    ZQTradeInfo info = TradeInfoFromRow(RowOf<ZQTradeRow>(row), Login());
    EXPECT_TRUE(SameBytes(BytesOf(info), PayloadWriter(199)
                                             .I32(0, 31337)
                                             .Text(4, 13, "ACC1")
                                             .Text(17, 32, ZQTest::Gbk("测试账户"))
                                             .Text(49, 32, "CFFEX")
                                             .Text(81, 31, kInstrument31)
                                             .Text(112, 16, "LOGIN01")
                                             .Text(128, 21, "carried-21-bytes-full")
                                             .Char(149, '0')
                                             .Char(150, '0')
                                             .Char(151, '1')
                                             .F64(152, 512.75)
                                             .I32(160, 6)
                                             .Text(164, 9, "20261228")
                                             .Text(173, 9, "10:11:12")
                                             .Char(182, 'q')
                                             .F64(183, -0.125)
                                             .I32(191, 127127)));
}

// The instrument record drops the row's unread byte at 92; the account record
// drops three unread bytes at 13. Both shift every later field.
TEST(TradeRecordConvert, RecordsThatDropUnreadBytes) {
    // Each input byte that has to vanish is a question mark. If one were copied, or the fields
    // behind it kept their old offsets, the comparison would fail. Here the number 300 moves from
    // 93 to 92 and the total shrinks from 157 to 156.
    const std::string instrumentRow = PayloadWriter(157)
                                          .Text(0, 31, "IF2601")
                                          .Text(31, 9, "CFFEX")
                                          .Text(40, 21, "carried")
                                          .Text(61, 31, ZQTest::Gbk("沪深300"))
                                          .Char(92, '?')
                                          .I32(93, 300)
                                          .F64(97, 0.2)
                                          .I32(105, 105)
                                          .I32(109, 20)
                                          .Text(113, 4, "CNY")
                                          .I32(117, 117)
                                          .Text(121, 9, "20260101")
                                          .Text(130, 9, "20260102")
                                          .Text(139, 9, "20260103")
                                          .Text(148, 9, "20260104");
    auto rec = InstrumentRecordFromRow(RowOf<ZQInstrumentRow>(instrumentRow));
    EXPECT_TRUE(SameBytes(BytesOf(rec), PayloadWriter(156)
                                            .Text(0, 31, "IF2601")
                                            .Text(31, 9, "CFFEX")
                                            .Text(40, 21, "carried")
                                            .Text(61, 31, ZQTest::Gbk("沪深300"))
                                            .I32(92, 300)
                                            .F64(96, 0.2)
                                            .I32(104, 105)
                                            .I32(108, 20)
                                            .Text(112, 4, "CNY")
                                            .I32(116, 117)
                                            .Text(120, 9, "20260101")
                                            .Text(129, 9, "20260102")
                                            .Text(138, 9, "20260103")
                                            .Text(147, 9, "20260104")));

    // Thirteen letters fill the first field, so the question marks follow with no terminator
    // between them, and a copy without a bound would pick them up. Dropping the three bytes moves
    // the double from 16 to 13 and the integers from 24 and 28 to 21 and 25.
    const std::string accountRow =
        PayloadWriter(32).Text(0, 13, "ABCDEFGHIJKLM").Text(13, 3, "???").F64(16, 1e6).I32(24, -24).I32(28, 28);
    ZQAccountInfo info = AccountInfoFromRow(RowOf<ZQAccountInfoRow>(accountRow));
    EXPECT_TRUE(SameBytes(BytesOf(info),
                          PayloadWriter(29).Text(0, 13, "ABCDEFGHIJKLM").F64(13, 1e6).I32(21, -24).I32(25, 28)));
}

// One reference text with the result expected from each of the two readers. The numbers differ
// only where the text begins with a blank.
struct OrderRefCase {
    // Becomes the suffix of the generated test's name, so it has to be unique in the table and
    // made of letters and digits.
    const char* name;
    std::string text;  // placed in a 13-byte field, zero-padded
    int32_t number;    // read from an order record
    int32_t answerNumber;  // read from an insert answer
};

// Lets gtest name the case in a failure message; without it the parameter would be printed as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const OrderRefCase& c) { return os << c.name; }

class OrderRefTest : public ::testing::TestWithParam<OrderRefCase> {};

// Both readers get the same 13 bytes and an explicit length, since a full field has no terminator
// to stop at.
TEST_P(OrderRefTest, ReadsAsDecimalWithinTheField) {
    const OrderRefCase& c = GetParam();
    // The field alone on the heap: a read past its 13 bytes is caught by ASan.
    std::unique_ptr<char[]> field(new char[13]);
    // The new array starts with undefined contents, so the readers depend on this call to zero the
    // bytes behind a short text.
    WriteFixedText(field.get(), 13, c.text.data(), c.text.size());
    EXPECT_EQ(OrderRefNumber(field.get(), 13), c.number);
    EXPECT_EQ(InsertAnswerOrderRefNumber(field.get(), 13), c.answerNumber);
}

// Traced by value: "+5x9" accepts the sign, reads 5 and stops at x. The 13 nines exceed 2147483647
// and are held at INT32_MAX instead of wrapping, and -99999999999 is held at INT32_MIN. For two
// blanks and -17 the order reader gives -17 and the answer reader 0, while a leading tab is
// skipped by both.
INSTANTIATE_TEST_SUITE_P(
    Table, OrderRefTest,
    ::testing::Values(OrderRefCase{"TenZerosThen42", "000000000042", 42, 42},
                      OrderRefCase{"Empty", "", 0, 0},
                      OrderRefCase{"NoDigits", "ref", 0, 0},
                      OrderRefCase{"SignOnly", "-", 0, 0},
                      OrderRefCase{"DigitsStopAtOtherBytes", "+5x9", 5, 5},
                      OrderRefCase{"LeadingBlankOnlyTheAnswerRefuses", "  -17", -17, 0},
                      OrderRefCase{"LeadingTabIsNoBlank", "\t9", 9, 9},
                      OrderRefCase{"FullFieldBeyondRangeSaturates", "9999999999999", INT32_MAX, INT32_MAX},
                      OrderRefCase{"Int32Min", "-2147483648", INT32_MIN, INT32_MIN},
                      OrderRefCase{"BelowRangeSaturates", "-99999999999", INT32_MIN, INT32_MIN}),
    [](const ::testing::TestParamInfo<OrderRefCase>& i) { return std::string(i.param.name); });

TEST(TradeRecordConvert, NoticeTakesAtMost501BytesAndStopsAtPayloadEnd) {
    const std::string longText(600, 'n');
    // 600 characters go into a field of 501, so 99 are dropped and no terminator is left. The
    // result begins with one zero byte that the payload does not supply, which puts the text at
    // offset 1.
    ZQNoticeInfo notice = NoticeInfoFromPayload(longText.data(), longText.size());
    EXPECT_TRUE(SameBytes(BytesOf(notice), std::string(1, '\0') + std::string(501, 'n')));

    const std::string text = ZQTest::Gbk("交易所公告");
    // The heap block is exactly as long as the text, ten bytes for five GBK characters, so ASan
    // reports a reader that looks for a terminator beyond the given size. The other 491 bytes of
    // the field must be zero.
    std::unique_ptr<char[]> payload(new char[text.size()]);  // no terminator
    std::memcpy(payload.get(), text.data(), text.size());
    notice = NoticeInfoFromPayload(payload.get(), text.size());
    EXPECT_TRUE(SameBytes(BytesOf(notice), PayloadWriter(502).Text(1, 501, text)));
}

}  // namespace
