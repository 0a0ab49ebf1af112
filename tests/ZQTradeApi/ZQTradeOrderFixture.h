// A trading object ready on the standard data set plus one instrument with a
// small order limit (cu2707, at most 100 a order) held long 30+250 and short
// 10+10, and the means to read the order and cancel frames it sends.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ZQTradeChainFixture.h"

namespace ZQTest {

constexpr char kHedge = '1';

inline TestPosition CuPosition(char posDirection, std::int32_t yesterday, std::int32_t today) {
    TestPosition p;
    p.instrument = "cu2707";
    p.posDirection = posDirection;
    p.yesterdayVolume = p.closableYesterday = yesterday;
    p.todayVolume = p.closableToday = today;
    p.price = 70000;
    p.openPrice = p.positionPrice = 70000;
    return p;
}

// The standard data set's positions and the two cu2707 ones.
inline std::vector<TestPosition> OrderTestPositions() {
    std::vector<TestPosition> positions = StandardPositions();
    positions.push_back(CuPosition('2', 30, 250));
    positions.push_back(CuPosition('3', 10, 10));
    return positions;
}

inline TradeDataSet OrderTestData() {
    TradeDataSet d = StandardTradeData();
    d.instruments.push_back(InstrumentRow("cu2707", "SHFE", Gbk("铜2707"), 5, 100, "CNY"));
    d.positions.push_back(PositionRow(CuPosition('2', 30, 250)));
    d.positions.push_back(PositionRow(CuPosition('3', 10, 10)));
    return d;
}

inline std::string OrderRefText(std::int32_t ref) {
    char text[16];
    std::snprintf(text, sizeof text, "%012d", ref);
    return text;
}

// The 81-byte insert request, laid out by offset.
inline std::string InsertPayload(const std::string& instrument, char direction, char offsetFlag, std::int32_t volume,
                                 std::int32_t ref, char orderKind, double price = 0, std::int32_t orderParam = 0,
                                 char hedgeFlag = kHedge, const std::string& account = "acct01") {
    PayloadWriter w(81);
    w.Text(0, 16, account).Text(16, 32, instrument).Char(48, direction).Char(49, offsetFlag).Char(50, hedgeFlag);
    w.Char(51, orderKind).F64(52, price).I32(60, orderParam).I32(64, volume).Text(68, 13, OrderRefText(ref));
    return w;
}

inline std::string CancelPayload(std::int32_t orderId) { return CancelAnswerRow("acct01", orderId); }

// The order and cancel frames expected, order references counted from first.
class ExpectedOrders {
public:
    explicit ExpectedOrders(std::int32_t firstRef = 1, char orderKind = '1') : ref(firstRef - 1), kind(orderKind) {}
    ExpectedOrders& Insert(const std::string& instrument, char direction, char offsetFlag, std::int32_t volume) {
        frames.emplace_back(MsgReqOrderInsert, InsertPayload(instrument, direction, offsetFlag, volume, ++ref, kind));
        return *this;
    }
    // One insert per piece.
    ExpectedOrders& Pieces(const std::string& instrument, char direction, char offsetFlag,
                           std::vector<std::int32_t> volumes) {
        for (std::int32_t v : volumes) Insert(instrument, direction, offsetFlag, v);
        return *this;
    }
    ExpectedOrders& Cancel(std::int32_t orderId) {
        frames.emplace_back(MsgReqCancelOrderAction, CancelPayload(orderId));
        return *this;
    }
    std::vector<std::pair<std::int32_t, std::string>> frames;

private:
    std::int32_t ref;
    char kind;
};

// Readable form of an order or cancel payload, for failure messages.
inline std::string Describe(std::int32_t msgId, const std::string& payload) {
    PayloadReader r(payload);
    if (msgId == MsgReqCancelOrderAction) return "cancel " + std::to_string(r.I32(16));
    return "insert " + r.Text(16, 32) + " dir " + r.Char(48) + " off " + r.Char(49) + " hedge " + r.Char(50) +
           " kind " + r.Char(51) + " vol " + std::to_string(r.I32(64)) + " ref " + r.Text(68, 13);
}

class TradeOrdersTest : public TradeChainTest {
protected:
    TradeDataSet Data() const override { return OrderTestData(); }

    // Pushes one frame and waits until the callback thread is past it.
    void PushSettled(const std::string& frame) {
        const size_t seen = log.Named("OnRspLogout").size();
        server.Push(frame);
        server.Push(TradeFrameBytes(MsgRspLogout, 0, '1'));
        ASSERT_TRUE(log.Wait("OnRspLogout", seen + 1, kChainWait));
    }
    void PushOrderReturn(const TestOrder& order, std::int32_t closableYesterday, std::int32_t closableToday) {
        PushSettled(TradeFrameBytes(MsgRtnOrder, 0, '1', OrderReturnRow(order, 1500, 20, closableYesterday, closableToday)));
    }

    // The order and cancel frames sent since the last call. A marker request
    // sent after them bounds the wait: frames of one link arrive in order, and
    // so do the server's answers, so once the marker's answer is in, so are
    // the answers to everything sent before it.
    std::vector<TradeFrame> NewOrderFrames() {
        const size_t markers = server.FramesWithId(MsgReqQryConfirmSettlementInfo).size();
        const size_t answered = log.Named("OnRspQryConfirmSettlementInfo").size();
        EXPECT_EQ(api->ReqQryConfirmSettlementInfo(), 0);
        EXPECT_TRUE(server.WaitFrames(MsgReqQryConfirmSettlementInfo, markers + 1, kChainWait));
        EXPECT_TRUE(log.Wait("OnRspQryConfirmSettlementInfo", answered + 1, kChainWait));
        std::vector<TradeFrame> out;
        auto all = server.Frames();
        for (size_t i = seenFrames; i < all.size(); ++i)
            if (all[i].msgId == MsgReqOrderInsert || all[i].msgId == MsgReqCancelOrderAction) out.push_back(all[i]);
        seenFrames = all.size();
        return out;
    }
    // Compares the frames sent since the last call with the expected ones,
    // readably first, then byte for byte; request ids follow one another.
    void ExpectOrders(const ExpectedOrders& expected) {
        auto frames = NewOrderFrames();
        std::vector<std::string> got, want;
        for (auto& f : frames) got.push_back(Describe(f.msgId, f.payload));
        for (auto& e : expected.frames) want.push_back(Describe(e.first, e.second));
        EXPECT_EQ(got, want);
        if (frames.size() != expected.frames.size()) return;
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].msgId, expected.frames[i].first);
            EXPECT_EQ(Hex(frames[i].payload), Hex(expected.frames[i].second)) << i;
            EXPECT_EQ(frames[i].account, std::string("acct01") + std::string(10, '\0'));
            if (i > 0) {
                EXPECT_EQ(frames[i].requestId, frames[i - 1].requestId + 1) << i;
            }
        }
    }
    void SkipSentFrames() { NewOrderFrames(); }

    size_t seenFrames = 0;
};

}  // namespace ZQTest
