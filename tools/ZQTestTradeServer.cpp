/*
 * Cuts each connection's byte stream into frames, records them and sends scripted answers back.
 * Bytes arrive in OnData, which splits them by the length at the start of each frame, stores the
 * frames, wakes waiting tests and then passes each one to Answer. Answer prefers a registered
 * responder and otherwise falls back to the built-in login answer or an empty last frame. Tests
 * read the stored frames through the Frames and Wait methods. One mutex guards the shared data,
 * and it is released before a responder runs or an answer is sent.
 */
#include "ZQTestTradeServer.h"

#include <chrono>

#include "ZQPlatformTime.h"

namespace ZQTest {

namespace {

constexpr std::int32_t kHeartbeat = 1;
constexpr std::int32_t kReqLogin = 16001;
constexpr std::int32_t kReqTerminalInfo = 16043;

// Needs at least the 43 header bytes, which OnData checks before calling. A frame of exactly 43
// bytes gives an empty payload.
TradeFrame Parse(int conn, const std::string& raw) {
    PayloadReader r(raw);
    TradeFrame f;
    f.conn = conn;
    f.totalLength = r.I32(0);
    f.msgId = r.I32(4);
    f.requestId = r.I32(8);
    f.lastFlag = r.Char(12);
    f.account = r.Raw(13, 16);
    f.errorId = r.I32(29);
    f.errorParam = r.Raw(33, 10);
    f.payload = raw.substr(kTradeHeaderSize);
    f.raw = raw;
    return f;
}

}  // namespace

std::string TradeFrameBytes(std::int32_t msgId, std::int32_t requestId, char lastFlag, const std::string& payload,
                            std::int32_t errorId, const std::string& errorParam, const std::string& account) {
    PayloadWriter h(kTradeHeaderSize);
    // The length counts the header too: an 86-byte payload gives 129. OnData reads incoming
    // lengths the same way.
    h.I32(0, static_cast<std::int32_t>(kTradeHeaderSize + payload.size()))
        .I32(4, msgId)
        .I32(8, requestId)
        .Char(12, lastFlag)
        .Text(13, 16, account)
        .I32(29, errorId)
        .Text(33, 10, errorParam);
    return h.Bytes() + payload;
}

CZQTestTradeServer::CZQTestTradeServer() {
    tcp.SetDataHandler([this](int conn, const char* data, std::size_t len) { OnData(conn, data, len); });
}

// tcp is declared first and so destroyed last. Without this stop, a late data callback could use
// the mutex and the frame list after they are gone.
CZQTestTradeServer::~CZQTestTradeServer() { tcp.Stop(); }

bool CZQTestTradeServer::Start() { return tcp.Start(); }

void CZQTestTradeServer::On(std::int32_t msgId, Responder responder) {
    std::lock_guard<std::mutex> guard(lock);
    responders[msgId] = std::move(responder);
}

void CZQTestTradeServer::Forget(std::int32_t msgId) {
    std::lock_guard<std::mutex> guard(lock);
    responders.erase(msgId);
}

void CZQTestTradeServer::SetLogin(const std::string& day, const std::string& text, std::int32_t errorId) {
    std::lock_guard<std::mutex> guard(lock);
    tradingDay = day;
    accountText = text;
    loginError = errorId;
}

// Takes the lock itself, so it must not be called with the lock held; Answer closes its locked
// block first.
std::string CZQTestTradeServer::LoginAnswerPayload() const {
    std::lock_guard<std::mutex> guard(lock);
    PayloadWriter w(86);
    w.Text(0, 9, tradingDay).Text(9, 9, "09:00:00").Text(18, 11, "FRONT").Text(29, 16, "BROKER");
    w.Text(45, 32, accountText).Char(77, '1').I32(78, 7).I32(82, 11);
    return w.Bytes();
}

void CZQTestTradeServer::OnData(int conn, const char* data, std::size_t len) {
    std::vector<TradeFrame> complete;
    {
        std::lock_guard<std::mutex> guard(lock);
        std::string& buf = pending[conn];
        buf.append(data, len);
        // One arrival may hold part of a frame or several. If 100 bytes arrive for frames of 43
        // and 60, the first is cut off and the other 57 wait in pending for 3 more.
        while (buf.size() >= 4) {
            std::int32_t total = PayloadReader(buf).I32(0);
            // This also stops a zero length from looping forever and a negative one from turning
            // into a huge size in the casts below.
            if (total < kTradeHeaderSize) {
                // Not a frame the client may send: keep it whole for the test to see.
                TradeFrame bad;
                bad.conn = conn;
                bad.totalLength = total;
                bad.msgId = -1;
                bad.raw = buf;
                frames.push_back(bad);
                // With a bad length the next frame's start cannot be found, so all buffered bytes
                // go into the record with id -1. It gets no answer.
                buf.clear();
                break;
            }
            if (buf.size() < static_cast<std::size_t>(total)) break;
            complete.push_back(Parse(conn, buf.substr(0, static_cast<std::size_t>(total))));
            buf.erase(0, static_cast<std::size_t>(total));
        }
        for (auto& f : complete) frames.push_back(f);
    }
    changed.notify_all();
    // Runs after the lock is released, since Answer takes it again. The frames are already stored,
    // so a client that has its answer can count on the request being recorded.
    for (auto& f : complete) Answer(f);
}

void CZQTestTradeServer::Answer(const TradeFrame& request) {
    if (silent) return;
    std::vector<std::string> out;
    Responder responder;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = responders.find(request.msgId);
        // The responder is copied so it can run unlocked; it may then call On, Forget or
        // LoginAnswerPayload without deadlock.
        if (it != responders.end()) responder = it->second;
    }
    if (responder) {
        out = responder(request);
    } else if (request.msgId == kReqLogin) {
        std::int32_t error;
        {
            std::lock_guard<std::mutex> guard(lock);
            error = loginError;
        }
        out.push_back(TradeFrameBytes(kReqLogin + 1, request.requestId, '1', error ? "" : LoginAnswerPayload(), error));
    } else if (request.msgId != kHeartbeat && request.msgId != kReqTerminalInfo && request.msgId > 0) {
        // Every query answers with its id + 1; by default an empty last frame.
        out.push_back(TradeFrameBytes(request.msgId + 1, request.requestId, '1'));
    }
    // Heartbeats, 16043 and ids of zero or below end here unless a responder answers them. A
    // responder that returns no frames also means silence, not the default answer.
    if (out.empty()) return;
    // One pause covers the whole group of frames, not one per frame.
    ZQPlatform::SleepMs(answerDelayMs);
    for (auto& frame : out) tcp.Send(request.conn, frame);
}

bool CZQTestTradeServer::Push(const std::string& frame, int conn) { return tcp.Send(Resolve(conn), frame); }

bool CZQTestTradeServer::PushSplit(const std::string& bytes, std::size_t chunk, int pauseMs, int conn) {
    return tcp.SendSplit(Resolve(conn), bytes, chunk, pauseMs);
}

void CZQTestTradeServer::CloseLink(int conn) { tcp.Close(Resolve(conn)); }

std::vector<TradeFrame> CZQTestTradeServer::Frames(int conn) const {
    std::lock_guard<std::mutex> guard(lock);
    // Only -2 means all connections; any other negative number picks the newest.
    if (conn == -2) return frames;
    int want = conn < 0 ? tcp.Latest() : conn;
    std::vector<TradeFrame> out;
    for (auto& f : frames)
        if (f.conn == want) out.push_back(f);
    return out;
}

std::vector<TradeFrame> CZQTestTradeServer::FramesWithId(std::int32_t msgId) const {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<TradeFrame> out;
    for (auto& f : frames)
        if (f.msgId == msgId) out.push_back(f);
    return out;
}

bool CZQTestTradeServer::WaitFrames(std::int32_t msgId, std::size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> guard(lock);
    // Counts from the start of the run over all connections, not from this call. To wait for a
    // second login, ask for 2. Returns false if the time runs out first.
    return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        std::size_t n = 0;
        for (auto& f : frames)
            if (f.msgId == msgId) ++n;
        return n >= count;
    });
}

bool CZQTestTradeServer::WaitAnyFrames(std::size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> guard(lock);
    // Records with id -1 and heartbeats count here too.
    return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return frames.size() >= count; });
}

}  // namespace ZQTest
