// A trading object logged in to the scripted server that answers the chain with
// the standard data set (tools/ZQTestTradeData.h), and the records that data set
// must leave in the books, built by offset from hand-computed values.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ZQTestGbk.h"
#include "ZQTestPayload.h"
#include "ZQTestTradeData.h"
#include "ZQTestTradeServer.h"
#include "ZQTradeApi.h"
#include "ZQTradeBytes.h"
#include "ZQTradeTestSupport.h"

namespace ZQTest {

constexpr int kChainWait = 5000;
const char* const kAccountText = "Test Account";  // the scripted server's login answer

inline std::string PositionBytes(const TestPosition& p, const std::string& exchangeName,
                                 const std::string& instrumentName, double lastPrice, double profit,
                                 double openProfit, const std::string& accountText = kAccountText) {
    PayloadWriter w(209);
    w.Text(0, 13, p.account).Text(13, 32, accountText).Text(45, 32, exchangeName).Text(77, 31, instrumentName);
    w.Text(108, 31, p.instrument).Char(139, p.posDirection).Char(140, p.hedgeFlag);
    w.I32(141, p.yesterdayVolume).I32(145, p.todayVolume).F64(149, p.carried).F64(157, profit).F64(165, openProfit);
    w.I32(173, p.closableToday + p.closableYesterday).F64(177, lastPrice).F64(185, p.openPrice);
    w.F64(193, p.positionPrice).I32(201, p.closableToday).I32(205, p.closableYesterday);
    return w;
}

struct FundFigures {
    std::string account = "880001";
    std::string accountText = kAccountText;
    double cashIn = 5000, cashOut = 2000, frozenMargin = 1500, frozenCommission = 20, margin = 30000;
    double commission = 50, closeProfit = 1200, positionProfit = 21300;
    double available = 95730, withdrawable = 95730, staticEquity = 95300, equity = 117750;
    double marginExtra = 500;  // not in the record: it enters the risk ratio
    std::string currency = "CNY";
    double previousBalance = 100000, previousCredit = 8000, credit = 10000;

    // Rules that move equity without recomputing the ratio leave it at this value.
    std::optional<double> riskRatio;

    double RiskRatio() const { return riskRatio ? *riskRatio : (marginExtra + margin) * 100 / equity; }
    std::string Bytes() const {
        PayloadWriter w(178);
        w.Text(0, 13, account).Text(13, 32, accountText).F64(45, cashIn).F64(53, cashOut);
        w.F64(61, frozenMargin).F64(69, frozenCommission).F64(77, margin).F64(85, commission);
        w.F64(93, closeProfit).F64(101, positionProfit).F64(109, available).F64(117, withdrawable);
        w.F64(125, staticEquity).F64(133, equity).F64(141, RiskRatio()).Text(150, 4, currency);
        w.F64(154, previousBalance).F64(162, previousCredit).F64(170, credit);
        return w;
    }
};

// The positions book after the standard chain, in key order.
inline std::vector<std::pair<std::string, std::string>> StandardPositionBook() {
    const std::vector<TestPosition> rows = StandardPositions();  // rb long, rb short, IF long, GC short
    const std::string shfe = Gbk("上海期货交易所"), rb = Gbk("螺纹钢2705");
    return {
        {"GC2706|3|1|", PositionBytes(rows[3], Gbk("芝加哥商业交易所"), Gbk("黄金2706"), 2390, 14000, 28000)},
        {"IF2703|2|1|", PositionBytes(rows[2], Gbk("中国金融期货交易所"), Gbk("沪深300指数2703"), 3910, 6000, 18000)},
        {"rb2705|2|1|", PositionBytes(rows[0], shfe, rb, 3520, 1000, 2000)},
        {"rb2705|3|1|", PositionBytes(rows[1], shfe, rb, 3520, 300, 400)},
    };
}

inline std::string MarketData(const std::string& instrument, double last, double fallback1 = 0,
                              double fallback2 = 0) {
    return DepthMarketDataBytes(instrument, last, fallback1, fallback2);
}

class TradeChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        InstallTradeData(server, Data());
        api.reset(new CZQTradeApi);
        api->SetTradeSpi(&spi);
    }
    void TearDown() override { api.reset(); }
    virtual TradeDataSet Data() const { return StandardTradeData(); }

    // Logs in and waits for the chain's final line.
    void LoginReady() {
        ASSERT_EQ(api->Login(server.Address().c_str(), "acct01", "secret"), 0);
        ASSERT_TRUE(WaitDoneLines(1));
    }
    bool WaitDoneLines(size_t count) {
        return WaitUntil([&] { return DoneLines() >= count; }, kChainWait);
    }
    size_t DoneLines() {
        size_t n = 0;
        for (auto& e : log.Named("OnProgress"))
            if (e.flag) ++n;
        return n;
    }
    // Drops the link; the library reconnects and logs in again by itself.
    void DropLink(int reconnections = 1) {
        server.CloseLink();
        ASSERT_TRUE(log.Wait("OnServerDisconnected", static_cast<size_t>(reconnections), kChainWait));
        ASSERT_TRUE(server.WaitConnections(reconnections + 1, kChainWait));
    }
    // The answer to msgId comes only on the first connection; later ones wait for Release.
    void HoldAfterFirstConnection(std::int32_t msgId, std::vector<std::string> rows) {
        server.On(msgId, [msgId, rows](const TradeFrame& request) {
            if (request.conn != 0) return std::vector<std::string>{};
            return AnswerFrames(msgId + 1, request.requestId, rows);
        });
    }
    void Release(std::int32_t msgId, const std::vector<std::string>& rows) {
        auto asked = server.FramesWithId(msgId);
        ASSERT_FALSE(asked.empty());
        for (auto& frame : AnswerFrames(msgId + 1, asked.back().requestId, rows)) server.Push(frame);
    }

    template <typename F>
    auto Locked(F&& f) {
        std::lock_guard<std::recursive_mutex> lock(api->BookLock());
        return f(api->Books());
    }
    std::string FundBytes() {
        return Locked([](CZQTradeBooks& b) { return BytesOf(b.fund); });
    }
    ZQFundInfo Fund() {
        return Locked([](CZQTradeBooks& b) { return b.fund; });
    }
    std::vector<std::pair<std::string, std::string>> PositionBook() {
        return Locked([](CZQTradeBooks& b) {
            std::vector<std::pair<std::string, std::string>> out;
            for (auto& e : b.Positions()) out.emplace_back(e.first, BytesOf(e.second));
            return out;
        });
    }
    // The fund's position profit against the sum over the positions book.
    std::pair<double, double> ProfitAndSum() {
        return Locked([](CZQTradeBooks& b) {
            double sum = 0;
            for (auto& e : b.Positions()) sum += e.second.positionProfit;
            const double profit = b.fund.positionProfit;  // packed: by value
            return std::make_pair(profit, sum);
        });
    }
    void PushMarketData(const std::string& bytes) {
        ZQDepthMarketData md;
        std::memcpy(&md, bytes.data(), sizeof md);
        api->PushDepthMarketData(&md);
    }
    // Host events from index mark on, without progress lines.
    std::vector<std::string> NamesSince(size_t mark) {
        std::vector<std::string> names;
        auto events = log.Events();
        for (size_t i = mark; i < events.size(); ++i)
            if (events[i].name != "OnProgress") names.push_back(events[i].name);
        return names;
    }

    CZQTestTradeServer server;
    HostLog log;
    RecordingSpi spi{log};
    std::unique_ptr<CZQTradeApi> api;
};

}  // namespace ZQTest
