// The trading library's own texts, as GBK bytes.
#pragma once

namespace ZQTradeTexts {
extern const char* const kLoggingIn;         // "账号[%s] 登录中..."
extern const char* const kConnected;         // "账号[%s] 与服务器连接成功."
extern const char* const kQueryingOrders;    // "账号[%s] 正在查询委托信息..."
extern const char* const kOrdersDone;        // "账号[%s] 完成查询委托信息."
extern const char* const kQueryingTrades;    // "账号[%s] 正在查询成交信息..."
extern const char* const kTradesDone;        // "账号[%s] 完成查询成交信息."
extern const char* const kQueryingPositions; // "账号[%s] 正在查询持仓汇总信息..."
extern const char* const kPositionsDone;     // "账号[%s] 完成查询持仓汇总信息."
extern const char* const kReady;             // "账号[%s] 初始化完成."
extern const char* const kTradingDayChanged; // "交易日变更，登录失败"
extern const char* const kAppId;             // "Morvale_Terminal_4.3"
}  // namespace ZQTradeTexts
