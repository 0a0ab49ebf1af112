// Built with the GBK execution character set, like the libraries' texts: the
// compiler's bytes, the test helper's conversion and the known bytes agree.
#include <gtest/gtest.h>

#include <string>

#include "ZQTestGbk.h"

namespace {

TEST(GbkText, CompilerAndHelperGiveTheSameBytes) {
    const std::string compiled = "参数错误";
    const std::string known = "\xb2\xce\xca\xfd\xb4\xed\xce\xf3";
    EXPECT_EQ(ZQTest::Hex(compiled), ZQTest::Hex(known));
    EXPECT_EQ(ZQTest::Hex(ZQTest::Gbk(u8"参数错误")), ZQTest::Hex(known));
    EXPECT_EQ(ZQTest::Utf8FromGbk(known), u8"参数错误");
    const std::string mixed = "账号[%s] 初始化完成.";
    EXPECT_EQ(ZQTest::Hex(ZQTest::Gbk(u8"账号[%s] 初始化完成.")), ZQTest::Hex(mixed));
}

}  // namespace
