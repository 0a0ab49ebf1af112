// Compiled with the GBK execution character set: the names and texts here are
// GBK bytes, as a server sends them.
#include "ZQTestTradeData.h"

namespace ZQTest {

namespace {

// Request ids. InstallTradeData answers each under the id plus one, so 16014 is answered as 16015.
constexpr std::int32_t kReqQryAccountInfo = 10001;
constexpr std::int32_t kReqQryExchange = 16014;
constexpr std::int32_t kReqQryInstrument = 16016;
constexpr std::int32_t kReqQryCashMovement = 16018;
constexpr std::int32_t kReqQryOrder = 16021;
constexpr std::int32_t kReqQryTrade = 16023;
constexpr std::int32_t kReqQrySubAccountFund = 16025;
constexpr std::int32_t kReqQryTradeRate = 16027;
constexpr std::int32_t kReqQryPositionSummary = 16029;
constexpr std::int32_t kReqQryNotice = 16031;

// Bytes that the library carries or must not read are filled, so that a
// conversion that drops or reads them shows.
PayloadWriter OrderWriter(const TestOrder& o, std::size_t size) {
    // The layout is packed: price takes bytes 68 to 75 and volume follows at 76, with no alignment
    // gaps. The last field, 13 bytes at 279, ends at 292, which is the smallest size a caller may
    // pass; OrderReturnRow asks for more and continues from there.
    PayloadWriter w(size);
    w.I32(0, o.orderId).Text(4, 13, o.account).Text(17, 31, o.instrument).Text(48, 16, o.loginAccount);
    w.Char(64, o.orderKind).Char(65, o.direction).Char(66, o.offsetFlag).Char(67, o.hedgeFlag);
    w.F64(68, o.price).I32(76, o.volume).Char(80, 'c').Char(81, o.status).Char(82, 'd');
    // An integer filler holds its own offset, here 87 at 87, so a wrong value in a failed
    // comparison tells which bytes were read.
    w.I32(83, o.tradedVolume).I32(87, 87).Text(91, 9, o.insertDate).Text(100, 9, o.insertTime);
    w.F64(109, 1.25).F64(117, 2.5).I32(125, 125).Text(129, 81, o.orderText).Text(210, 32, o.exchangeName);
    w.Text(242, 29, "carried242").I32(271, 271).I32(275, 275).Text(279, 13, o.orderRef);
    return w;
}

PayloadWriter TradeWriter(const TestTrade& t, std::size_t size) {
    // The first four fields match the order layout, but a 21-byte text at 64 then moves direction
    // to 85, where an order has it at 65. The common part ends at 131 + 32 = 163.
    PayloadWriter w(size);
    w.I32(0, t.tradeId).Text(4, 13, t.account).Text(17, 31, t.instrument).Text(48, 16, t.loginAccount);
    w.Text(64, 21, "trade-carried64").Char(85, t.direction).Char(86, t.offsetFlag).Char(87, t.hedgeFlag);
    w.F64(88, t.price).I32(96, t.volume).Text(100, 9, t.tradeDate).Text(109, 9, t.tradeTime);
    w.Char(118, 't').F64(119, 4.5).I32(127, 127).Text(131, 32, t.exchangeName);
    return w;
}

std::vector<std::string> PositionRows(const std::vector<TestPosition>& positions) {
    std::vector<std::string> rows;
    for (const auto& p : positions) rows.push_back(PositionRow(p));
    return rows;
}

}  // namespace

// The writer calls chain and the result converts to a string on return. The filler includes the
// id, giving \"carried41-SHFE\" for SHFE, so a filler taken from another row shows.
std::string ExchangeRow(const std::string& id, const std::string& name) {
    return PayloadWriter(70).Text(0, 9, id).Text(9, 32, name).Text(41, 29, "carried41-" + id);
}

// Offsets are packed and end at 148 + 9 = 157. volumeMultiple at 93 and maxOrderVolume at 109 have
// a double and an integer filler between them, so a reader that is off by one field gets 0.5 or
// 105.
std::string InstrumentRow(const std::string& id, const std::string& exchange, const std::string& name,
                          std::int32_t volumeMultiple, std::int32_t maxOrderVolume, const std::string& currency) {
    PayloadWriter w(157);
    w.Text(0, 31, id).Text(31, 9, exchange).Text(40, 21, "carried40").Text(61, 31, name).Char(92, '?');
    w.I32(93, volumeMultiple).F64(97, 0.5).I32(105, 105).I32(109, maxOrderVolume).Text(113, 4, currency);
    w.I32(117, 117).Text(121, 9, "c121").Text(130, 9, "c130").Text(139, 9, "c139").Text(148, 9, "c148");
    return w;
}

// The \"zzz\" fills the three bytes between the 13-byte account and the double at 16. Unlike the
// order row, this one keeps its numbers on their natural alignment.
std::string AccountInfoRow(const std::string& account, double amount, std::int32_t a, std::int32_t b) {
    return PayloadWriter(32).Text(0, 13, account).Text(13, 3, "zzz").F64(16, amount).I32(24, a).I32(28, b);
}

// The amounts sit at 20 and 28 straight after the sequence, so the doubles are not aligned to 8
// bytes.
std::string CashMovementRow(std::int32_t sequence, double amountIn, double amountOut) {
    return PayloadWriter(36).Text(0, 16, "not read bytes").I32(16, sequence).F64(20, amountIn).F64(28, amountOut);
}

std::string OrderRow(const TestOrder& order) { return OrderWriter(order, 292); }

// An order row with 24 more bytes: two doubles and two integers from 292 to 316. A field added to
// OrderWriter beyond 292 would be overwritten here.
std::string OrderReturnRow(const TestOrder& order, double frozenMargin, double frozenCommission,
                           std::int32_t closableYesterday, std::int32_t closableToday) {
    PayloadWriter w = OrderWriter(order, 316);
    w.F64(292, frozenMargin).F64(300, frozenCommission).I32(308, closableYesterday).I32(312, closableToday);
    return w;
}

std::string TradeRow(const TestTrade& trade) { return TradeWriter(trade, 163); }

// Bytes 163 to 191 are filler, then come four integers and eight doubles, ending at 264 + 8 = 272.
// Take care with the closable volumes: today's comes before yesterday's here, while the order
// return and position rows put yesterday's first.
std::string TradeReturnRow(const TestTrade& trade, const TestTradeAfter& a) {
    PayloadWriter w = TradeWriter(trade, 272);
    w.Text(163, 29, std::string(29, 'n'));
    w.I32(192, a.yesterdayVolume).I32(196, a.todayVolume).I32(200, a.closableToday).I32(204, a.closableYesterday);
    w.F64(208, a.carried).F64(216, a.openPrice).F64(224, a.positionPrice).F64(232, a.margin);
    w.F64(240, a.commission).F64(248, a.closeProfit).F64(256, a.frozenMargin).F64(264, a.frozenCommission);
    return w;
}

// Double fillers repeat their offset in the digits, so 45045 stands at 45 and 101101 at 101. They
// are large enough to stand out if a reader adds one into a balance.
std::string FundRow(const TestFund& f) {
    PayloadWriter w(170);
    w.Text(0, 13, f.account).F64(13, f.previousBalance).F64(21, f.cashIn).F64(29, f.cashOut);
    w.F64(37, f.frozenMargin).F64(45, 45045).F64(53, f.frozenCommission).F64(61, f.margin).F64(69, 69069);
    w.F64(77, f.commission).F64(85, f.closeProfit).F64(93, f.positionProfit).F64(101, 101101);
    w.F64(109, f.available).F64(117, f.withdrawable).F64(125, 125125).Char(133, 'n').F64(134, f.credit);
    w.F64(142, f.staticEquityPart).F64(150, f.marginExtra).Text(158, 4, f.currency).F64(162, f.previousCredit);
    return w;
}

std::string RateRow(const std::string& instrumentCurrency, const std::string& fundCurrency, double rate) {
    PayloadWriter w(32);
    w.Text(0, 8, "carried0").Text(8, 8, "carried8").Text(16, 4, instrumentCurrency).Text(20, 4, fundCurrency);
    return w.F64(24, rate);
}

// Packed to 97 bytes, with yesterday's figure before today's in both volume pairs. The three
// prices at 73, 81 and 89 are neighbours of the same type, so test data should give them different
// values.
std::string PositionRow(const TestPosition& p) {
    PayloadWriter w(97);
    w.Text(0, 13, p.account).Text(13, 3, "nnn").Text(16, 31, p.instrument).Char(47, p.posDirection);
    w.Char(48, p.hedgeFlag).I32(49, p.yesterdayVolume).I32(53, p.todayVolume).F64(57, p.carried);
    w.I32(65, p.closableYesterday).I32(69, p.closableToday).F64(73, p.price).F64(81, p.openPrice);
    return w.F64(89, p.positionPrice);
}

std::string AccountTextPushRow(const std::string& accountText) {
    return PayloadWriter(59).Text(0, 27, "account text push").Text(27, 32, accountText);
}

std::string FundCreditPushRow(double credit) { return PayloadWriter(24).Text(0, 16, "credit push").F64(16, credit); }

// Bytes 40 to 47 are not written here and stay as the writer created them. The status character is
// at 48, directly before the instrument.
std::string InstrumentStatusRow(const std::string& instrument, char status) {
    return PayloadWriter(100).Text(0, 40, "instrument status").Char(48, status).Text(49, 51, instrument);
}

// The row has variable length: 85 fixed bytes, then the prefix, then one terminating zero, so a
// two-byte prefix gives 88 bytes. Account and instrument are 16 and 32 bytes wide here, not 13 and
// 31 as in order rows.
std::string InsertAnswerRow(const TestInsertAnswer& a) {
    PayloadWriter w(85);
    w.Text(0, 16, a.account).Text(16, 32, a.instrument).Char(48, a.direction).Char(49, a.offsetFlag);
    w.Char(50, a.hedgeFlag).Char(51, a.orderKind).F64(52, a.price).I32(60, a.volume).Text(64, 13, a.orderRef);
    w.I32(77, a.carried77).I32(81, a.carried81);
    return w.Bytes() + a.prefix + std::string(1, '\0');
}

std::string CancelAnswerRow(const std::string& account, std::int32_t orderId) {
    return PayloadWriter(20).Text(0, 16, account).I32(16, orderId);
}

std::string PasswordRow(const std::string& account, const std::string& oldPassword, const std::string& newPassword) {
    return PayloadWriter(98).Text(0, 16, account).Text(16, 41, oldPassword).Text(57, 41, newPassword);
}

// The text follows the 29 fixed bytes with no terminating zero, so its end is known only from the
// row's length: ten bytes of text make a row of 39.
std::string SettlementPieceRow(const std::string& tradingDay, const std::string& account, std::int32_t carried,
                               const std::string& text) {
    return PayloadWriter(29).Text(0, 9, tradingDay).Text(9, 16, account).I32(25, carried).Bytes() + text;
}

std::string DepthMarketDataBytes(const std::string& instrument, double lastPrice, double fallbackPrice1,
                                 double fallbackPrice2) {
    // Only the named ranges are written; bytes 64 to 71, 80 to 87 and 96 to 111 stay as the writer
    // created them.
    PayloadWriter w(192);
    w.Text(0, 32, "20261228").Text(32, 32, instrument).F64(72, lastPrice).F64(88, fallbackPrice1);
    return w.F64(112, fallbackPrice2).Text(120, 72, "market carried");
}

// The three prices of a position differ so that a profit based on the wrong one shows. For the
// five rb2705 long lots with multiple 10, (3520 - 3480) * 10 * 5 is 2000 from the open price, but
// 1000 from the position price of 3500.
std::vector<TestPosition> StandardPositions() {
    TestPosition rbLong;
    rbLong.instrument = "rb2705";
    rbLong.posDirection = '2';
    rbLong.yesterdayVolume = 2;
    rbLong.todayVolume = 3;
    rbLong.carried = 0.75;
    rbLong.closableYesterday = 2;
    rbLong.closableToday = 3;
    rbLong.price = 3520;
    rbLong.openPrice = 3480;
    rbLong.positionPrice = 3500;

    // Starts as a copy, so the instrument, the price 3520 and carried 0.75 come from rbLong, as
    // will any field later set there. Today's volumes must therefore be reset to 0 explicitly.
    TestPosition rbShort = rbLong;
    rbShort.posDirection = '3';
    rbShort.yesterdayVolume = 1;
    rbShort.todayVolume = 0;
    rbShort.closableYesterday = 1;
    rbShort.closableToday = 0;
    rbShort.openPrice = 3560;
    rbShort.positionPrice = 3550;

    TestPosition ifLong;
    ifLong.instrument = "IF2703";
    ifLong.posDirection = '2';
    ifLong.yesterdayVolume = 1;
    ifLong.todayVolume = 1;
    ifLong.closableYesterday = 1;
    ifLong.closableToday = 1;
    ifLong.price = 3910;
    ifLong.openPrice = 3880;
    ifLong.positionPrice = 3900;

    // Yesterday's volumes are not set and keep the struct's defaults.
    TestPosition gcShort;
    gcShort.instrument = "GC2706";
    gcShort.posDirection = '3';
    gcShort.todayVolume = 2;
    gcShort.closableToday = 2;
    gcShort.price = 2390;
    gcShort.openPrice = 2410;
    gcShort.positionPrice = 2400;
    return {rbLong, rbShort, ifLong, gcShort};
}

TradeDataSet StandardTradeData() {
    TradeDataSet d;
    // The third row has a blank id, placed before a valid one so that a reader that stops there
    // misses CME.
    d.exchanges = {ExchangeRow("SHFE", "上海期货交易所"), ExchangeRow("CFFEX", "中国金融期货交易所"),
                   ExchangeRow(" ", "占位"), ExchangeRow("CME", "芝加哥商业交易所")};
    // Two rows are special cases: one id starts with a space, and zz9999 names the exchange DCE,
    // which the exchange list above does not contain. GC2706 is the one instrument in USD and
    // needs a rate from d.rates.
    d.instruments = {InstrumentRow("rb2705", "SHFE", "螺纹钢2705", 10, 500, "CNY"),
                     InstrumentRow("IF2703", "CFFEX", "沪深300指数2703", 300, 20, "CNY"),
                     InstrumentRow(" blank", "SHFE", "占位", 1, 1, "CNY"),
                     InstrumentRow("GC2706", "CME", "黄金2706", 100, 50, "USD"),
                     InstrumentRow("zz9999", "DCE", "未知交易所品种", 1, 0, "CNY")};
    d.accountInfo = {AccountInfoRow("880001", 1.5, 7, 11)};
    // Sequence 0 and the repeated sequence 1 are special cases. Counting sequences 1 and 2 once
    // each gives 5000 in and 2000 out, the same as cashIn and cashOut in the fund below; adding up
    // every row would give 10999 in.
    d.cashMovements = {CashMovementRow(0, 999, 0), CashMovementRow(1, 5000, 0), CashMovementRow(1, 5000, 0),
                       CashMovementRow(2, 0, 2000)};

    TestOrder traded;
    traded.orderId = 101;
    traded.instrument = "rb2705";
    traded.direction = '0';
    traded.offsetFlag = '0';
    traded.price = 3500;
    traded.volume = 5;
    traded.status = '0';
    traded.tradedVolume = 5;
    traded.orderText = "全部成交";
    traded.exchangeName = "上海期货交易所";
    traded.orderRef = "000000000001";
    TestOrder working;
    working.orderId = 102;
    working.instrument = "IF2703";
    working.direction = '1';
    working.offsetFlag = '1';
    working.price = 3950;
    working.volume = 1;
    working.status = '3';
    working.insertTime = "09:02:00";
    working.orderText = "未成交";
    working.exchangeName = "中国金融期货交易所";
    working.orderRef = "000000000002";
    d.orders = {OrderRow(traded), OrderRow(working)};

    TestTrade trade;
    trade.tradeId = 9001;
    trade.instrument = "rb2705";
    trade.direction = '0';
    trade.offsetFlag = '0';
    trade.price = 3500;
    trade.volume = 3;
    trade.exchangeName = "上海期货交易所";
    d.trades = {TradeRow(trade)};

    TestFund fund;
    fund.previousBalance = 100000;
    fund.previousCredit = 8000;
    fund.cashIn = 5000;
    fund.cashOut = 2000;
    fund.staticEquityPart = 300;
    fund.margin = 30000;
    fund.frozenMargin = 1500;
    fund.frozenCommission = 20;
    fund.commission = 50;
    fund.closeProfit = 1200;
    fund.positionProfit = 777;  // the server's own figure, which the chain does not take
    // This and withdrawable do not follow from the other amounts: 100000 + 5000 - 2000 - 30000
    // alone leaves 73000. A result that copies them instead of calculating is easy to spot.
    fund.available = 888;
    fund.withdrawable = 999;
    fund.credit = 10000;
    fund.marginExtra = 500;
    d.funds = {FundRow(fund)};

    // No instrument above uses HKD, so picking the wrong row shows as 0.9 in place of 7.0.
    d.rates = {RateRow("USD", "CNY", 7.0), RateRow("HKD", "CNY", 0.9)};

    std::vector<TestPosition> positions = StandardPositions();
    TestPosition unknown;
    unknown.instrument = "zz9999";
    unknown.yesterdayVolume = 1;
    unknown.closableYesterday = 1;
    unknown.price = 10;
    unknown.openPrice = 9;
    unknown.positionPrice = 9;
    // Lands between rbShort and ifLong, so valid positions follow the one whose exchange is not
    // listed. StandardPositions itself does not include it.
    positions.insert(positions.begin() + 2, unknown);
    d.positions = PositionRows(positions);

    d.notices = {"欢迎使用测试交易服务器"};
    return d;
}

// The flag '1' marks the last frame and '0' those before it, so three rows go out as '0', '0',
// '1'. An empty list still produces one frame, without a row and flagged '1', so the requester
// sees the answer end.
std::vector<std::string> AnswerFrames(std::int32_t msgId, std::int32_t requestId,
                                      const std::vector<std::string>& rows) {
    std::vector<std::string> frames;
    if (rows.empty()) return {TradeFrameBytes(msgId, requestId, '1')};
    for (std::size_t i = 0; i < rows.size(); ++i)
        frames.push_back(TradeFrameBytes(msgId, requestId, i + 1 == rows.size() ? '1' : '0', rows[i]));
    return frames;
}

void InstallTradeData(CZQTestTradeServer& server, const TradeDataSet& data) {
    const std::pair<std::int32_t, const std::vector<std::string>*> answers[] = {
        {kReqQryExchange, &data.exchanges},     {kReqQryInstrument, &data.instruments},
        {kReqQryAccountInfo, &data.accountInfo}, {kReqQryCashMovement, &data.cashMovements},
        {kReqQryOrder, &data.orders},           {kReqQryTrade, &data.trades},
        {kReqQrySubAccountFund, &data.funds},   {kReqQryTradeRate, &data.rates},
        {kReqQryPositionSummary, &data.positions}, {kReqQryNotice, &data.notices},
    };
    for (const auto& answer : answers) {
        const std::int32_t msgId = answer.first;
        std::vector<std::string> rows = *answer.second;
        // The rows are captured by value, so data may be changed or destroyed after this function
        // returns without affecting the answers. The request's own id is sent back so that the
        // client can match the answer to it.
        server.On(msgId, [msgId, rows](const TradeFrame& request) {
            return AnswerFrames(msgId + 1, request.requestId, rows);
        });
    }
}

}  // namespace ZQTest
