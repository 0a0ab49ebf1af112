// Order entry and the position operations on the wire: references, pieces at
// the instrument's limit, closing, reversing and locking, cancels and the
// re-close after ClearAllPosition, the parked reversal, and the result codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "ZQPlatformTime.h"
#include "ZQTestClock.h"
#include "ZQTestTradeDesk.h"
#include "ZQTradeOrderFixture.h"

namespace {

using namespace ZQTest;

// Every position of the order test data closed, in key order: today's part
// with '3' first, then the rest with '1', in pieces of at most the limit.
void AllClosed(ExpectedOrders& e) {
    // Capitals sort before small letters in byte order, so GC2706 and IF2703 come before cu2707,
    // and within an instrument the long side ('2') comes before the short one ('3'). A long
    // position is closed with direction '1', a short one with '0'.
    e.Insert("GC2706", '0', '3', 2);
    e.Insert("IF2703", '1', '3', 1).Insert("IF2703", '1', '1', 1);
    // Today's 250 go out as 100, 100 and 50. The 30 older lots need an order of their own, because
    // their offset flag differs and a piece cannot mix the two.
    e.Pieces("cu2707", '1', '3', {100, 100, 50}).Insert("cu2707", '1', '1', 30);
    e.Insert("cu2707", '0', '3', 10).Insert("cu2707", '0', '1', 10);
    e.Insert("rb2705", '1', '3', 3).Insert("rb2705", '1', '1', 2);
    e.Insert("rb2705", '0', '1', 1);
}

TEST_F(TradeOrdersTest, AnOrderGoesOutWithTheNextReferenceAndItsOwnRequestId) {
    LoginReady();
    SkipSentFrames();
    // Starts at a value that is no reference, so the check for 1 proves that the call wrote it.
    int ref = -1;
    ASSERT_EQ(api->ReqOrderInsert("rb2705", '0', '0', '1', 3, '2', 3505.5, 7, &ref), 0);
    EXPECT_EQ(ref, 1);
    // Read straight after the call, while the counter still holds the first order's request id.
    // NewOrderFrames sends its marker request only after both orders, so the second order's id is
    // exactly one higher.
    const std::int32_t requestId = api->RequestCounter();
    // An instrument code is cut to its 32-byte field; no reference is asked for.
    const std::string longCode(40, 'i');
    ASSERT_EQ(api->ReqOrderInsert(longCode.c_str(), '1', '3', '2', 1, '0', 0.0, 0, nullptr), 0);
    auto frames = NewOrderFrames();
    ASSERT_EQ(frames.size(), 2u);
    const TradeFrame& f = frames[0];
    // A frame is 43 bytes of header and the 81-byte insert request, 124 in all.
    EXPECT_EQ(f.totalLength, 43 + 81);
    EXPECT_EQ(f.raw.size(), 124u);
    EXPECT_EQ(f.requestId, requestId);
    EXPECT_EQ(f.lastFlag, '\0');
    EXPECT_EQ(f.account, std::string("acct01") + std::string(10, '\0'));
    EXPECT_EQ(Hex(f.payload), Hex(InsertPayload("rb2705", '0', '0', 3, 1, '2', 3505.5, 7)));
    // The reference field is 13 bytes: twelve digits padded with zeros, then the terminator.
    EXPECT_EQ(f.payload.substr(68, 13), std::string("000000000001") + '\0');
    // Passing no place for the reference does not save one: the second order still carries
    // reference 2. Its hedge flag '2' has to be given, since the helper defaults to kHedge.
    EXPECT_EQ(Hex(frames[1].payload), Hex(InsertPayload(longCode.substr(0, 32), '1', '3', 1, 2, '0', 0, 0, '2')));
    EXPECT_EQ(frames[1].requestId, requestId + 1);
}

// One call of a position operation and what it must put on the wire. A null sent means that no
// order or cancel frame may go out at all, and result is the code the call itself returns.
struct OperationCase {
    const char* name;
    std::function<int(CZQTradeApi&)> run;
    int result;
    std::function<void(ExpectedOrders&)> sent;
    // The order kind expected in the frames. It is kept apart from the argument inside run, which
    // may have higher bits set that must not reach the wire.
    char kind;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in messages instead
// of a dump of the struct's bytes.
void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }

// The fixture already brings the test base class, so only the parameter interface is added here.
// TestWithParam would bring that base in a second time.
class PositionOperationTest : public TradeOrdersTest, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(PositionOperationTest, SendsItsOrdersInPiecesOfTheLimit) {
    LoginReady();
    SkipSentFrames();
    const OperationCase& c = GetParam();
    EXPECT_EQ(c.run(*api), c.result);
    ExpectedOrders expected(1, c.kind);
    // For a refused case the expectation stays empty, and ExpectOrders then checks that nothing
    // was sent.
    if (c.sent) c.sent(expected);
    ExpectOrders(expected);
    // No working order holds back the positions reversed in this table, so a reversal must run at
    // once and leave nothing parked.
    EXPECT_TRUE(Locked([](CZQTradeBooks& b) { return b.pendingReversals.empty(); }));
}

// The order kind goes out as the argument's low byte.
constexpr int kKind1 = 0x100 | '1';

INSTANTIATE_TEST_SUITE_P(
    Table, PositionOperationTest,
    ::testing::Values(
        OperationCase{"ClearPositionClosesEveryPosition", [](CZQTradeApi& a) { return a.ClearPosition(kKind1); }, 0,
                      AllClosed, '1'},
        OperationCase{"ClearAllPositionCancelsWorkingCloseOrdersFirst",
                      [](CZQTradeApi& a) { return a.ClearAllPosition('2'); }, 0,
                      [](ExpectedOrders& e) { AllClosed(e.Cancel(102)); }, '2'},
        OperationCase{"CancelAllOrderCancelsTheWorkingOrders", [](CZQTradeApi& a) { return a.CancelAllOrder(); }, 0,
                      [](ExpectedOrders& e) { e.Cancel(102); }, '1'},
        OperationCase{"ReversalClosesTodayThenOlderThenOpensTheWhole",
                      [](CZQTradeApi& a) { return a.BankHandPosition("cu2707", '0', kHedge, kKind1); }, 0,
                      [](ExpectedOrders& e) {
                          // The close keeps today's 250 and the older 30 apart, four orders in
                          // all. The opening side has no such split: the whole 280 is cut afresh
                          // into 100, 100 and 80.
                          e.Pieces("cu2707", '1', '3', {100, 100, 50}).Insert("cu2707", '1', '1', 30);
                          e.Pieces("cu2707", '1', '0', {100, 100, 80});
                      },
                      '1'},
        OperationCase{"ReversalOfAShortPositionBuys",
                      [](CZQTradeApi& a) { return a.BankHandPosition("rb2705", '1', kHedge, '3'); }, 0,
                      [](ExpectedOrders& e) { e.Insert("rb2705", '0', '1', 1).Insert("rb2705", '0', '0', 1); }, '3'},
        OperationCase{"LockOpensTheWholeVolumeOnTheOtherSide",
                      [](CZQTradeApi& a) { return a.LockPosition("cu2707", '0', kHedge, kKind1); }, 0,
                      [](ExpectedOrders& e) { e.Pieces("cu2707", '1', '0', {100, 100, 80}); }, '1'},
        OperationCase{"AnySideButZeroIsTheShortPosition",
                      [](CZQTradeApi& a) { return a.LockPosition("cu2707", 'x', kHedge, kKind1); }, 0,
                      [](ExpectedOrders& e) { e.Insert("cu2707", '0', '0', 20); }, '1'},
        OperationCase{"ReversalOfAMissingPositionIsRefused",
                      [](CZQTradeApi& a) { return a.BankHandPosition("cu2707", '0', '2', kKind1); }, 112, nullptr, '1'},
        OperationCase{"LockOfAMissingPositionIsRefused",
                      [](CZQTradeApi& a) { return a.LockPosition("ni2707", '0', kHedge, kKind1); }, 112, nullptr, '1'},
        OperationCase{"ReversalWithoutInstrument",
                      [](CZQTradeApi& a) { return a.BankHandPosition(nullptr, '0', kHedge, kKind1); }, 2, nullptr, '1'},
        OperationCase{"LockWithoutInstrument",
                      [](CZQTradeApi& a) { return a.LockPosition(nullptr, '0', kHedge, kKind1); }, 2, nullptr, '1'}),
    [](const auto& info) { return std::string(info.param.name); });

struct MaxCase {
    const char* instrument;
    int max;
};

class MaxVolumeTest : public TradeOrdersTest, public ::testing::WithParamInterface<MaxCase> {};

// The limit is asked for twice, before and after the login chain. Without books the answer is 0
// for every case, even for instruments that have a limit later.
TEST_P(MaxVolumeTest, IsTheInstrumentsLimit) {
    EXPECT_EQ(api->GetMaxInsertOrderVolume(GetParam().instrument, 0), 0);  // no books before the chain
    LoginReady();
    // Pushed after the login and before the second question, so that md0001 is in the books when
    // it is asked for.
    PushMarketData(MarketData("md0001", 10));  // an entry without a static part
    EXPECT_EQ(api->GetMaxInsertOrderVolume(GetParam().instrument, 0), GetParam().max);
}

// An entry known only by its market data, md0001, yields 10000000, while a code the books do not
// hold, ab1234, yields 0, as does a null code.
INSTANTIATE_TEST_SUITE_P(Table, MaxVolumeTest,
                         ::testing::Values(MaxCase{"rb2705", 500}, MaxCase{"cu2707", 100},
                                           MaxCase{"zz9999", 10000000}, MaxCase{"md0001", 10000000},
                                           MaxCase{"ab1234", 0}, MaxCase{nullptr, 0}));

// An order that is still working, as the server would return it. Tests that need a finished order
// change the status afterwards: '5' for a cancelled one, '0' for one traded in full.
TestOrder WorkingClose(std::int32_t orderId, const std::string& instrument, char direction, char offsetFlag,
                       std::int32_t volume, std::int32_t traded = 0, char hedgeFlag = kHedge) {
    TestOrder o;
    o.orderId = orderId;
    o.instrument = instrument;
    o.direction = direction;
    o.offsetFlag = offsetFlag;
    o.hedgeFlag = hedgeFlag;
    o.volume = volume;
    o.tradedVolume = traded;
    // A part trade is told by the status as well as by the volume: 5 ordered and 2 traded gives
    // '1', 5 ordered and none traded gives '3'.
    o.status = traded > 0 ? '1' : '3';
    return o;
}

// The server's answer to a cancel. An errorId other than 0 makes it a refusal, so the order it
// names has not been cancelled.
std::string CancelAnswer(std::int32_t orderId, std::int32_t errorId = 0) {
    return TradeFrameBytes(MsgRspCancelOrderAction, 0, '1', CancelAnswerRow("acct01", orderId), errorId);
}

// ClearAllPosition sends its cancels and closes what is closable now. The lots held by the
// cancelled orders can only follow when each cancel is answered, and this test pushes those
// answers by hand: a good one, a repeated one, one for an unknown instrument, a refusal and a
// truncated one.
TEST_F(TradeOrdersTest, ACancelAnswerClosesTheRestOfAClearedOrderOnce) {
    LoginReady();
    // 104 holds 3 of the long rb2705 position (5 ordered, 2 traded); 105 is an
    // order on an instrument the books do not know.
    PushOrderReturn(WorkingClose(104, "rb2705", '1', '1', 5, 2), 0, 3);
    PushOrderReturn(WorkingClose(105, "ab1234", '1', '1', 7), 0, 0);
    SkipSentFrames();
    ASSERT_EQ(api->ClearAllPosition('4'), 0);
    ExpectedOrders cleared(1, '4');
    // All cancels go before the first close, in rising order number. A cancel takes no order
    // reference, so the closes after it still count from 1.
    cleared.Cancel(102).Cancel(104).Cancel(105);
    cleared.Insert("GC2706", '0', '3', 2);
    cleared.Insert("IF2703", '1', '3', 1).Insert("IF2703", '1', '1', 1);
    cleared.Pieces("cu2707", '1', '3', {100, 100, 50}).Insert("cu2707", '1', '1', 30);
    cleared.Insert("cu2707", '0', '3', 10).Insert("cu2707", '0', '1', 10);
    cleared.Insert("rb2705", '1', '3', 3);  // the order return left 3 closable today, none older
    cleared.Insert("rb2705", '0', '1', 1);
    ExpectOrders(cleared);

    // Taken after ExpectOrders, whose marker has already waited for the answers to the cancels, so
    // only the five answers pushed below are counted from here.
    const size_t mark = log.Named("OnRspCancelOrderAction").size();
    PushSettled(CancelAnswer(104));
    PushSettled(CancelAnswer(104));  // a repeated answer closes nothing more
    PushSettled(CancelAnswer(105));  // no known limit: the whole rest in one order
    PushSettled(CancelAnswer(102, 26));
    PushSettled(TradeFrameBytes(MsgRspCancelOrderAction, 0, '1', "short"));
    // The clearing above used eleven references: one for GC2706, two for IF2703, six for cu2707
    // and two for rb2705. The re-closes therefore start at 12 and keep the order kind '4' given to
    // ClearAllPosition.
    ExpectedOrders reclosed(12, '4');
    // Each re-close repeats the direction and offset flag of the order it replaces, for the volume
    // not yet traded: 5 - 2 = 3 for order 104, the full 7 for order 105.
    reclosed.Insert("rb2705", '1', '1', 3).Insert("ab1234", '1', '1', 7);
    ExpectOrders(reclosed);

    auto answers = log.Named("OnRspCancelOrderAction");
    // The host hears every answer, including the repeated, refused and truncated ones that lead to
    // no new order.
    ASSERT_EQ(answers.size(), mark + 5);
    EXPECT_EQ(Hex(answers[mark].bytes), Hex(CancelAnswerRow("acct01", 104)));
    EXPECT_EQ(answers[mark].errorId, 0);
    EXPECT_EQ(answers[mark + 3].errorId, 26);
    // The frame was built with the error number alone. The text is looked up from that number and
    // handed over in GBK.
    EXPECT_EQ(answers[mark + 3].text, Gbk("CTP:报单已全成交或已撤销，不能再撤"));
    EXPECT_EQ(Hex(answers[mark + 3].bytes), Hex(CancelAnswerRow("acct01", 102)));
    EXPECT_TRUE(answers[mark + 4].null);  // shorter than its record
    // A refused cancel leaves its order to a later answer.
    EXPECT_EQ(Locked([](CZQTradeBooks& b) { return b.cancelledCloseOrders.size(); }), 1u);
    // The one entry left is 102, so 104 and 105 were removed when their cancels were answered.
    // That is why the second answer for 104 found nothing to close.
    EXPECT_EQ(Locked([](CZQTradeBooks& b) { return b.cancelledCloseOrders.count(102); }), 1u);
}

// A reversal must close the whole position, but lots held by working close orders cannot be
// closed. It cancels those orders, parks itself and starts again when they come back cancelled. If
// another order holds lots by then, it goes through the same steps once more.
TEST_F(TradeOrdersTest, AReversalWaitsForItsCancelledCloseOrders) {
    LoginReady();
    // 301 and 304 hold part of the short position; 302 closes the long one and
    // 303 a position of another hedge flag: neither is the reversal's business.
    PushOrderReturn(WorkingClose(301, "cu2707", '0', '3', 4), 10, 6);
    PushOrderReturn(WorkingClose(302, "cu2707", '1', '3', 50), 30, 200);
    PushOrderReturn(WorkingClose(303, "cu2707", '0', '1', 2, 0, '2'), 0, 0);
    SkipSentFrames();
    // The argument is 0x100 above '5', and the side is 'x', which stands for the short position
    // like any side but '0'.
    ASSERT_EQ(api->BankHandPosition("cu2707", 'x', kHedge, 0x100 | '5'), 0);
    ExpectOrders(ExpectedOrders().Cancel(301));
    // Reads the parked entry under the books' lock and turns it into one line of text. The key is
    // the position's: instrument, '3' for the short side, hedge flag '1'. An empty text means that
    // nothing is parked under it.
    auto parked = [&] {
        return Locked([](CZQTradeBooks& b) {
            auto it = b.pendingReversals.find("cu2707|3|1|");
            std::string out;
            if (it == b.pendingReversals.end()) return out;
            // Side, hedge flag and order kind are joined without blanks, so "x15" is side 'x',
            // hedge flag '1' and kind '5'. The side is kept as the caller gave it, and the kind is
            // already cut to its low byte.
            out = it->second.instrument + " " + it->second.side + it->second.hedgeFlag + it->second.orderKind;
            for (std::int32_t id : it->second.orderIds) out += " " + std::to_string(id);
            return out + " of " + std::to_string(b.pendingReversals.size());
        });
    };
    EXPECT_EQ(parked(), "cu2707 x15 301 of 1");

    // Meanwhile 304 holds 2 more; 301 comes back cancelled, so the reversal runs
    // again, finds 304 and parks anew under the same key.
    PushOrderReturn(WorkingClose(304, "cu2707", '0', '1', 2), 8, 6);
    TestOrder back = WorkingClose(301, "cu2707", '0', '3', 4);
    back.status = '5';
    // The return of 301 gives its 4 lots back to today's part, 6 + 4 = 10. The older part is still
    // at 8 because of order 304, so only 18 of the 20 are closable and the reversal cannot finish
    // yet.
    PushOrderReturn(back, 8, 10);
    ExpectOrders(ExpectedOrders().Cancel(304));
    EXPECT_EQ(parked(), "cu2707 x15 304 of 1");

    // With 304 back the whole short position is closable: close it, open long.
    back = WorkingClose(304, "cu2707", '0', '1', 2);
    back.status = '5';
    PushOrderReturn(back, 10, 10);
    // Counts from 1, since up to here the reversal has sent only cancels and those take no
    // reference.
    ExpectedOrders reversed(1, '5');
    // The two closes buy back 10 of today and 10 older lots, and the third order opens 20 in the
    // same direction. That is under the limit of 100, so it needs no split.
    reversed.Insert("cu2707", '0', '3', 10).Insert("cu2707", '0', '1', 10).Insert("cu2707", '0', '0', 20);
    ExpectOrders(reversed);
    EXPECT_EQ(parked(), "");
}

// A reversal may only park when there is a cancel whose result can wake it. Here there is none, so
// it has to be refused at once instead of waiting for good.
TEST_F(TradeOrdersTest, AReversalWithNothingToCancelIsRefused) {
    LoginReady();
    // The server holds 30 of the long position but no working order in the book does.
    TestOrder traded = WorkingClose(305, "cu2707", '1', '3', 30);
    traded.status = '0';
    traded.tradedVolume = 30;
    // The closable volume is 30 + 220 = 250 out of 280 held. The order that accounts for the gap
    // is fully traded, so it is no candidate for a cancel.
    PushOrderReturn(traded, 30, 220);
    SkipSentFrames();
    EXPECT_EQ(api->BankHandPosition("cu2707", '0', kHedge, '1'), 112);
    ExpectOrders(ExpectedOrders());
    EXPECT_TRUE(Locked([](CZQTradeBooks& b) { return b.pendingReversals.empty(); }));
}

// The same reversal against the scripted order desk, which answers every order
// and cancel with its return.
class DeskOrdersTest : public TradeOrdersTest {
protected:
    void SetUp() override {
        TradeOrdersTest::SetUp();
        // The desk starts from the same positions as the login data, so the closable volumes it
        // reports agree with those in the books.
        desk.reset(new CZQTestTradeDesk(server, DeskScript(), OrderTestPositions()));
    }
    std::unique_ptr<CZQTestTradeDesk> desk;
};

// Here nothing is pushed by hand: the return of the cancelled order comes from the desk, and the
// reversal must continue on that alone.
TEST_F(DeskOrdersTest, AReversalRunsOnceTheDeskHasCancelledItsCloseOrder) {
    LoginReady();
    SkipSentFrames();
    int ref = 0;
    ASSERT_EQ(api->ReqOrderInsert("rb2705", '1', '3', kHedge, 2, '1', 3530, 0, &ref), 0);
    // The order reaches the books on another thread. The reversal looks for close orders there, so
    // it must not be called before 201 has arrived.
    ASSERT_TRUE(WaitUntil([&] { return Locked([](CZQTradeBooks& b) { return b.orders.count(201) == 1; }); }, kChainWait));
    // The long position is 3 of today and 2 older. The order holds 2, which leaves 5 - 2 = 3
    // closable.
    EXPECT_EQ(Locked([](CZQTradeBooks& b) { return b.FindPosition("rb2705|2|1|")->closableVolume; }), 3);

    ASSERT_EQ(api->BankHandPosition("rb2705", '0', kHedge, '1'), 0);
    // The desk cancels 201, its return releases the reversal: three more orders.
    ASSERT_TRUE(WaitUntil([&] { return desk->OrderIds().size() == 4; }, kChainWait));
    ExpectedOrders e(1, '1');
    // Added to the frames directly, because Insert always writes a price of 0 and this order has
    // 3530.
    e.frames.emplace_back(MsgReqOrderInsert, InsertPayload("rb2705", '1', '3', 2, 1, '1', 3530));
    e.Cancel(201);
    // A second builder is needed: a frame added directly does not advance the count in e, and the
    // desk's first order has taken reference 1. The reversal's three orders take 2, 3 and 4.
    ExpectedOrders rest(2, '1');
    rest.Insert("rb2705", '1', '3', 3).Insert("rb2705", '1', '1', 2).Insert("rb2705", '1', '0', 5);
    e.frames.insert(e.frames.end(), rest.frames.begin(), rest.frames.end());
    // This also checks that the five frames carry consecutive request ids, although the last three
    // are sent only after the cancel's return.
    ExpectOrders(e);
    EXPECT_TRUE(Locked([](CZQTradeBooks& b) { return b.pendingReversals.empty(); }));
    // Every order was answered and returned; the cancelled one reads '5'.
    ASSERT_TRUE(log.Wait("OnRspOrderInsert", 4, kChainWait));
    EXPECT_EQ(Locked([](CZQTradeBooks& b) { return b.FindOrder(201)->status; }), '5');
}

// Every call is made on a closed link after a completed login, and the returned code shows which
// path it took. Those that send only orders give 112. The single requests give 2, as does
// ClearAllPosition, which starts with its cancels. ReqQryTradeRate gives 0.
TEST_F(TradeOrdersTest, ResultCodesWithoutASocketModel) {
    LoginReady();
    api->Close();
    // The link is known to be down only once the host has been told, so the calls wait for that
    // event.
    ASSERT_TRUE(log.Wait("OnServerDisconnected", 1, kChainWait));
    // Ready stays set: the calls pass the gate and find no link.
    const std::pair<const char*, std::function<int()>> calls[] = {
        {"ReqOrderInsert 112", [&] { return api->ReqOrderInsert("rb2705", '0', '0', kHedge, 1, '1', 1, 0, nullptr); }},
        {"ReqCancelOrderAction 2", [&] { return api->ReqCancelOrderAction(102); }},
        {"ClearPosition 112", [&] { return api->ClearPosition('1'); }},
        {"ClearAllPosition 2", [&] { return api->ClearAllPosition('1'); }},
        {"CancelAllOrder 2", [&] { return api->CancelAllOrder(); }},
        {"BankHandPosition 112", [&] { return api->BankHandPosition("cu2707", '0', kHedge, '1'); }},
        {"LockPosition 112", [&] { return api->LockPosition("cu2707", '0', kHedge, '1'); }},
        {"ReqModifyPassword 2", [&] { return api->ReqModifyPassword("a", "b"); }},
        {"ReqQryAvailableOpenVolume 2", [&] { return api->ReqQryAvailableOpenVolume("rb2705", '0'); }},
        {"ReqQrySubAccountFund 2", [&] { return api->ReqQrySubAccountFund(); }},
        {"ReqQryConfirmSettlementInfo 2", [&] { return api->ReqQryConfirmSettlementInfo(); }},
        {"ReqQrySettlementInfo 2", [&] { return api->ReqQrySettlementInfo("20261228"); }},
        {"ReqConfirmSettlementInfo 2", [&] { return api->ReqConfirmSettlementInfo(); }},
        {"ReqQryTradeRate 0", [&] { return api->ReqQryTradeRate(); }},
        {"Logout 2", [&] { return api->Logout(); }},
    };
    for (auto& call : calls) {
        const std::string name = call.first;
        // The expected code is the part of the name after its last blank, so "LockPosition 112"
        // expects "112". A new entry has to keep to this form.
        EXPECT_EQ(std::to_string(call.second()), name.substr(name.rfind(' ') + 1)) << name;
    }
    // A refused order still uses up its reference.
    int refused = 0;
    // The calls above may have used references as well, so the exact value is left open and only
    // the step to the next order is checked.
    EXPECT_EQ(api->ReqOrderInsert("rb2705", '0', '0', kHedge, 1, '1', 1, 0, &refused), 112);
    EXPECT_GT(refused, 0);
    ASSERT_EQ(api->Login(server.Address().c_str(), "acct01", "secret"), 0);
    ASSERT_TRUE(WaitDoneLines(2));
    SkipSentFrames();
    int next = 0;
    ASSERT_EQ(api->ReqOrderInsert("rb2705", '0', '0', kHedge, 1, '1', 1, 0, &next), 0);
    // The reference count goes on across the second login and does not start again at 1.
    EXPECT_EQ(next, refused + 1);
    ExpectedOrders e;
    // Built directly, since the reference is known only at run time and the price is 1 instead of
    // the 0 that Insert writes.
    e.frames.emplace_back(MsgReqOrderInsert, InsertPayload("rb2705", '0', '0', 1, next, '1', 1));
    ExpectOrders(e);
}

// Arguments are checked before anything is counted. This differs from an order refused for lack of
// a link, which does use up its reference.
TEST_F(TradeOrdersTest, MissingArgumentsSendAndCountNothing) {
    LoginReady();
    SkipSentFrames();
    // Read after SkipSentFrames, which sends a marker request of its own.
    const std::int32_t counted = api->RequestCounter();
    EXPECT_EQ(api->ReqOrderInsert(nullptr, '0', '0', kHedge, 1, '1', 1, 0, nullptr), 2);
    EXPECT_EQ(api->ReqOrderInsert("", '0', '0', kHedge, 1, '1', 1, 0, nullptr), 2);
    EXPECT_EQ(api->ReqModifyPassword(nullptr, "new"), 2);
    EXPECT_EQ(api->ReqModifyPassword("old", nullptr), 2);
    EXPECT_EQ(api->ReqQryAvailableOpenVolume(nullptr, '0'), 2);
    EXPECT_EQ(api->ReqQrySettlementInfo(nullptr), 2);
    EXPECT_EQ(api->RequestCounter(), counted);
    int ref = 0;
    ASSERT_EQ(api->ReqOrderInsert("rb2705", '0', '0', kHedge, 1, '1', 1, 0, &ref), 0);
    // The two refused orders above took no reference, so the first good one still gets 1.
    EXPECT_EQ(ref, 1);
}

TEST_F(TradeOrdersTest, BeforeReadyThePositionOperationsFailInTheirOrders) {
    EXPECT_EQ(api->BankHandPosition("rb2705", '0', kHedge, '1'), 112);  // no books yet
    LoginReady();
    // A reconnection whose chain stops at the first query: the books are still
    // there, but the gate is shut again.
    server.On(MsgReqQryExchange, [](const TradeFrame&) { return std::vector<std::string>{}; });
    DropLink();
    // The first exchange query belongs to the login, the second to the reconnection. Seeing the
    // second shows that the new chain is under way and stuck there.
    ASSERT_TRUE(server.WaitFrames(MsgReqQryExchange, 2, kChainWait));
    // With the gate shut, ClearPosition and ReqOrderInsert return its own code 114, whereas a
    // reversal or a lock returns 112.
    EXPECT_EQ(api->ClearPosition('1'), 114);
    EXPECT_EQ(api->ReqOrderInsert("rb2705", '0', '0', kHedge, 1, '1', 1, 0, nullptr), 114);
    EXPECT_EQ(api->BankHandPosition("cu2707", '0', kHedge, '1'), 112);
    EXPECT_EQ(api->LockPosition("cu2707", '0', kHedge, '1'), 112);
    // The limit comes from the books without passing the gate, so it is still 100 here, while
    // before the first login it is 0.
    EXPECT_EQ(api->GetMaxInsertOrderVolume("cu2707", 0), 100);
    // An order that must not be sent gives nothing to wait for, so a wrongly sent one gets a short
    // time to arrive before the frames are searched.
    ZQPlatform::SleepMs(100);
    for (auto& f : server.Frames(1)) EXPECT_NE(f.msgId, MsgReqOrderInsert);
}

// The piece bound: an order that would be split into more than
// ZQMaxOrderPieces orders is refused before any of them is sent.
struct PieceCountCase {
    std::int32_t volume;
    std::int32_t max;
    // Wider than the two inputs, as is the count it is compared with.
    std::int64_t pieces;
    bool within;
};

void PrintTo(const PieceCountCase& c, std::ostream* os) { *os << c.volume << " lots at " << c.max; }

class OrderPieceCountTest : public ::testing::TestWithParam<PieceCountCase> {};

// A volume that is not a multiple of the limit needs one more, smaller piece: 25 at 10 makes 10,
// 10 and 5. A volume of zero or less makes no piece, and a limit of zero or less leaves the order
// whole.
TEST_P(OrderPieceCountTest, CountsFullPiecesAndASmallerLastOne) {
    EXPECT_EQ(OrderPieceCount(GetParam().volume, GetParam().max), GetParam().pieces);
    EXPECT_EQ(WithinPieceBound(GetParam().volume, GetParam().max), GetParam().within);
}

// The bound of 10000 is inclusive. The largest volume at 214749 needs 10000 pieces, the last one
// smaller. At 214748, 10000 full pieces reach only 2147480000, so the remaining 3647 lots need
// piece 10001.
INSTANTIATE_TEST_SUITE_P(Table, OrderPieceCountTest,
                         ::testing::Values(PieceCountCase{25, 10, 3, true}, PieceCountCase{20, 10, 2, true},
                                           PieceCountCase{0, 10, 0, true}, PieceCountCase{-5, 10, 0, true},
                                           PieceCountCase{7, 0, 1, true}, PieceCountCase{7, -1, 1, true},
                                           // the bound itself, and one piece more
                                           PieceCountCase{10000, 1, 10000, true},
                                           PieceCountCase{10001, 1, 10001, false},
                                           PieceCountCase{20000, 2, 10000, true},
                                           PieceCountCase{20001, 2, 10001, false},
                                           PieceCountCase{2000000000, 1, 2000000000, false},
                                           // volume + max - 1 passes INT32_MAX here
                                           PieceCountCase{2147483647, 214749, 10000, true},
                                           PieceCountCase{2147483647, 214748, 10001, false},
                                           PieceCountCase{2147483647, 2147483647, 1, true}));

// AU2709 may be ordered 1 lot at a time and is held long 2,000,000,000 (today)
// and short 10,001; it sorts before every other position.
TradeDataSet PieceBoundData() {
    // As AU2709 comes first in key order, ClearPosition meets it before the others. Its refusal
    // therefore comes before any other position has been closed.
    TradeDataSet d = OrderTestData();
    d.instruments.push_back(InstrumentRow("AU2709", "SHFE", Gbk("黄金2709"), 1000, 1, "CNY"));
    TestPosition p = CuPosition('2', 0, 2000000000);
    p.instrument = "AU2709";
    d.positions.push_back(PositionRow(p));
    // The assignment replaces the whole row, including the instrument, which therefore has to be
    // set again.
    p = CuPosition('3', 10001, 0);
    p.instrument = "AU2709";
    d.positions.push_back(PositionRow(p));
    return d;
}

class PieceBoundTest : public TradeOrdersTest {
protected:
    TradeDataSet Data() const override { return PieceBoundData(); }
    // Opening 10,001 lots at a limit of 1 is refused. Checked first, so that a
    // library without the bound fails here, on 10,001 orders, instead of
    // building two thousand million of them below.
    void ExpectTheBound() {
        SkipSentFrames();
        // The side '1' picks the short position, so the lock would open 10,001 lots, one piece
        // more than the bound allows.
        ASSERT_EQ(api->LockPosition("AU2709", '1', kHedge, '1'), 112);
        const auto sent = NewOrderFrames();
        ASSERT_TRUE(sent.empty()) << sent.size() << " orders sent";
    }
};

struct BoundCase {
    const char* name;
    std::function<int(CZQTradeApi&)> run;
    // The frames that may go out although the call is refused. Null means none.
    std::function<void(ExpectedOrders&)> sent;  // before the refusal
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class PieceBoundOperationTest : public PieceBoundTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(PieceBoundOperationTest, RefusesBeforeSendingAPiece) {
    LoginReady();
    // A failed ASSERT in a helper returns only from the helper. This wrapper ends the test as
    // well, before the operation with the huge volume is run.
    ASSERT_NO_FATAL_FAILURE(ExpectTheBound());
    EXPECT_EQ(GetParam().run(*api), 112);
    ExpectedOrders expected;
    // Only ClearAllPosition has something to send first. Its cancel of 102 is out before the
    // closes are counted, and the refusal does not take it back.
    if (GetParam().sent) GetParam().sent(expected);
    ExpectOrders(expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PieceBoundOperationTest,
    ::testing::Values(
        BoundCase{"ClearPositionOfTwoThousandMillionLots", [](CZQTradeApi& a) { return a.ClearPosition('1'); },
                  nullptr},
        BoundCase{"ClearAllPositionAfterItsCancels", [](CZQTradeApi& a) { return a.ClearAllPosition('1'); },
                  [](ExpectedOrders& e) { e.Cancel(102); }},
        BoundCase{"ReversalOfTheLongPosition",
                  [](CZQTradeApi& a) { return a.BankHandPosition("AU2709", '0', kHedge, '1'); }, nullptr},
        BoundCase{"ReversalOfTheShortPosition",
                  [](CZQTradeApi& a) { return a.BankHandPosition("AU2709", '1', kHedge, '1'); }, nullptr},
        BoundCase{"LockOfTheLongPosition", [](CZQTradeApi& a) { return a.LockPosition("AU2709", '0', kHedge, '1'); },
                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The bound must also hold for orders sent from the callback side, where no caller is there to
// receive a 112.
TEST_F(PieceBoundTest, TheReCloseAfterACancelAnswerIsBoundToo) {
    LoginReady();
    ASSERT_NO_FATAL_FAILURE(ExpectTheBound());
    // 401 closes 10,001 of the long position; ClearAllPosition cancels it (and
    // stops at the position itself).
    PushOrderReturn(WorkingClose(401, "AU2709", '1', '1', 10001), 0, 1999989999);
    SkipSentFrames();
    EXPECT_EQ(api->ClearAllPosition('1'), 112);
    ExpectOrders(ExpectedOrders().Cancel(102).Cancel(401));
    const size_t answers = log.Named("OnRspCancelOrderAction").size();
    PushSettled(CancelAnswer(401));
    // Re-closing 10,001 lots at a limit of 1 would take 10,001 orders, one over the bound, so none
    // is sent.
    ExpectOrders(ExpectedOrders());
    EXPECT_EQ(log.Named("OnRspCancelOrderAction").size(), answers + 1);  // the host still hears it
}

// Insert answers, with the local clock pinned so that the record's insert date
// and time are known.
constexpr std::int64_t kPinnedSeconds = 1798437723;

// One clock is shared by all cases. It is created on first use and set again by each SetUp.
ManualClock& PinnedClock() {
    static ManualClock* clock = new ManualClock;  // read by library threads: never freed
    return *clock;
}

// A complete insert answer in which only the instrument and the prefix vary. The price and the
// other fields are fixed so that InsertAnswerInfo can repeat them at their places in the host's
// record.
TestInsertAnswer AnswerFor(const std::string& instrument, const std::string& prefix) {
    TestInsertAnswer a;
    a.instrument = instrument;
    a.direction = '1';
    a.offsetFlag = '3';
    a.orderKind = '2';
    a.price = 3525.5;
    a.volume = 4;
    a.orderRef = "000000000042";
    a.prefix = prefix;
    return a;
}

// The host's record of an insert answer, laid out by offset.
std::string InsertAnswerInfo(const TestInsertAnswer& a, const std::string& exchangeName) {
    std::tm now{};
    // Uses the same local time conversion on the same pinned second, so the expected date and time
    // hold in whatever time zone the test runs.
    ZQPlatform::LocalTime(kPinnedSeconds, now);
    // Eight characters and the terminator would do, but the buffers have room even for three
    // integers of full width.
    char date[48], time[48];
    std::snprintf(date, sizeof date, "%04d%02d%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
    PayloadWriter w(302);
    w.Text(4, 13, a.account).Text(17, 32, kAccountText).Text(49, 32, exchangeName).Text(81, 31, a.instrument);
    w.Text(112, 16, a.account).Char(128, a.orderKind).Char(129, a.direction).Char(130, a.offsetFlag);
    w.Char(131, a.hedgeFlag).F64(132, a.price).I32(140, a.volume).Char(144, '1').Char(145, 'X').Char(263, '0');
    // The reference goes out as a number here: the text "000000000042" becomes 42 in the last four
    // bytes, 298 to 301, of the 302-byte record. The prefix has no place in the record and reaches
    // the host only through the error text.
    w.Text(272, 9, date).Text(281, 9, time).I32(290, a.carried77).I32(294, a.carried81).I32(298, 42);
    return w;
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

struct InsertAnswerCase {
    const char* name;
    std::string payload;
    std::int32_t errorId;
    std::string text;    // the errorMsg the host gets
    std::string record;  // the record the host gets (all zero without payload)
};

void PrintTo(const InsertAnswerCase& c, std::ostream* os) { *os << c.name; }

class InsertAnswerTest : public TradeOrdersTest, public ::testing::WithParamInterface<InsertAnswerCase> {
protected:
    void SetUp() override {
        PinnedClock().seconds = kPinnedSeconds;
        // The clock is put in place before the base fixture is set up, so nothing started there
        // can read another time. TearDown goes the other way round and changes the clock last.
        ZQPlatform::SetClock(&PinnedClock());
        TradeOrdersTest::SetUp();
    }
    void TearDown() override {
        TradeOrdersTest::TearDown();
        ZQPlatform::SetClock(nullptr);
    }
};

TEST_P(InsertAnswerTest, ReachesTheHostWithThePrefixedText) {
    LoginReady();
    const InsertAnswerCase& c = GetParam();
    // No order was sent before this answer, so the record must be built from the answer's own
    // fields and the books alone.
    server.Push(TradeFrameBytes(MsgRspOrderInsert, 9, '1', c.payload, c.errorId));
    ASSERT_TRUE(log.Wait("OnRspOrderInsert", 1, kChainWait));
    const HostEvent e = log.Named("OnRspOrderInsert")[0];
    EXPECT_EQ(e.errorId, c.errorId);
    // Compared as hex because the texts are GBK bytes, which would be unreadable in a failure
    // message.
    EXPECT_EQ(Hex(e.text), Hex(c.text));
    EXPECT_LE(e.text.size(), 80u);
    // A case without a record expects 302 zero bytes. The host still gets a full-sized record when
    // there was no usable payload.
    EXPECT_TRUE(SameBytes(e.bytes, c.record.empty() ? std::string(302, '\0') : c.record));
    EXPECT_TRUE(e.flag);
}

// Held in the source's encoding and converted with Gbk where it is used, since the host's record
// carries the exchange name in GBK.
const std::string kShfe = "上海期货交易所";

// The text is "[" + prefix + "] " followed by the text for the error number, which is empty for 0.
// The prefix starts at byte 85 of the payload: cut to 88 bytes it is "xyz" without a terminator.
// With only 84 bytes the answer counts as having no payload, so the brackets are left out too.
INSTANTIATE_TEST_SUITE_P(
    Table, InsertAnswerTest,
    ::testing::Values(
        InsertAnswerCase{"PrefixBeforeTheCatalogueText", InsertAnswerRow(AnswerFor("rb2705", Gbk("报单被拒绝"))), 16,
                         Gbk("[报单被拒绝] CTP:找不到合约"), InsertAnswerInfo(AnswerFor("rb2705", ""), Gbk(kShfe))},
        InsertAnswerCase{"SuccessEndsWithTheBlank", InsertAnswerRow(AnswerFor("rb2705", "ok")), 0, "[ok] ",
                         InsertAnswerInfo(AnswerFor("rb2705", ""), Gbk(kShfe))},
        InsertAnswerCase{"UnknownInstrumentHasNoExchangeName", InsertAnswerRow(AnswerFor("ab1234", "")), 0, "[] ",
                         InsertAnswerInfo(AnswerFor("ab1234", ""), "")},
        InsertAnswerCase{"PrefixRunsToThePayloadsEnd",
                         InsertAnswerRow(AnswerFor("rb2705", "xyz")).substr(0, 85 + 3), 0, "[xyz] ",
                         InsertAnswerInfo(AnswerFor("rb2705", ""), Gbk(kShfe))},
        // "[ab" and 38 characters are 79 bytes: the 39th would end past byte 80.
        InsertAnswerCase{"CutToWholeCharacters", InsertAnswerRow(AnswerFor("rb2705", "ab" + Repeat(Gbk("价"), 40))), 16,
                         "[ab" + Repeat(Gbk("价"), 38), InsertAnswerInfo(AnswerFor("rb2705", ""), Gbk(kShfe))},
        InsertAnswerCase{"WithoutPayloadTheTextStays", "", 16, Gbk("CTP:找不到合约"), ""},
        InsertAnswerCase{"ShortOfItsRecordIsNoPayload", InsertAnswerRow(AnswerFor("rb2705", "")).substr(0, 84), 16,
                         Gbk("CTP:找不到合约"), ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
