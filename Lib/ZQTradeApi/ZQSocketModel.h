// The trading link on a ZQLib client: turns the transport's callbacks into
// events for the callback thread, sends frames and the 30-second heartbeat.
//
// Threads: the constructor, ConnectServers, CloseLink, SendPacket and the
// destructor run on host threads or the callback thread; the IZQTcpUserCallback
// operations run on the transport's worker. The owner serialises destruction
// against SendPacket with its link lock, which the worker never takes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "IZQTcpUserCallback.h"
#include "ZQTcpClient.h"
#include "ZQTraderDto.h"

class CZQCallback;

class CZQSocketModel : public ZQLib::IZQTcpUserCallback {
public:
    // link numbers the events this model posts.
    CZQSocketModel(CZQCallback* tradeCallback, std::uint32_t link);
    ~CZQSocketModel() override;
    CZQSocketModel(const CZQSocketModel&) = delete;
    CZQSocketModel& operator=(const CZQSocketModel&) = delete;

    void ConnectServers(const char* serverList);
    // Stops reconnecting and drops the link; the worker reports the loss.
    void CloseLink();
    // 112 when the frame is longer than 4096 bytes, otherwise queued: 0.
    int SendPacket(const ZQTradeMsgHeader& header, const char* payload);

    void OnConnect(int connId, int result, const char* host, int port) override;
    void OnReceive(int connId, int status, ZQLib::CZQTcpDataTransferObject* buffer) override;
    void OnSend(int connId, int status, ZQLib::CZQTcpDataTransferObject* buffer) override;
    void OnDisconnect(int connId, int code) override;
    void OnIdle(int connId) override;

    // Server list text to (host, port) pairs, hosts resolved to dotted IPv4 text.
    static std::vector<std::pair<std::string, int>> ParseServerList(const std::string& text);
    static std::string ResolveHost(const std::string& text);

private:
    // Owned. A raw pointer, so that it still names the client while the client's
    // destructor runs the worker's last callbacks.
    ZQLib::CZQTcpClient* client;
    std::atomic<bool> linkUp{false};
    CZQCallback* tradeCallback;
    const std::uint32_t link;
    CZQTraderDto receiveBuffer;
};
