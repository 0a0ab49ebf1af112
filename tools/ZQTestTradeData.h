// Rows of the trade link built by offset (independently of the library's
// records), and a whole account that the scripted server answers the
// initialisation chain with.
//
// The standard data set, with values chosen so that the books can be checked by
// hand (account currency CNY, hedge flag '1' throughout):
//   exchanges  SHFE 上海期货交易所, CFFEX 中国金融期货交易所, CME 芝加哥商业交易所,
//              and a row with a blank code (skipped)
//   instruments rb2705 (SHFE, x10, max 500, CNY), IF2703 (CFFEX, x300, max 20, CNY),
//              GC2706 (CME, x100, max 50, USD), zz9999 (exchange DCE, not in the
//              book), and a row with a blank code (skipped)
//   account info 880001
//   cash       seq 0 +999 (not applied: the chain starts from sequence 0),
//              seq 1 +5000, seq 1 +5000 again (a repeat), seq 2 -2000
//   orders     101 rb2705 buy open 5 @3500 all traded; 102 IF2703 sell close 1 @3950 working
//   trades     9001 rb2705 buy open 3 @3500
//   fund       previous balance 100000, previous credit 8000, cash in 5000, out 2000,
//              static part 300 -> static equity 95300; margin 30000, frozen margin
//              1500, frozen commission 20, commission 50, close profit 1200,
//              credit 10000, margin extra 500
//   rates      CNY|USD 7.0, CNY|HKD 0.9
//   positions  (price, position price, open price; volume yesterday+today)
//              rb2705 long  3520, 3500, 3480; 2+3 -> profit 10*20*5     = 1000, open 2000
//              rb2705 short 3520, 3550, 3560; 1+0 -> profit 10*30*1     =  300, open  400
//              IF2703 long  3910, 3900, 3880; 1+1 -> profit 300*10*2    = 6000, open 18000
//              GC2706 short 2390, 2400, 2410; 0+2 -> profit 100*10*2*7  = 14000, open 28000
//              zz9999 long (dropped: its exchange is not in the book)
//              sum of profits 21300 -> equity 95300+1200+21300-50 = 117750,
//              available 117750-30000-1500-20-500+10000 = 95730
//   notices    one: 欢迎使用测试交易服务器
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZQTestTradeServer.h"

namespace ZQTest {

struct TestOrder {
    std::int32_t orderId = 0;
    std::string account = "880001";
    std::string instrument;
    std::string loginAccount = "880001";
    char orderKind = '0';
    char direction = '0';
    char offsetFlag = '0';
    char hedgeFlag = '1';
    double price = 0;
    std::int32_t volume = 0;
    char status = '3';
    std::int32_t tradedVolume = 0;
    std::string insertDate = "20261228";
    std::string insertTime = "09:01:00";
    std::string orderText;
    std::string exchangeName;
    std::string orderRef;
};

// The state a trade return reports after the trade.
struct TestTradeAfter {
    std::int32_t yesterdayVolume = 0;
    std::int32_t todayVolume = 0;
    std::int32_t closableToday = 0;
    std::int32_t closableYesterday = 0;
    double carried = 0;
    double openPrice = 0;
    double positionPrice = 0;
    double margin = 0;
    double commission = 0;
    double closeProfit = 0;
    double frozenMargin = 0;
    double frozenCommission = 0;
};

struct TestTrade {
    std::int32_t tradeId = 0;
    std::string account = "880001";
    std::string instrument;
    std::string loginAccount = "880001";
    char direction = '0';
    char offsetFlag = '0';
    char hedgeFlag = '1';
    double price = 0;
    std::int32_t volume = 0;
    std::string tradeDate = "20261228";
    std::string tradeTime = "09:01:05";
    std::string exchangeName;
};

struct TestPosition {
    std::string account = "880001";
    std::string instrument;
    char posDirection = '2';
    char hedgeFlag = '1';
    std::int32_t yesterdayVolume = 0;
    std::int32_t todayVolume = 0;
    double carried = 0;
    std::int32_t closableYesterday = 0;
    std::int32_t closableToday = 0;
    double price = 0;
    double openPrice = 0;
    double positionPrice = 0;
};

struct TestFund {
    std::string account = "880001";
    double previousBalance = 0;
    double cashIn = 0;
    double cashOut = 0;
    double frozenMargin = 0;
    double frozenCommission = 0;
    double margin = 0;
    double commission = 0;
    double closeProfit = 0;
    double positionProfit = 0;
    double available = 0;
    double withdrawable = 0;
    double credit = 0;
    double staticEquityPart = 0;
    double marginExtra = 0;
    std::string currency = "CNY";
    double previousCredit = 0;
};

// Server rows (payloads), each exactly its record's size.
std::string ExchangeRow(const std::string& id, const std::string& name);
std::string InstrumentRow(const std::string& id, const std::string& exchange, const std::string& name,
                          std::int32_t volumeMultiple, std::int32_t maxOrderVolume, const std::string& currency);
std::string AccountInfoRow(const std::string& account, double amount, std::int32_t a, std::int32_t b);
std::string CashMovementRow(std::int32_t sequence, double amountIn, double amountOut);
std::string OrderRow(const TestOrder& order);
std::string OrderReturnRow(const TestOrder& order, double frozenMargin, double frozenCommission,
                           std::int32_t closableYesterday, std::int32_t closableToday);
std::string TradeRow(const TestTrade& trade);
std::string TradeReturnRow(const TestTrade& trade, const TestTradeAfter& after);
std::string FundRow(const TestFund& fund);
std::string RateRow(const std::string& instrumentCurrency, const std::string& fundCurrency, double rate);
std::string PositionRow(const TestPosition& position);
std::string AccountTextPushRow(const std::string& accountText);
std::string FundCreditPushRow(double credit);
std::string InstrumentStatusRow(const std::string& instrument, char status);
// Answers to the host's requests. The insert answer's prefix text follows its
// 85 fixed bytes with a terminating zero; a statement piece's text follows its 29
// fixed bytes without one.
struct TestInsertAnswer {
    std::string account = "880001";
    std::string instrument;
    char direction = '0';
    char offsetFlag = '0';
    char hedgeFlag = '1';
    char orderKind = '0';
    double price = 0;
    std::int32_t volume = 0;
    std::string orderRef;
    std::int32_t carried77 = 77;
    std::int32_t carried81 = 81;
    std::string prefix;
};
std::string InsertAnswerRow(const TestInsertAnswer& answer);
std::string CancelAnswerRow(const std::string& account, std::int32_t orderId);
std::string PasswordRow(const std::string& account, const std::string& oldPassword, const std::string& newPassword);
std::string SettlementPieceRow(const std::string& tradingDay, const std::string& account, std::int32_t carried,
                               const std::string& text);
// The host's 192-byte market record.
std::string DepthMarketDataBytes(const std::string& instrument, double lastPrice, double fallbackPrice1 = 0,
                                 double fallbackPrice2 = 0);

// What the server answers each chain query with: one row per frame, the last
// frame flagged. An empty list answers with one header-only last frame.
struct TradeDataSet {
    std::vector<std::string> exchanges;
    std::vector<std::string> instruments;
    std::vector<std::string> accountInfo;
    std::vector<std::string> cashMovements;
    std::vector<std::string> orders;
    std::vector<std::string> trades;
    std::vector<std::string> funds;
    std::vector<std::string> rates;
    std::vector<std::string> positions;
    std::vector<std::string> notices;
};

TradeDataSet StandardTradeData();
std::vector<TestPosition> StandardPositions();  // the four kept rows, in answer order

// Answers every chain query of server with data (replacing earlier responders of those ids).
void InstallTradeData(CZQTestTradeServer& server, const TradeDataSet& data = StandardTradeData());
// The frames of one answer: rows in order, the last flagged '1'.
std::vector<std::string> AnswerFrames(std::int32_t msgId, std::int32_t requestId, const std::vector<std::string>& rows);

}  // namespace ZQTest
