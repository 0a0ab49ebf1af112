/*
 * Ties one numbered trading link to the transport client and turns the client's callbacks into
 * events for the callback queue. ConnectServers fills in servers and settings and then raises the
 * connect request; a successful OnConnect posts the link-up and the first receive, and OnReceive
 * queues each complete frame before asking for the next one into the same buffer. Outgoing frames
 * are heap objects handed to the client and deleted in OnSend.
 */
#include "ZQSocketModel.h"

#include <cstdlib>
#include <cstring>

#include "ZQCallback.h"
#include "ZQPlatformSocket.h"

namespace {

// The transport's settings for the trading link: sequential passes, and OnIdle
// as a fixed 30-second timer that drives the heartbeat.
constexpr int kIdleSeconds = 30;
constexpr int kReconnectPauseMs = 1000;

// Accepts exactly four decimal numbers of 0 to 255 separated by dots. The limit of four digits
// keeps value at 9999 or less, so it cannot overflow. "1.2.3" ends with parts at 3 and "1.2.3."
// fails on its empty last number.
bool IsDottedIPv4(const std::string& text) {
    int parts = 0;
    size_t i = 0;
    while (i <= text.size()) {
        size_t digits = 0;
        int value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            value = value * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || value > 255) return false;
        ++parts;
        if (i == text.size()) return parts == 4;
        if (text[i] != '.') return false;
        ++i;
    }
    return false;
}

// atoi's reading (blanks, sign, digits up to the first other byte), without its
// undefined result on overflow.
int ReadPort(const char* text) {
    // strtol clamps to the range of long, and the tests below narrow a 64-bit long to int, so
    // "99999999999" gives 2147483647 for either width of long.
    long value = std::strtol(text, nullptr, 10);
    if (value > 2147483647L) return 2147483647;
    if (value < -2147483647L - 1) return -2147483647 - 1;
    return static_cast<int>(value);
}

}  // namespace

CZQSocketModel::CZQSocketModel(CZQCallback* cb, std::uint32_t link) : client(nullptr), tradeCallback(cb), link(link) {
    // Must precede the client; the destructor undoes the two in reverse order.
    ZQPlatform::NetStartup(2, 2);
    // Made here, not on first use, so that no thread ever sees a half-made client.
    client = new ZQLib::CZQTcpClient(this);
}

CZQSocketModel::~CZQSocketModel() {
    // The worker may still hand receiveBuffer back while it stops: end it first.
    delete client;
    ZQPlatform::NetCleanup();
}

void CZQSocketModel::ConnectServers(const char* serverList) {
    if (linkUp) {
        // No second connection is requested; the repeated link-up lets the trading object start
        // its login as after a fresh connect.
        tradeCallback->PostConnected(link);
        return;
    }
    ZQLib::CZQTcpClientImpl& impl = *client->impl;
    // Host names are resolved inside ParseServerList, on the calling thread, before the connect
    // request is raised.
    for (const auto& server : ParseServerList(serverList ? serverList : "")) impl.AddServer(server.first.c_str(), server.second);
    impl.idleInterval = kIdleSeconds;
    impl.activityMode = ZQLib::ActivityNone;
    impl.reconnectPause = kReconnectPauseMs;
    impl.autoReconnect = true;
    impl.connectMode = ZQLib::ConnectModeInTurn;
    impl.connectRequest = true;
}

void CZQSocketModel::CloseLink() { client->impl->Disconnect(); }

int CZQSocketModel::SendPacket(const ZQTradeMsgHeader& header, const char* payload) {
    // The unsigned comparison also refuses negative lengths: -1 becomes 4294967295.
    if (static_cast<std::uint32_t>(header.totalLength) > static_cast<std::uint32_t>(kTradeMaxSendFrame)) return kResultRefused;
    client->PostSend(new CZQTraderDto(header, payload));
    return kResultOk;
}

void CZQSocketModel::OnConnect(int, int result, const char*, int) {
    if (result != 0) return;
    linkUp = true;
    // Queued before the first receive is posted, so the link-up stands ahead of the frames that
    // this connection brings.
    tradeCallback->PostConnected(link);
    receiveBuffer.ResetBuffer();
    client->PostReceive(&receiveBuffer);
}

void CZQSocketModel::OnReceive(int, int status, ZQLib::CZQTcpDataTransferObject* buffer) {
    auto* dto = static_cast<CZQTraderDto*>(buffer);
    if (status == 0 && dto->Complete()) {
        // PostPacket copies the payload, which is why the buffer can be reset and reused straight
        // away.
        tradeCallback->PostPacket(link, dto->Header(), dto->Payload(), dto->PayloadLength());
        dto->ResetBuffer();
        client->PostReceive(dto);
        return;
    }
    // No receive is posted on this path; the next one comes from OnConnect.
    dto->ResetBuffer();
}

// The status is ignored: the object made by SendPacket or OnIdle is freed whether or not the send
// succeeded.
void CZQSocketModel::OnSend(int, int, ZQLib::CZQTcpDataTransferObject* buffer) { delete buffer; }

void CZQSocketModel::OnDisconnect(int, int) {
    linkUp = false;
    tradeCallback->PostDisconnected(link);
}

void CZQSocketModel::OnIdle(int) {
    ZQTradeMsgHeader heartbeat;
    std::memset(&heartbeat, 0, sizeof heartbeat);
    // A heartbeat is a bare header, so the total length is the header's size alone.
    heartbeat.totalLength = kTradeHeaderSize;
    heartbeat.msgId = MsgHeartbeat;
    client->PostSend(new CZQTraderDto(heartbeat, nullptr));
}

std::vector<std::pair<std::string, int>> CZQSocketModel::ParseServerList(const std::string& source) {
    // Items end at '|' when the text has one, else at ';'; '|' is looked for first
    // at every step, so "a:1;b:2|c:3" gives "a:1;b:2" and "c:3".
    std::string text = source + (source.find('|') != std::string::npos ? "|" : ";");
    std::vector<std::pair<std::string, int>> servers;
    for (;;) {
        size_t sep = text.find('|');
        if (sep == std::string::npos) sep = text.find(';');
        if (sep == std::string::npos) break;
        std::string item = text.substr(0, sep);
        text.erase(0, sep + 1);
        if (item.find("tcp://") != std::string::npos) item.erase(0, item.size() < 6 ? item.size() : 6);
        size_t colon = item.find(':');
        std::string host = colon == std::string::npos ? item : item.substr(0, colon);
        int port = colon == std::string::npos ? 0 : ReadPort(item.c_str() + colon + 1);
        servers.emplace_back(ResolveHost(host), port);
    }
    return servers;
}

std::string CZQSocketModel::ResolveHost(const std::string& text) {
    if (!ZQPlatform::NetStartup(1, 1)) return text;
    std::string result = text;
    if (!IsDottedIPv4(text)) {
        std::string resolved = ZQPlatform::ResolveIPv4Text(text.c_str());
        // A name that cannot be resolved is passed on as written, so its server stays in the list.
        if (!resolved.empty()) result = resolved;
    }
    ZQPlatform::NetCleanup();
    return result;
}
