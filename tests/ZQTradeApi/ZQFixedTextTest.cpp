#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "ZQFixedText.h"
#include "ZQTestGbk.h"
#include "ZQTradeWireRecords.h"

using namespace ZQTradeApi;

namespace {

// An 8-byte field between guard bytes, all garbage before the write, so that
// both the zero padding and any write past the field show.
#pragma pack(push, 1)
struct Guarded {
    char before[4];
    char field[8];
    char after[4];
};
#pragma pack(pop)

struct WriteCase {
    const char* name;
    bool nullText;
    std::string text;
    std::string field;  // the 8 bytes expected
};

std::ostream& operator<<(std::ostream& os, const WriteCase& c) { return os << c.name; }

class FixedTextWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(FixedTextWriteTest, FillsAtMostTheWidthZeroPadsAndReadsBack) {
    const WriteCase& c = GetParam();
    // Both writers: the zero-terminated one and the one with a length.
    for (int form = 0; form < 2; ++form) {
        Guarded g;
        std::memset(&g, 0xAA, sizeof g);
        if (form == 0)
            WriteFixedText(g.field, c.nullText ? nullptr : c.text.c_str());
        else
            WriteFixedText(g.field, c.text);
        EXPECT_EQ(ZQTest::Hex(std::string(g.field, 8)), ZQTest::Hex(c.field)) << "form " << form;
        EXPECT_EQ(std::string(g.before, 4), std::string(4, '\xAA'));
        EXPECT_EQ(std::string(g.after, 4), std::string(4, '\xAA'));
        EXPECT_EQ(ReadFixedText(g.field), c.field.substr(0, c.field.find('\0')));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FixedTextWriteTest,
    ::testing::Values(WriteCase{"Empty", false, "", std::string(8, '\0')},
                      WriteCase{"Null", true, "", std::string(8, '\0')},
                      WriteCase{"Shorter", false, "IF25", std::string("IF25\0\0\0\0", 8)},
                      WriteCase{"ExactlyWidthHasNoTerminator", false, "cu2601SH", "cu2601SH"},
                      WriteCase{"LongerIsCutAtWidth", false, "rb2601.SHFE", "rb2601.S"},
                      // Widths are bytes: eight GBK bytes fill the field, the ninth is cut.
                      WriteCase{"GbkBytes", false, ZQTest::Gbk("参数错误!"), ZQTest::Gbk("参数错误")}),
    [](const ::testing::TestParamInfo<WriteCase>& i) { return std::string(i.param.name); });

// Fields at the very end of an allocation: any read past them is a heap overflow
// that ASan reports, so these also prove that nothing reads beyond the width.
TEST(FixedTextRead, FullFieldsAreReadAndCopiedWithinTheirWidth) {
    std::unique_ptr<char[]> full(new char[8]);
    std::memcpy(full.get(), "ABCDEFGH", 8);
    EXPECT_EQ(ReadFixedText(full.get(), 8), "ABCDEFGH");
    EXPECT_EQ(FixedTextLength(full.get(), 8), 8u);

    // A full 16-byte source into a 13-byte target, and a zero-terminated source
    // that is not terminated within the target's width.
    auto src = std::make_unique<char[][16]>(1);
    std::memcpy(src[0], "0123456789ABCDEF", 16);
    char target[13];
    CopyFixedText(target, src[0]);
    EXPECT_EQ(std::string(target, 13), "0123456789ABC");
    char wide[4];
    WriteFixedText(wide, full.get());
    EXPECT_EQ(std::string(wide, 4), "ABCD");
}

struct PayloadCase {
    const char* name;
    std::string payload;
    size_t offset, width;
    std::string expected;
};

std::ostream& operator<<(std::ostream& os, const PayloadCase& c) { return os << c.name; }

class PayloadTextTest : public ::testing::TestWithParam<PayloadCase> {};

TEST_P(PayloadTextTest, StopsAtZeroWidthOrPayloadEnd) {
    const PayloadCase& c = GetParam();
    // Exactly the payload's bytes on the heap, no terminator after them.
    std::unique_ptr<char[]> payload(new char[c.payload.size() + 1]);
    std::memcpy(payload.get(), c.payload.data(), c.payload.size());
    payload[c.payload.size()] = 'Z';  // a byte that must never be read as text
    EXPECT_EQ(ReadPayloadText(payload.get(), c.payload.size(), c.offset, c.width), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PayloadTextTest,
    ::testing::Values(PayloadCase{"PayloadEndsInsideField", "hdrIF2601", 3, 31, "IF2601"},
                      PayloadCase{"ZeroInsideField", std::string("hdrIF\0junk", 10), 3, 31, "IF"},
                      PayloadCase{"WidthBeforePayloadEnd", "hdrIF2601", 3, 2, "IF"},
                      PayloadCase{"OffsetAtEnd", "hdr", 3, 31, ""},
                      PayloadCase{"OffsetPastEnd", "hdr", 29, 31, ""},
                      PayloadCase{"NoWidthRunsToEnd", "hdrstatement text", 3, SIZE_MAX, "statement text"}),
    [](const ::testing::TestParamInfo<PayloadCase>& i) { return std::string(i.param.name); });

TEST(FixedTextRead, NoWidthVariantAndNullPayload) {
    const std::string text = "line 1\nline 2";
    const std::string bytes = std::string(sizeof(ZQSettlementPiece), 'p') + text;
    std::unique_ptr<char[]> piece(new char[bytes.size()]);
    std::memcpy(piece.get(), bytes.data(), bytes.size());
    EXPECT_EQ(ReadPayloadText(piece.get(), bytes.size(), sizeof(ZQSettlementPiece)), text);
    EXPECT_EQ(ReadPayloadText(nullptr, 0, 0), "");
}

}  // namespace
