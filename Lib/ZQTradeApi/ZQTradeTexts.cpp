// Compiled with the GBK execution character set: these literals are GBK bytes.
#include "ZQTradeTexts.h"

namespace ZQTradeTexts {
const char* const kLoggingIn = "账号[%s] 登录中...";
const char* const kConnected = "账号[%s] 与服务器连接成功.";
const char* const kQueryingOrders = "账号[%s] 正在查询委托信息...";
const char* const kOrdersDone = "账号[%s] 完成查询委托信息.";
const char* const kQueryingTrades = "账号[%s] 正在查询成交信息...";
const char* const kTradesDone = "账号[%s] 完成查询成交信息.";
const char* const kQueryingPositions = "账号[%s] 正在查询持仓汇总信息...";
const char* const kPositionsDone = "账号[%s] 完成查询持仓汇总信息.";
const char* const kReady = "账号[%s] 初始化完成.";
const char* const kTradingDayChanged = "交易日变更，登录失败";
const char* const kAppId = "Morvale_Terminal_4.3";
}  // namespace ZQTradeTexts
