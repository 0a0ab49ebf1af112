#include "ZQComTcpClient.h"

#include <new>

#include "ZQPlatformTime.h"

namespace jxapi {

CZQComTcpClient::CZQComTcpClient(IZQComUserCallback* callback) : comCallback(callback), tcpClient(this) {
    tcpClient.impl->connectMode = ZQLib::ConnectModeNonBlocking;
}

// tcpClient is the last member: destroying it joins the worker while the
// members its last callbacks touch (the buffers handed back, the loss) still live.
CZQComTcpClient::~CZQComTcpClient() = default;

void CZQComTcpClient::Connect(const char* host, int port) {
    ZQLib::CZQTcpClientImpl& impl = *tcpClient.impl;
    impl.AddServer(host, port);
    impl.idleInterval = idleSeconds.load();
    impl.activityMode = ZQLib::ActivityRecv;
    impl.reconnectPause = kReconnectPauseMs;
    impl.autoReconnect = true;
    impl.connectRequest = true;
}

void CZQComTcpClient::Stop() {
    tcpClient.impl->ClearServers();
    tcpClient.impl->Disconnect();
}

void CZQComTcpClient::DropLink() {
    ZQLib::CZQTcpClientImpl& impl = *tcpClient.impl;
    impl.Disconnect();
    impl.reconnectPause = kReconnectPauseMs;
    impl.autoReconnect = true;
    impl.connectRequest = true;
}

void CZQComTcpClient::OnConnect(int, int result, const char* host, int port) {
    lastRecvTime = ZQPlatform::Clock().NowSeconds();
    comCallback->OnConnect(result, host, port);
    if (result != 0) return;
    try {
        tcpClient.PostReceive(new CZQComApiDto);
    } catch (const std::bad_alloc&) {
        // A link that cannot receive is no link: try again later.
        DropLink();
    }
}

void CZQComTcpClient::OnReceive(int connId, int status, ZQLib::CZQTcpDataTransferObject* b) {
    lastRecvTime = ZQPlatform::Clock().NowSeconds();
    auto* buffer = static_cast<CZQComApiDto*>(b);
    if (status != 0 || !buffer->Complete()) {
        delete buffer;
        return;
    }
    ZQComApiHeader* header = buffer->Header();
    header->connId = connId;
    comCallback->OnMessage(header, buffer->Body());
    buffer->ResetBuffer();
    tcpClient.PostReceive(buffer);
}

void CZQComTcpClient::OnSend(int connId, int status, ZQLib::CZQTcpDataTransferObject* b) {
    auto* buffer = static_cast<CZQComApiDto*>(b);
    // A buffer handed back after a partial send holds only its unsent rest:
    // it is reported only while its header and body are still whole.
    if (status != 0 && buffer->DataSize() >= kHeaderSize) {
        std::int32_t bodyLength = buffer->BodyLength();
        if (bodyLength <= 0 || buffer->DataSize() - kHeaderSize >= bodyLength) {
            ZQComApiHeader* header = buffer->Header();
            header->connId = connId;
            comCallback->OnSendFailed(header, buffer->Body());
        }
    }
    delete buffer;
}

void CZQComTcpClient::OnDisconnect(int connId, int) { comCallback->OnDisconnect(connId); }

void CZQComTcpClient::OnIdle(int) {
    std::int64_t silent = ZQPlatform::Clock().NowSeconds() - lastRecvTime;
    if (silent <= silenceSeconds.load()) {
        SendHeartbeat();
    } else {
        DropLink();
    }
}

void CZQComTcpClient::SendHeartbeat() {
    ZQComApiHeader header = HeartbeatHeader(ZQPlatform::Clock().NowSeconds());
    try {
        tcpClient.PostSend(new CZQComApiDto(&header, nullptr));
    } catch (const std::bad_alloc&) {
        // Without a heartbeat the silence rule still ends a dead link.
    }
}

}  // namespace jxapi
