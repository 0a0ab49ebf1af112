#include "ZQTestPushServer.h"

#include <chrono>
#include <cstring>

#include "ZQPlatformTime.h"

namespace ZQTest {

namespace {

// The client sends only heartbeats; anything announcing more is kept raw.
constexpr std::int32_t kLargestClientBody = 1 << 20;

template <typename T>
void Put(std::string& out, std::size_t at, T v) {
    std::memcpy(&out[at], &v, sizeof v);  // little-endian hosts, as the wire is
}

template <typename T>
T Get(const std::string& in, std::size_t at) {
    T v{};
    std::memcpy(&v, &in[at], sizeof v);
    return v;
}

ZqapFrame Parse(int conn, const std::string& raw) {
    ZqapFrame f;
    f.conn = conn;
    f.magic = raw.substr(0, 4);
    f.reserved1 = Get<std::uint16_t>(raw, 4);
    f.reserved2 = Get<std::uint8_t>(raw, 6);
    f.command = Get<std::int32_t>(raw, 7);
    f.connId = Get<std::int32_t>(raw, 11);
    f.reserved3 = Get<std::int32_t>(raw, 15);
    f.bodyLength = Get<std::int32_t>(raw, 19);
    f.sendTime = Get<std::int64_t>(raw, 23);
    f.body = raw.substr(kZqapHeaderSize);
    f.raw = raw;
    return f;
}

}  // namespace

std::string ZqapHeaderBytes(std::int32_t command, std::int32_t bodyLength, std::int64_t sendTime) {
    std::string h(kZqapHeaderSize, '\0');
    std::memcpy(&h[0], "ZQAP", 4);
    Put<std::uint16_t>(h, 4, 1);
    Put<std::uint8_t>(h, 6, 0);
    Put<std::int32_t>(h, 7, command);
    Put<std::int32_t>(h, 11, -1);
    Put<std::int32_t>(h, 15, -1);
    Put<std::int32_t>(h, 19, bodyLength);
    Put<std::int64_t>(h, 23, sendTime);
    return h;
}

std::string ZqapFrameBytes(std::int32_t command, const std::string& body, std::int64_t sendTime) {
    return ZqapHeaderBytes(command, static_cast<std::int32_t>(body.size()), sendTime) + body;
}

std::string ZqapRecords(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) {
        std::string record(kZqapRecordSize, '\0');
        std::memcpy(&record[0], text.data(), text.size() < record.size() ? text.size() : record.size());
        out += record;
    }
    return out;
}

CZQTestPushServer::CZQTestPushServer() {
    tcp.SetDataHandler([this](int conn, const char* data, std::size_t len) { OnData(conn, data, len); });
}

CZQTestPushServer::~CZQTestPushServer() { tcp.Stop(); }

bool CZQTestPushServer::Start() { return tcp.Start(); }

void CZQTestPushServer::OnData(int conn, const char* data, std::size_t len) {
    int heartbeats = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        std::string& buf = pending[conn];
        buf.append(data, len);
        while (buf.size() >= static_cast<std::size_t>(kZqapHeaderSize)) {
            std::int32_t bodyLength = Get<std::int32_t>(buf, 19);
            if (bodyLength < 0) bodyLength = 0;
            if (bodyLength > kLargestClientBody) {
                // Not a frame the client may send: keep it whole for the test to see.
                ZqapFrame bad = Parse(conn, buf.substr(0, kZqapHeaderSize));
                bad.raw = buf;
                frames.push_back(bad);
                buf.clear();
                break;
            }
            std::size_t total = static_cast<std::size_t>(kZqapHeaderSize + bodyLength);
            if (buf.size() < total) break;
            frames.push_back(Parse(conn, buf.substr(0, total)));
            if (frames.back().command == kZqapHeartbeat) ++heartbeats;
            buf.erase(0, total);
        }
    }
    changed.notify_all();
    for (int i = 0; i < heartbeats && !silent; ++i)
        tcp.Send(conn, ZqapFrameBytes(kZqapHeartbeat, "", ZQPlatform::Clock().NowSeconds()));
}

bool CZQTestPushServer::Push(std::int32_t command, const std::string& body, int conn) {
    return tcp.Send(Resolve(conn), ZqapFrameBytes(command, body, ZQPlatform::Clock().NowSeconds()));
}

bool CZQTestPushServer::PushBytes(const std::string& bytes, int conn) { return tcp.Send(Resolve(conn), bytes); }

bool CZQTestPushServer::PushSplitAt(const std::string& bytes, std::size_t cut, int pauseMs, int conn) {
    int c = Resolve(conn);
    if (cut > bytes.size()) cut = bytes.size();
    if (!tcp.Send(c, bytes.data(), cut)) return false;
    ZQPlatform::SleepMs(pauseMs);
    return tcp.Send(c, bytes.data() + cut, bytes.size() - cut);
}

bool CZQTestPushServer::PushSplit(const std::string& bytes, std::size_t chunk, int pauseMs, int conn) {
    return tcp.SendSplit(Resolve(conn), bytes, chunk, pauseMs);
}

bool CZQTestPushServer::AnnounceOversized(std::int32_t bodyLength, std::size_t bytesSent, int conn) {
    return tcp.Send(Resolve(conn), ZqapHeaderBytes(0x1001, bodyLength) + std::string(bytesSent, 'x'));
}

void CZQTestPushServer::CloseLink(int conn) { tcp.Close(Resolve(conn)); }

std::vector<ZqapFrame> CZQTestPushServer::Frames(int conn) const {
    int want = conn == -2 ? -2 : Resolve(conn);
    std::lock_guard<std::mutex> guard(lock);
    if (want == -2) return frames;
    std::vector<ZqapFrame> out;
    for (auto& f : frames)
        if (f.conn == want) out.push_back(f);
    return out;
}

int CZQTestPushServer::HeartbeatCount(int conn) const {
    int n = 0;
    for (auto& f : Frames(conn))
        if (f.command == kZqapHeartbeat) ++n;
    return n;
}

bool CZQTestPushServer::WaitHeartbeats(int count, int timeoutMs, int conn) const {
    int want = conn == -2 ? -2 : Resolve(conn);
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        int n = 0;
        for (auto& f : frames)
            if (f.command == kZqapHeartbeat && (want == -2 || f.conn == want)) ++n;
        return n >= count;
    });
}

}  // namespace ZQTest
