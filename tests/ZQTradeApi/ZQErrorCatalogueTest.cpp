// The error-code catalogue: the code list, the texts hosts rely on, the
// parameter as plain data, and the 80-byte limit of errorMsg.
#include "ZQErrorCatalogue.h"
#include "ZQTestGbk.h"
#include "ZQTradeWireRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

// Counts the terminator, so a text can hold kMsg - 1 bytes.
constexpr std::size_t kMsg = ErrorCatalogue::kMsgSize;

// Formats into a field followed by a canary, checks the canary and the
// terminator, and returns the text.
std::string Format(int code, const char* param) {
    char field[kMsg + 32];
    // The fill is not zero, so a terminator found below must have been written by the call.
    std::memset(field, 0xA5, sizeof field);
    FormatErrorText(code, param, field);
    // The search stops at the field's size; a terminator that landed in the canary would not
    // count.
    const char* end = static_cast<const char*>(std::memchr(field, '\0', kMsg));
    EXPECT_NE(end, nullptr) << "code " << code << ": not terminated within the field";
    for (std::size_t i = kMsg; i < sizeof field; ++i) {
        EXPECT_EQ(static_cast<unsigned char>(field[i]), 0xA5) << "code " << code << " wrote byte " << i;
    }
    // A failed EXPECT does not stop the test, so a missing terminator yields an empty text instead
    // of a read past the array.
    return end ? std::string(static_cast<const char*>(field), end) : std::string();
}

// True when bytes is a sequence of whole GBK characters.
bool WholeGbkCharacters(const std::string& bytes) {
    // Walks from the front because a second byte can itself lie in the lead range, so a cut cannot
    // be judged from the last byte alone. D6 D0 passes, while D6 at the end fails. The value of
    // the second byte is not checked, only that it is there.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x81 && b <= 0xFE) {
            if (i + 1 >= bytes.size()) return false;
            ++i;
        }
    }
    return true;
}

// Without the cast, a signed char of 0x80 or more would be negative and pass the comparison. An
// empty text counts as ASCII.
bool Ascii(const std::string& bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Gives the table's text as stored, with "%s" still in it and no cut at the field size. A code
// that is not found gives an empty string.
std::string TextOf(int code) {
    const char* text = ErrorCatalogue::Find(code);
    return text ? std::string(text) : std::string();
}

// Both ends of a range are included, so {-1, 93} gives 95 codes. The ranges ascend without
// overlap, which makes the result sorted and lets the catalogue be compared with it row by row.
std::vector<int> ExpectedCodes() {
    const std::pair<int, int> ranges[] = {
        {-1, 93},       {101, 103},     {106, 106},     {113, 114},     {116, 116},
        {1000, 1041},   {2000, 2001},   {2004, 2009},   {2011, 2017},   {3001, 3002},
        {3005, 3007},   {3009, 3011},   {3017, 3017},   {3019, 3023},   {3026, 3026},
        {3030, 3030},   {3035, 3038},   {10001, 10071}, {11000, 11000}, {20001, 20096},
        {30001, 30066}, {40001, 40061}, {41000, 41033}, {50001, 50177}, {60001, 60203},
        {999999, 999999},
    };
    std::vector<int> codes;
    for (const auto& r : ranges) {
        for (int c = r.first; c <= r.second; ++c) codes.push_back(c);
    }
    return codes;
}

// The texts longer than the field, with their lengths in bytes.
const std::map<int, std::size_t> kLongTexts = {
    {60056, 110}, {60058, 89}, {60066, 85},  {60097, 82}, {60100, 103}, {60104, 82},
    {60105, 93},  {60106, 95}, {60111, 123}, {60115, 89}, {60152, 84},  {60183, 115},
};

// The expected text is written as UTF-8 and converted to GBK before the comparison; a null param
// means no parameter is given.
struct QuotedCase {
    int code;
    const char* param;
    const char* utf8;
};

TEST(ZQErrorCatalogue, QuotedTextsComeOutAsGbkBytes) {
    const QuotedCase cases[] = {
        {-1, nullptr, "参数错误"},
        {0, nullptr, "成功"},
        {1, nullptr, "CTP:不在已同步状态"},
        {5, nullptr, "CTP:重复的登录"},
        {90, nullptr, "CTP：查询未就绪，请稍后重试"},
        {91, nullptr, "CTP：交易所返回的错误"},
        {1000, nullptr, "CTP:银期转账：发送机构代码错误"},
        {1023, nullptr, "银行主机错"},
        {2000, nullptr, "CTP:该报盘未连接到银行"},
        {3001, nullptr, "CTP:银期换汇：取平台流水号错误"},
        {999999, nullptr, "CTP:等待银期报盘处理结果"},
        {10001, nullptr, "操作员账号或密码错误"},
        {10025, "1.5", "资金参数1.5超出设定风控指标，禁止下单"},
        {10028, "5", "可用资金不足，实际可开仓数量[5]"},
        {10029, "12", "平仓数量不足，实际可平量为[12]"},
        {10042, "3", "平今仓数量不足，实际可平量为[3]"},
        {10062, nullptr, "未初始化完成"},
        {11000, nullptr, "服务认证失败"},
        {20001, nullptr, "登录版本不允许"},
        {20096, nullptr, "出金入金审核资金不足"},
        {30001, nullptr, "登录缺少必要的信息"},
        {30066, nullptr, "未知的错误"},
        {40001, nullptr, "init Socket Version error"},
        {40009, nullptr, "在你登陆前，有其他用户使用该登陆代码登陆，请注意"},
        {41000, nullptr, "或“ ”  处理成功"},
        {41001, nullptr, "服务器已断开，请联系客服或者稍后重新登录系统"},
        {50001, nullptr, "连接服务失败"},
        {50076, nullptr, "输入错误的:"},
        {50077, nullptr, "历史行情查询参数不合法"},
        {60001, nullptr, "登入时 UserID 不一致或此 UserID 未登入"},
        {60027, nullptr, "无效的登入端口 Invalid Entry Port"},
        {60203, nullptr, "未找到对应的错误消息号"},
        // Codes the catalogue lacks.
        {94, nullptr, ""},
        {1042, nullptr, ""},
        {2002, nullptr, ""},
        {-2, nullptr, ""},
        {60204, nullptr, ""},
        {999998, nullptr, ""},
    };
    // Comparing hex keeps a failure readable, as raw GBK bytes would not print well on a UTF-8
    // terminal. The missing codes sit mostly at the edges of ranges, such as 94 after 93 and 60204
    // after 60203, and must still leave a terminated, empty field.
    for (const QuotedCase& c : cases) {
        EXPECT_EQ(ZQTest::Hex(Format(c.code, c.param)), ZQTest::Hex(ZQTest::Gbk(c.utf8)))
            << "code " << c.code;
    }
}

TEST(ZQErrorCatalogue, MinusOneShowsBadParameterNotTheTableRow) {
    // The table keeps its own row for -1; only the formatted text differs.
    EXPECT_EQ(TextOf(-1), ZQTest::Gbk("未知错误"));
    // A parameter is passed here to show that it does not alter the text.
    EXPECT_EQ(Format(-1, "x"), ZQTest::Gbk("参数错误"));
}

TEST(ZQErrorCatalogue, LongestTextIsQuotedInFull) {
    // Read through TextOf, since Format would cut these 123 bytes to 80.
    EXPECT_EQ(TextOf(60111), ZQTest::Gbk("交易指示批核请求进行中,请等候或先删除现有之请求 Order approval "
                                         "requesting, please wait or delete the existing request first"));
}

TEST(ZQErrorCatalogue, ParameterIsBoundedToTenBytes) {
    // Exactly ten bytes and no terminator: ASan reports a read past them.
    std::unique_ptr<char[]> param(new char[ErrorCatalogue::kParamSize]);
    std::memcpy(param.get(), "1234567890", ErrorCatalogue::kParamSize);
    EXPECT_EQ(Format(10028, param.get()), ZQTest::Gbk("可用资金不足，实际可开仓数量[1234567890]"));

    // The terminator lies beyond the tenth byte, so the limit ends the parameter and "EXTRA" is
    // dropped.
    const char longer[] = "1234567890EXTRA";
    EXPECT_EQ(Format(10028, longer), ZQTest::Gbk("可用资金不足，实际可开仓数量[1234567890]"));

    // Here the terminator comes before the limit: the parameter ends after "42" and the 999 behind
    // it must not show.
    const char early[] = "42\0" "999";
    EXPECT_EQ(Format(10028, early), ZQTest::Gbk("可用资金不足，实际可开仓数量[42]"));
    // A null and an empty parameter both replace "%s" with nothing, so the brackets stay, empty.
    EXPECT_EQ(Format(10028, nullptr), ZQTest::Gbk("可用资金不足，实际可开仓数量[]"));
    EXPECT_EQ(Format(10028, ""), ZQTest::Gbk("可用资金不足，实际可开仓数量[]"));
}

TEST(ZQErrorCatalogue, ParameterIsDataNotFormat) {
    // The percent signs come out unchanged: "%%" does not shrink to one, and the "%s" brought in
    // by the parameter is not replaced in turn.
    EXPECT_EQ(Format(10028, "%s%n%x%%"), ZQTest::Gbk("可用资金不足，实际可开仓数量[%s%n%x%%]"));
    // A text without "%s" ignores the parameter.
    EXPECT_EQ(Format(5, "%n%n%n"), ZQTest::Gbk("CTP:重复的登录"));
}

TEST(ZQErrorCatalogue, LongTextsStopAtEightyBytesInsideTheField) {
    for (const auto& entry : kLongTexts) {
        // The equality with a plain 80-byte prefix holds because no character in these rows
        // straddles the 80th byte; one that did would be dropped whole and leave 79. A changed
        // text can therefore fail here even when the cut works.
        std::string full = TextOf(entry.first);
        std::string shown = Format(entry.first, "0123456789");
        EXPECT_EQ(shown.size(), kMsg - 1) << "code " << entry.first;
        EXPECT_EQ(shown, full.substr(0, kMsg - 1)) << "code " << entry.first;
        EXPECT_TRUE(WholeGbkCharacters(shown)) << "code " << entry.first;
    }
}

TEST(ZQErrorCatalogue, FillsTheFieldsOfHeaderAndAnswerInfo) {
    ZQTradeMsgHeader header;
    std::memset(&header, 0, sizeof header);
    // All bytes of errorParam are digits with no terminator, so the formatter has to stop at the
    // parameter's size by itself.
    std::memcpy(header.errorParam, "9876543210", sizeof header.errorParam);  // full field
    header.errorId = 10029;
    ZQRspInfo rsp;
    std::memset(&rsp, 0xA5, sizeof rsp);
    FormatErrorText(header.errorId, header.errorParam, rsp.errorMsg);
    EXPECT_STREQ(rsp.errorMsg, ZQTest::Gbk("平仓数量不足，实际可平量为[9876543210]").c_str());

    // Refilled so that neither the text nor the terminator of the previous call can satisfy the
    // next checks.
    std::memset(&rsp, 0xA5, sizeof rsp);
    FormatErrorText(60111, header.errorParam, rsp.errorMsg);
    EXPECT_EQ(std::strlen(rsp.errorMsg), sizeof rsp.errorMsg - 1);
    // A write that strayed into the reserved bytes would show as a value other than the fill.
    for (unsigned char b : rsp.reserved85) EXPECT_EQ(b, 0xA5);
}

TEST(ZQErrorCatalogue, CutKeepsWholeGbkCharacters) {
    // Render takes the text directly, so made-up texts can put a character exactly on the
    // boundary. The param pointers refer to param5, which must outlive the cases.
    struct CutCase {
        std::string text;
        const char* param;
        std::string expected;
    };
    const std::string zhong = ZQTest::Gbk("中");
    const std::string param5 = ZQTest::Gbk("一二三四五");  // ten bytes
    // With 70 letters and "[" 71 bytes are used and 9 remain: four two-byte characters reach 79
    // and the fifth would end at 81. The output ends there, and "]" is not put into the byte left
    // over. With 68 letters, 68 + 1 + 10 + 1 is exactly 80 and everything stays.
    const CutCase cases[] = {
        // A character across the 80th byte is dropped whole.
        {std::string(79, 'a') + ZQTest::Gbk("中文"), nullptr, std::string(79, 'a')},
        // One that ends on the 80th byte stays.
        {std::string(78, 'a') + ZQTest::Gbk("中文"), nullptr, std::string(78, 'a') + zhong},
        // The parameter's characters are not split either.
        {std::string(70, 'a') + "[%s]", param5.c_str(), std::string(70, 'a') + "[" + ZQTest::Gbk("一二三四")},
        {std::string(68, 'a') + "[%s]", param5.c_str(), std::string(68, 'a') + "[" + param5 + "]"},
        // Plain ASCII runs to exactly 80 bytes.
        {std::string(100, 'b'), nullptr, std::string(80, 'b')},
    };
    for (const CutCase& c : cases) {
        char field[kMsg + 16];
        std::memset(field, 0xA5, sizeof field);
        ErrorCatalogue::Render(c.text.c_str(), c.param, field);
        // Must be an ASSERT, because Hex and strlen below read up to the terminator.
        ASSERT_NE(std::memchr(field, '\0', kMsg), nullptr);
        EXPECT_EQ(ZQTest::Hex(field), ZQTest::Hex(c.expected));
        // Stricter than Format: the bytes between the terminator and the end of the field must be
        // untouched too, so padding the field with zeros would fail.
        for (std::size_t i = std::strlen(field) + 1; i < sizeof field; ++i) {
            EXPECT_EQ(static_cast<unsigned char>(field[i]), 0xA5) << "byte " << i;
        }
    }
}

TEST(ZQErrorCatalogue, NullFieldIsLeftAlone) {
    // Covers a text with a parameter, the special text of -1 and a code not in the table. There is
    // nothing to compare; the calls only have to return without touching the null pointer.
    FormatErrorText(10028, "5", nullptr);
    FormatErrorText(-1, nullptr, nullptr);
    FormatErrorText(94, nullptr, nullptr);
}

TEST(ZQErrorCatalogue, CodeListIsExactAndSorted) {
    std::vector<int> expected = ExpectedCodes();
    // Guards the expected list itself against a mistyped range. The size check after it has to
    // stop the test, since the loop indexes the catalogue by the list's length.
    ASSERT_EQ(expected.size(), 889u);
    ASSERT_EQ(ErrorCatalogue::Size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The order must be strictly ascending, which also rules out duplicate codes. The last
        // check compares addresses, not characters: Find must return the row's own text pointer.
        ASSERT_EQ(ErrorCatalogue::At(i).code, expected[i]) << "row " << i;
        if (i > 0) {
            ASSERT_LT(ErrorCatalogue::At(i - 1).code, ErrorCatalogue::At(i).code);
        }
        // The lookup finds every row.
        ASSERT_EQ(ErrorCatalogue::Find(expected[i]), ErrorCatalogue::At(i).text);
    }
}

TEST(ZQErrorCatalogue, TextsFitTheFieldExceptTheTwelveLongOnes) {
    std::size_t longCount = 0;
    for (std::size_t i = 0; i < ErrorCatalogue::Size(); ++i) {
        const ZQErrorText& row = ErrorCatalogue::At(i);
        std::string text = row.text;
        // Only code 0 may have an empty text in the table.
        EXPECT_FALSE(text.empty() && row.code != 0) << "code " << row.code;
        EXPECT_NO_THROW(ZQTest::Utf8FromGbk(text)) << "code " << row.code << " is not GBK";
        EXPECT_TRUE(WholeGbkCharacters(text)) << "code " << row.code;
        // A row absent from kLongTexts has to fit in 80 bytes, so a new long text must be entered
        // there with its length.
        auto longText = kLongTexts.find(row.code);
        if (longText == kLongTexts.end()) {
            EXPECT_LE(text.size(), kMsg - 1) << "code " << row.code;
            continue;
        }
        ++longCount;
        EXPECT_EQ(text.size(), longText->second) << "code " << row.code;
        // Past the 80th byte only the English part remains.
        EXPECT_TRUE(Ascii(text.substr(kMsg - 1))) << "code " << row.code;
    }
    // Without this count, a long code that vanished from the table would go unnoticed, as the loop
    // visits only existing rows.
    EXPECT_EQ(longCount, kLongTexts.size());
}

TEST(ZQErrorCatalogue, OnlyTheFourParameterRowsHoldPercent) {
    const int withParam[] = {10025, 10028, 10029, 10042};
    for (std::size_t i = 0; i < ErrorCatalogue::Size(); ++i) {
        const ZQErrorText& row = ErrorCatalogue::At(i);
        std::string text = row.text;
        bool expectParam = std::find(std::begin(withParam), std::end(withParam), row.code) != std::end(withParam);
        // Exactly one percent sign together with a "%s" means that the sign belongs to the
        // placeholder, so these rows hold no other percent sign.
        std::size_t percents = static_cast<std::size_t>(std::count(text.begin(), text.end(), '%'));
        if (expectParam) {
            EXPECT_EQ(percents, 1u) << "code " << row.code;
            EXPECT_NE(text.find("%s"), std::string::npos) << "code " << row.code;
        } else {
            EXPECT_EQ(percents, 0u) << "code " << row.code;
        }
    }
}

TEST(ZQErrorCatalogue, FamiliesKeepTheirLanguage) {
    const std::string ctp = "CTP:";
    const std::string ctpFullWidth = ZQTest::Gbk("CTP：");
    const std::string inputPrefix = ZQTest::Gbk("输入错误的:");
    // Counts only the prefix with the ASCII colon. The full-width colon is a different, two-byte
    // character, so 90 and 91 do not add to it.
    std::size_t ctpPrefixed = 0;
    for (std::size_t i = 0; i < ErrorCatalogue::Size(); ++i) {
        const ZQErrorText& row = ErrorCatalogue::At(i);
        const int c = row.code;
        std::string text = row.text;
        // The range spans gaps between the code groups, which is harmless because only rows in the
        // table are visited.
        if ((c >= 1 && c <= 3038) || c == 999999) {
            if (c == 90 || c == 91) {
                EXPECT_EQ(text.compare(0, ctpFullWidth.size(), ctpFullWidth), 0) << "code " << c;
            } else if (c == 1023) {
                EXPECT_EQ(text.find("CTP"), std::string::npos);
            } else {
                EXPECT_EQ(text.compare(0, ctp.size(), ctp), 0) << "code " << c;
            }
            if (text.compare(0, ctp.size(), ctp) == 0) ++ctpPrefixed;
        }
        // 40009 and 40010 are left out of the English ranges; the text of 40009 is Chinese. Rows
        // outside these ranges may still be plain ASCII, as that is not tested.
        bool english = (c >= 40001 && c <= 40008) || (c >= 40011 && c <= 40020) || (c >= 60005 && c <= 60026);
        if (english) {
            EXPECT_TRUE(Ascii(text)) << "code " << c;
        }
        // These rows must say something after the prefix, whereas 50076 is the bare prefix,
        // checked after the loop.
        if (c >= 50025 && c <= 50075) {
            EXPECT_EQ(text.compare(0, inputPrefix.size(), inputPrefix), 0) << "code " << c;
            EXPECT_GT(text.size(), inputPrefix.size()) << "code " << c;
        }
    }
    // The family has 178 rows; without 90, 91 and 1023 that leaves 175.
    EXPECT_EQ(ctpPrefixed, 175u);
    EXPECT_EQ(TextOf(50076), inputPrefix);
}

// The callback thread runs until the process ends; the texts must stay
// readable while the process exits around it.
void FormatWhileExiting() {
#if !defined(_WIN32)
    alarm(10);  // a sanitizer report during exit can hang; end the child instead
#endif
    const std::string expected = ZQTest::Gbk("CTP:重复的登录");
    // Zero-filled, so the copied text is terminated although only its characters are copied.
    char want[kMsg] = {};
    std::memcpy(want, expected.data(), expected.size());
    std::atomic<bool> started{false};
    // The thread gets its own copy of want but refers to started, which stays valid because this
    // function never returns: std::exit does not destroy the locals of its caller.
    std::thread([&started, want]() {
        char field[kMsg];
        for (long n = 0;; ++n) {
            FormatErrorText(5, nullptr, field);
            // The comparison includes the terminator. _Exit ends the process at once with 3, even
            // while the main thread is already inside std::exit.
            if (std::memcmp(field, want, std::strlen(want) + 1) != 0) std::_Exit(3);
            // Signals only after a thousand good rounds, so that the exit begins while the loop is
            // in full swing.
            if (n == 1000) started.store(true);
        }
    }).detach();
    // Waits roughly two seconds at least before giving up; a thread that has not got going by then
    // ends the child with 4.
    for (int i = 0; i < 2000 && !started.load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::exit(started.load() ? 0 : 4);
}

TEST(ZQErrorCatalogueDeathTest, TextsStayReadableDuringProcessExit) {
    // This style runs the test binary afresh for the child instead of continuing from a fork, so
    // the child starts without threads left over from the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only a normal exit with 0 passes: a wrong text (3), a late thread (4) and death by the alarm
    // signal all fail.
    EXPECT_EXIT(FormatWhileExiting(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
