// Compiled with the GBK execution character set: the texts are GBK bytes.
#include "ZQTestTradeDesk.h"

#include <map>
#include <mutex>

namespace ZQTest {

namespace {

// Answers go out under the request's id plus one, so an insert (16037) is answered as 16038. Only
// kRtnOrder is itself an outgoing id; the other ids here are the ones the desk registers
// responders for.
constexpr std::int32_t kReqLogin = 16001;
constexpr std::int32_t kReqModifyPassword = 16005;
constexpr std::int32_t kReqQryConfirmSettlementInfo = 16008;
constexpr std::int32_t kReqQrySettlementInfo = 16010;
constexpr std::int32_t kReqConfirmSettlementInfo = 16012;
constexpr std::int32_t kReqQryAvailableOpenVolume = 16035;
constexpr std::int32_t kReqOrderInsert = 16037;
constexpr std::int32_t kReqCancelOrderAction = 16039;
constexpr std::int32_t kRtnOrder = 16041;

constexpr std::int32_t kWrongLoginPassword = 20003;  // "登录密码错误"
constexpr std::int32_t kWrongOldPassword = 20070;    // "原密码错误"
constexpr std::int32_t kOrderNotFound = 25;          // "CTP:撤单找不到相应报单"
constexpr std::int32_t kOrderFinished = 26;          // "CTP:报单已全成交或已撤销，不能再撤"

// The data set's frozen amounts, which order returns move from.
constexpr double kBaseFrozenMargin = 1500;
constexpr double kBaseFrozenCommission = 20;

// Volume of one position that close orders can still take. The two parts are kept apart because an
// order with offset '3' draws on today and other closes draw on yesterday.
struct Closable {
    std::int32_t yesterday = 0;
    std::int32_t today = 0;
};

// Builds the lookup text shared by the starting positions and the orders: rb2705, '2', '1' gives
// "rb2705|2|1|". Both sides must go through here, or a close order would miss its position.
std::string Key(const std::string& instrument, char posDirection, char hedgeFlag) {
    return instrument + "|" + posDirection + "|" + hedgeFlag + "|";
}

}  // namespace

// What the responders remember between requests. Hold, Return and ConfirmRecord do not take the
// lock themselves: their callers already hold it, and a std::mutex cannot be locked twice by the
// same thread.
struct CZQTestTradeDesk::State {
    std::mutex lock;
    DeskScript script;
    std::int32_t nextOrderId = 0;
    std::map<std::int32_t, TestOrder> orders;  // every accepted order, by id
    std::vector<std::int32_t> orderIds;
    std::map<std::string, Closable> closable;  // by position key
    bool confirmed = false;

    // A close order holds (or gives back) the volume of the position it closes.
    void Hold(const TestOrder& o, std::int32_t volume) {
        // Opening orders hold nothing. For the others the key needs the opposite side: direction
        // '1' closes the '2' position, any other direction closes '3'.
        if (o.offsetFlag == '0') return;
        Closable& c = closable[Key(o.instrument, o.direction == '1' ? '2' : '3', o.hedgeFlag)];
        std::int32_t& part = o.offsetFlag == '3' ? c.today : c.yesterday;
        part -= volume;
        if (part < 0) part = 0;
    }
    // Builds the pushed order return, with request id 0 because it belongs to no request. The
    // frozen amounts are recomputed from the whole order map on each call, so the order must be
    // stored with its new status first. With default figures and one working order of 2 lots,
    // margin is 1500 + 2*1000 = 3500 and commission 20 + 2*5 = 30.
    std::string Return(const TestOrder& o) {
        std::int32_t lots = 0;
        for (auto& e : orders)
            if (e.second.status != '0' && e.second.status != '5') lots += e.second.volume - e.second.tradedVolume;
        Closable c;
        // An opening order reports zero for both parts. A close on a position the desk was not
        // given also reports zeros, because the map creates an empty entry for the missing key.
        if (o.offsetFlag != '0') c = closable[Key(o.instrument, o.direction == '1' ? '2' : '3', o.hedgeFlag)];
        return TradeFrameBytes(kRtnOrder, 0, '1',
                               OrderReturnRow(o, kBaseFrozenMargin + lots * script.frozenMarginPerLot,
                                              kBaseFrozenCommission + lots * script.frozenCommissionPerLot,
                                              c.yesterday, c.today));
    }

    // Reads the order fields by fixed offset into the answer struct, so refusal and acceptance
    // both echo what the client sent. Acceptance returns two frames, the answer first and the
    // order return second, and the server sends them in that order.
    std::vector<std::string> Insert(const TradeFrame& r) {
        PayloadReader p(r.payload);
        TestInsertAnswer a;
        a.account = p.Text(0, 16);
        a.instrument = p.Text(16, 32);
        a.direction = p.Char(48);
        a.offsetFlag = p.Char(49);
        a.hedgeFlag = p.Char(50);
        a.orderKind = p.Char(51);
        a.price = p.F64(52);
        a.volume = p.I32(64);
        a.orderRef = p.Text(68, 13);
        std::lock_guard<std::mutex> guard(lock);
        // An empty refusedInstrument turns refusals off. A refused order returns before an id is
        // taken, so it is not stored, holds no volume and does not appear in OrderIds.
        if (!script.refusedInstrument.empty() && a.instrument == script.refusedInstrument) {
            a.prefix = script.refusalPrefix;
            return {TradeFrameBytes(r.msgId + 1, r.requestId, '1', InsertAnswerRow(a), script.refusalError)};
        }
        a.prefix = script.acceptedPrefix;
        TestOrder o;
        // Ids are consecutive from firstOrderId: by default 201, then 202. TestInsertAnswer has no
        // field for the id, so it is only passed on with the order given to Return.
        o.orderId = nextOrderId++;
        // The account comes from the script, while the answer echoes the account in the request,
        // so the two can differ.
        o.account = script.account;
        o.loginAccount = script.account;
        o.instrument = a.instrument;
        o.orderKind = a.orderKind;
        o.direction = a.direction;
        o.offsetFlag = a.offsetFlag;
        o.hedgeFlag = a.hedgeFlag;
        o.price = a.price;
        o.volume = a.volume;
        o.status = '3';
        o.insertDate = script.tradingDay;
        o.insertTime = "09:30:00";
        o.orderText = "未成交";
        o.orderRef = a.orderRef;
        // Storing the order and holding its volume come before Return, which counts the order's
        // lots from the map and reads the closable volume left after the hold.
        orders[o.orderId] = o;
        orderIds.push_back(o.orderId);
        Hold(o, o.volume);
        return {TradeFrameBytes(r.msgId + 1, r.requestId, '1', InsertAnswerRow(a)), Return(o)};
    }

    // The order id follows the 16-byte account. The echo row is built first because refusals carry
    // it as well as the success answer.
    std::vector<std::string> Cancel(const TradeFrame& r) {
        PayloadReader p(r.payload);
        const std::int32_t orderId = p.I32(16);
        const std::string echo = CancelAnswerRow(p.Text(0, 16), orderId);
        std::lock_guard<std::mutex> guard(lock);
        auto it = orders.find(orderId);
        if (it == orders.end()) return {TradeFrameBytes(r.msgId + 1, r.requestId, '1', echo, kOrderNotFound)};
        TestOrder& o = it->second;
        // Status '0' and '5' are final, the same two that Return leaves out of its lot count.
        // Cancelling one order twice therefore gives error 26 the second time, while an unknown id
        // gives 25.
        if (o.status == '0' || o.status == '5')
            return {TradeFrameBytes(r.msgId + 1, r.requestId, '1', echo, kOrderFinished)};
        // The status changes before Return runs, so the cancelled lots are no longer in the frozen
        // amounts it reports.
        o.status = '5';
        o.orderText = "已撤单";
        // A negative volume makes Hold add instead of subtract; only the untraded part is passed.
        Hold(o, -(o.volume - o.tradedVolume));
        return {TradeFrameBytes(r.msgId + 1, r.requestId, '1', echo), Return(o)};
    }

    // Used only when the script had a password at construction; otherwise the server's own login
    // answer stays in place. A wrong password gets the error code with an empty payload.
    std::vector<std::string> Login(const TradeFrame& r, const std::string& answer) {
        const std::string password = PayloadReader(r.payload).Text(16, 41);
        std::lock_guard<std::mutex> guard(lock);
        if (!script.password.empty() && password != script.password)
            return {TradeFrameBytes(r.msgId + 1, r.requestId, '1', "", kWrongLoginPassword)};
        return {TradeFrameBytes(r.msgId + 1, r.requestId, '1', answer)};
    }

    std::vector<std::string> ModifyPassword(const TradeFrame& r) {
        PayloadReader p(r.payload);
        const std::string oldPassword = p.Text(16, 41), newPassword = p.Text(57, 41);
        const std::string echo = PasswordRow(p.Text(0, 16), oldPassword, newPassword);
        std::lock_guard<std::mutex> guard(lock);
        if (!script.password.empty() && oldPassword != script.password)
            return {TradeFrameBytes(r.msgId + 1, r.requestId, '1', echo, kWrongOldPassword)};
        // The new password takes effect at once: the next change must give it as the old one, and
        // Login compares against it too. Setting it to empty text switches both checks off.
        script.password = newPassword;
        return {TradeFrameBytes(r.msgId + 1, r.requestId, '1', echo)};
    }

    // The record is 16 bytes of account, 9 of trading day and 9 of time, 34 in all. The caller
    // must hold the lock.
    std::string ConfirmRecord() const {
        return PayloadWriter(34).Text(0, 16, script.account).Text(16, 9, script.tradingDay).Text(25, 9, "15:30:00");
    }

    std::vector<std::string> Statement(const TradeFrame& r) {
        PayloadReader p(r.payload);
        const std::string day = p.Text(16, 9);
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::string> rows;
        // Each piece becomes one frame, and AnswerFrames flags the last. The row repeats the day
        // asked for, but the same text is sent for every day. The standard statement gives four
        // frames.
        for (const std::string& piece : script.statement) rows.push_back(SettlementPieceRow(day, script.account, 1, piece));
        return AnswerFrames(r.msgId + 1, r.requestId, rows);
    }
};

CZQTestTradeDesk::CZQTestTradeDesk(CZQTestTradeServer& server, const DeskScript& script,
                                   const std::vector<TestPosition>& positions)
    : state(std::make_shared<State>()) {
    state->script = script;
    if (state->script.statement.empty()) state->script.statement = StandardStatement();
    state->nextOrderId = script.firstOrderId;
    // Filled without the lock, which is fine only because no responder is registered yet. If two
    // positions share a key, the later one wins.
    for (const TestPosition& p : positions)
        state->closable[Key(p.instrument, p.posDirection, p.hedgeFlag)] = {p.closableYesterday, p.closableToday};

    std::shared_ptr<State> s = state;
    // Taken once, here. SetLogin must be called before the desk is built if its day and account
    // text are to appear in the desk's login answer.
    const std::string loginAnswer = server.LoginAnswerPayload();
    if (!script.password.empty())
        server.On(kReqLogin, [s, loginAnswer](const TradeFrame& r) { return s->Login(r, loginAnswer); });
    server.On(kReqOrderInsert, [s](const TradeFrame& r) { return s->Insert(r); });
    server.On(kReqCancelOrderAction, [s](const TradeFrame& r) { return s->Cancel(r); });
    server.On(kReqModifyPassword, [s](const TradeFrame& r) { return s->ModifyPassword(r); });
    server.On(kReqQrySettlementInfo, [s](const TradeFrame& r) { return s->Statement(r); });
    server.On(kReqQryConfirmSettlementInfo, [s](const TradeFrame& r) {
        std::lock_guard<std::mutex> guard(s->lock);
        // Before a confirmation the answer has no payload, which tells the client that nothing is
        // confirmed. Once set, the flag stays set for the life of the state.
        return std::vector<std::string>{
            TradeFrameBytes(r.msgId + 1, r.requestId, '1', s->confirmed ? s->ConfirmRecord() : std::string())};
    });
    server.On(kReqConfirmSettlementInfo, [s](const TradeFrame& r) {
        std::lock_guard<std::mutex> guard(s->lock);
        s->confirmed = true;
        return std::vector<std::string>{TradeFrameBytes(r.msgId + 1, r.requestId, '1', s->ConfirmRecord())};
    });
    server.On(kReqQryAvailableOpenVolume, [s](const TradeFrame& r) {
        PayloadReader p(r.payload);
        std::lock_guard<std::mutex> guard(s->lock);
        // Repeats the account, instrument and the byte at 48, then puts the scripted volume at 49,
        // so the row is 49 + 4 = 53 bytes. The volume is the same for every instrument and is not
        // reduced by orders.
        const std::string row = PayloadWriter(53)
                                    .Text(0, 16, p.Text(0, 16))
                                    .Text(16, 32, p.Text(16, 32))
                                    .Char(48, p.Char(48))
                                    .I32(49, s->script.availableVolume);
        return std::vector<std::string>{TradeFrameBytes(r.msgId + 1, r.requestId, '1', row)};
    });
}

std::vector<std::int32_t> CZQTestTradeDesk::OrderIds() const {
    std::lock_guard<std::mutex> guard(state->lock);
    return state->orderIds;
}

std::string CZQTestTradeDesk::Password() const {
    std::lock_guard<std::mutex> guard(state->lock);
    return state->script.password;
}

// The figures follow the standard data set: 3000.00 is 5000 in less 2000 out, and 95300.00 is its
// static equity. Change them together.
std::vector<std::string> StandardStatement() {
    return {"交易结算单 2026-12-28\n", "账号 880001  上日结存 100000.00  出入金 3000.00\n",
            "平仓盈亏 1200.00  手续费 50.00  当日结存 95300.00\n", "以上内容请核对，确认后生效。\n"};
}

// No password is set, so logins stay with the server's default answer.
DeskScript DemoDeskScript() {
    DeskScript script;
    script.acceptedPrefix = "报单已受理";
    script.refusedInstrument = "zz9999";
    script.refusalError = 17;
    script.refusalPrefix = "交易所拒绝";
    return script;
}

}  // namespace ZQTest
