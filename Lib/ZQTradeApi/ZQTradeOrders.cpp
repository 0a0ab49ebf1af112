// Order entry, cancellation and the position operations built on them, with the
// two answers that belong to orders.
//
// Every operation holds the book lock while it reads the books and sends, so
// that the callback thread cannot change a book under it; the sends take the
// link lock after it, as everywhere.
#include "ZQTradeApi.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

#include "ZQErrorCatalogue.h"
#include "ZQFixedText.h"
#include "ZQPlatformTime.h"
#include "ZQTradeRecordConvert.h"

using namespace ZQTradeApi;

namespace {

constexpr int kUnlimitedVolume = 10000000;
constexpr size_t kInstrumentCompareWidth = 31;

// '0' is the long position, any other side the short one.
char PosDirectionOfSide(char side) { return side == '0' ? ZQPosDirectionLong : ZQPosDirectionShort; }

// A long position is closed (and the opposite one opened) by selling, a short one by buying.
char ClosingDirection(char posDirection) {
    return posDirection == ZQPosDirectionLong ? ZQDirectionSell : ZQDirectionBuy;
}

bool Working(const ZQOrderRecord& order) {
    return order.status != ZQOrderStatusAllTraded && order.status != ZQOrderStatusCancelled;
}

// An int argument's low byte, as the request's one-byte field carries it.
char LowByte(int value) { return static_cast<char>(static_cast<unsigned char>(value & 0xFF)); }

std::int32_t Difference(std::int32_t a, std::int32_t b) {
    const std::int64_t d = static_cast<std::int64_t>(a) - b;
    if (d > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (d < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(d);
}

}  // namespace

std::int64_t OrderPieceCount(std::int32_t volume, std::int32_t maxVolume) {
    if (volume <= 0) return 0;
    if (maxVolume <= 0) return 1;
    // In 64 bits: volume + maxVolume - 1 may pass INT32_MAX.
    return (static_cast<std::int64_t>(volume) + maxVolume - 1) / maxVolume;
}

bool WithinPieceBound(std::int32_t volume, std::int32_t maxVolume) {
    return OrderPieceCount(volume, maxVolume) <= ZQMaxOrderPieces;
}

int CZQTradeApi::GetMaxInsertOrderVolume(const char* instrument, int) {
    if (!instrument) return 0;
    std::lock_guard<std::recursive_mutex> lock(bookLock);
    const ZQInstrumentEntry* entry = books.FindInstrument(instrument);
    if (!entry) return 0;
    const std::int32_t max = entry->record.maxOrderVolume;
    return max > 0 ? max : kUnlimitedVolume;
}

int CZQTradeApi::ReqOrderInsert(const char* instrument, char direction, char offsetFlag, char hedgeFlag, int volume,
                                char orderKind, double price, int orderParam, int* orderRef) {
    if (!ready) return kResultNotReady;
    if (!instrument || instrument[0] == '\0') return kResultMissing;
    try {
        std::lock_guard<std::recursive_mutex> lock(bookLock);
        ZQOrderInsertRequest request = Zeroed<ZQOrderInsertRequest>();
        std::memcpy(request.account, loginRequest.account, sizeof request.account);
        WriteFixedText(request.instrument, instrument);
        request.direction = direction;
        request.offsetFlag = offsetFlag;
        request.hedgeFlag = hedgeFlag;
        request.orderKind = orderKind;
        request.price = price;
        request.orderParam = orderParam;
        request.volume = volume;
        // Counted over the life of the process; wraps rather than overflowing.
        orderRefCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(orderRefCounter) + 1u);
        const std::int32_t ref = orderRefCounter;
        if (orderRef) *orderRef = ref;
        char text[sizeof request.orderRef + 8];
        std::snprintf(text, sizeof text, "%012d", static_cast<int>(ref));
        WriteFixedText(request.orderRef, sizeof request.orderRef - 1, text);
        return SendRequest(MsgReqOrderInsert, &request, sizeof request, NextRequestId()) == kResultOk ? kResultOk
                                                                                                   : kResultRefused;
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
        std::fflush(stdout);
        return kResultRefused;
    } catch (...) {
        return kResultRefused;
    }
}

int CZQTradeApi::ReqCancelOrderAction(int orderId) {
    if (!ready) return kResultNotReady;
    try {
        std::lock_guard<std::recursive_mutex> lock(bookLock);
        ZQCancelOrderRequest request = Zeroed<ZQCancelOrderRequest>();
        std::memcpy(request.account, loginRequest.account, sizeof request.account);
        request.orderId = orderId;
        return SendRequest(MsgReqCancelOrderAction, &request, sizeof request, NextRequestId());
    } catch (...) {
        return kResultRefused;
    }
}

int CZQTradeApi::InsertOrderInPieces(const std::string& instrument, char direction, char offsetFlag, char hedgeFlag,
                                     int volume, char orderKind) {
    // An instrument without a known maximum (not in the book) gets its volume
    // in one order: pieces of 0 would never use it up.
    const int max = GetMaxInsertOrderVolume(instrument.c_str(), 0);
    // A server's limit of 1 on a huge position would otherwise mean millions of
    // orders built under the book lock: refused whole, before the first is sent.
    if (!WithinPieceBound(volume, max)) return kResultRefused;
    int orderRef = 0;  // nobody reads the references of these orders
    for (int remaining = volume; remaining > 0;) {
        const int piece = max > 0 && remaining >= max ? max : remaining;
        remaining -= piece;
        if (ReqOrderInsert(instrument.c_str(), direction, offsetFlag, hedgeFlag, piece, orderKind, 0.0, 0,
                           &orderRef) != kResultOk)
            return kResultRefused;
    }
    return kResultOk;
}

int CZQTradeApi::ClosePositionOrders(const ZQPositionInfo& p, char orderKind) {
    const std::string instrument = ReadFixedText(p.instrument);
    const char direction = ClosingDirection(p.posDirection);
    const std::int32_t today = p.closableToday;
    if (today > 0) {
        const int result = InsertOrderInPieces(instrument, direction, ZQOffsetCloseToday, p.hedgeFlag, today, orderKind);
        if (result != kResultOk) return result;
    }
    const std::int32_t rest = Difference(p.closableVolume, today);
    if (rest > 0) return InsertOrderInPieces(instrument, direction, ZQOffsetClose, p.hedgeFlag, rest, orderKind);
    return kResultOk;
}

int CZQTradeApi::ClearPosition(int orderKind) {
    if (!ready) return kResultNotReady;
    std::lock_guard<std::recursive_mutex> lock(bookLock);
    for (const auto& entry : books.Positions()) {
        const int result = ClosePositionOrders(entry.second, LowByte(orderKind));
        if (result != kResultOk) return result;
    }
    return kResultOk;
}

int CZQTradeApi::ClearAllPosition(int orderKind) {
    if (!ready) return kResultNotReady;
    std::lock_guard<std::recursive_mutex> lock(bookLock);
    const char kind = LowByte(orderKind);
    books.cancelledCloseOrders.clear();
    std::vector<std::int32_t> closing;
    for (const auto& entry : books.orders)
        if (Working(entry.second) && entry.second.offsetFlag != ZQOffsetOpen) closing.push_back(entry.first);
    for (std::int32_t orderId : closing) {
        const int result = ReqCancelOrderAction(orderId);
        if (result != kResultOk) return result;
        books.cancelledCloseOrders[orderId] = kind;
    }
    for (const auto& entry : books.Positions()) {
        const std::int32_t closable = entry.second.closableVolume;
        if (closable == 0) continue;
        const int result = ClosePositionOrders(entry.second, kind);
        if (result != kResultOk) return result;
    }
    return kResultOk;
}

int CZQTradeApi::CancelAllOrder() {
    if (!ready) return kResultNotReady;
    std::lock_guard<std::recursive_mutex> lock(bookLock);
    std::vector<std::int32_t> working;
    for (const auto& entry : books.orders)
        if (Working(entry.second)) working.push_back(entry.first);
    for (std::int32_t orderId : working) {
        const int result = ReqCancelOrderAction(orderId);
        if (result != kResultOk) return result;
    }
    return kResultOk;
}

int CZQTradeApi::BankHandPosition(const char* instrument, char side, char hedgeFlag, int orderKind) {
    if (!instrument) return kResultMissing;
    std::lock_guard<std::recursive_mutex> lock(bookLock);
    const std::string code = instrument;
    const std::string key = CZQTradeBooks::PositionKey(code, PosDirectionOfSide(side), hedgeFlag);
    const ZQPositionInfo* found = books.FindPosition(key);
    if (!found || found->closableVolume == 0) return kResultRefused;
    const ZQPositionInfo p = *found;
    const char kind = LowByte(orderKind);
    const char direction = ClosingDirection(p.posDirection);
    const std::int32_t held = VolumeSum(p.yesterdayVolume, p.todayVolume);

    if (p.closableVolume < held) {
        // Working close orders hold part of the position: cancel them and run
        // again once they have all come back.
        const std::string compared = code.substr(0, kInstrumentCompareWidth);
        std::vector<std::int32_t> closing;
        for (const auto& entry : books.orders) {
            const ZQOrderRecord& o = entry.second;
            if (Working(o) && o.offsetFlag != ZQOffsetOpen && o.direction == direction && o.hedgeFlag == hedgeFlag &&
                ReadFixedText(o.instrument) == compared)
                closing.push_back(entry.first);
        }
        // Nothing to cancel means nothing would ever release a parked reversal.
        if (closing.empty()) return kResultRefused;
        for (std::int32_t orderId : closing) {
            const int result = ReqCancelOrderAction(orderId);
            if (result != kResultOk) return result;
            ZQPendingReversal& parked = books.pendingReversals[key];
            parked.instrument = code;
            parked.side = side;
            parked.hedgeFlag = hedgeFlag;
            parked.orderKind = kind;
            parked.orderIds.insert(orderId);
        }
        return kResultOk;
    }

    const int result = ClosePositionOrders(p, kind);
    if (result != kResultOk) return result;
    return InsertOrderInPieces(code, direction, ZQOffsetOpen, hedgeFlag, held, kind);
}

int CZQTradeApi::LockPosition(const char* instrument, char side, char hedgeFlag, int orderKind) {
    if (!instrument) return kResultMissing;
    std::lock_guard<std::recursive_mutex> lock(bookLock);
    const ZQPositionInfo* p = books.FindPosition(CZQTradeBooks::PositionKey(instrument, PosDirectionOfSide(side), hedgeFlag));
    if (!p) return kResultRefused;
    const std::int32_t held = VolumeSum(p->yesterdayVolume, p->todayVolume);
    return InsertOrderInPieces(instrument, ClosingDirection(p->posDirection), ZQOffsetOpen, hedgeFlag, held,
                               LowByte(orderKind));
}

// A reversal whose cancelled close orders have all come back runs again. It
// leaves the book first, so that the rerun may park a new one under its key.
void CZQTradeApi::ReleaseReversal(const std::string& key) {
    auto parked = books.pendingReversals.find(key);
    if (parked == books.pendingReversals.end()) return;
    const ZQPendingReversal reversal = parked->second;
    books.pendingReversals.erase(parked);
    BankHandPosition(reversal.instrument.c_str(), reversal.side, reversal.hedgeFlag,
                     static_cast<unsigned char>(reversal.orderKind));
}

void CZQTradeApi::OnOrderInsertAnswer(const ZQFrame& frame) {
    ZQOrderInfo info = Zeroed<ZQOrderInfo>();
    if (const ZQOrderInsertAnswer* a = frame.Row<ZQOrderInsertAnswer>()) {
        const ZQInstrumentEntry* instrument = books.FindInstrument(ReadFixedText(a->instrument));
        const ZQExchangeRecord* exchange = instrument ? books.ExchangeOf(instrument->record) : nullptr;
        std::tm now{};
        ZQPlatform::LocalTime(ZQPlatform::Clock().NowSeconds(), now);
        info = OrderInfoFromInsertAnswer(*a, loginRecord, exchange, now);

        // "[prefix] previous text", composed apart from the field it replaces and
        // cut to whole GBK characters within the field.
        const std::string prefix =
            ReadPayloadText(frame.payload, static_cast<size_t>(frame.length), sizeof(ZQOrderInsertAnswer));
        char* message = frame.rsp->errorMsg;
        const std::string composed = "[" + prefix + "] " + ReadFixedText(message, sizeof frame.rsp->errorMsg);
        const size_t keep = ErrorCatalogue::GbkFitLength(composed.data(), composed.size(), sizeof frame.rsp->errorMsg - 1);
        WriteFixedText(message, sizeof frame.rsp->errorMsg, composed.data(), keep);
    }
    host.Forward(&IZQTradeSpi::OnRspOrderInsert, &ZQMsgCallBackTable::OnRspOrderInsert,
                 static_cast<const ZQOrderInfo*>(&info), frame.rsp, frame.isLast);
}

void CZQTradeApi::OnCancelOrderAnswer(const ZQFrame& frame) {
    const ZQCancelOrderRequest* answer = frame.Row<ZQCancelOrderRequest>();
    if (answer && frame.rsp->errorId == 0) {
        // The rest of an order that ClearAllPosition cancelled is closed once:
        // its id leaves the book before the re-close goes out.
        const std::int32_t orderId = answer->orderId;
        auto cancelled = books.cancelledCloseOrders.find(orderId);
        const ZQOrderRecord* order = books.FindOrder(orderId);
        if (cancelled != books.cancelledCloseOrders.end() && order) {
            const char kind = cancelled->second;
            books.cancelledCloseOrders.erase(cancelled);
            const std::int32_t rest = Difference(order->volume, order->tradedVolume);
            if (rest > 0)
                InsertOrderInPieces(ReadFixedText(order->instrument), order->direction, order->offsetFlag,
                                    order->hedgeFlag, rest, kind);
        }
    }
    host.Forward(&IZQTradeSpi::OnRspCancelOrderAction, &ZQMsgCallBackTable::OnRspCancelOrderAction, answer,
                 static_cast<const ZQRspInfo*>(frame.rsp), frame.isLast);
}
