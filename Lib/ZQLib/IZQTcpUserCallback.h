// How the TCP client reports to its user. Every call is made on the client's
// worker thread, one at a time, with no lock of the client held, so a callback
// may post buffers, add servers or call Disconnect. connId is always 0.
//
//   OnConnect(0, 0, host, port)   the connection to this address is up
//   OnConnect(0, -2, host, port)  this address failed in a sequential pass
//   OnConnect(0, -1, host, port)  this address failed in a non-blocking pass
//   OnConnect(0, -1, "", 0)       a pass ended without a connection
//   OnReceive(0, 0 | -1, buffer)  one whole frame | buffer handed back on a loss
//   OnSend(0, 0 | -1, buffer)     all bytes sent | handed back holding the unsent rest
//   OnDisconnect(0, -1)           the link went; every buffer has come back first
//   OnIdle(0)                     the idle interval passed
// host is the client's own copy, valid only during the call.
#pragma once

namespace ZQLib {

class CZQTcpDataTransferObject;

class IZQTcpUserCallback {
public:
    virtual ~IZQTcpUserCallback() = default;
    virtual void OnConnect(int connId, int result, const char* host, int port) = 0;
    virtual void OnReceive(int connId, int status, CZQTcpDataTransferObject* buffer) = 0;
    virtual void OnSend(int connId, int status, CZQTcpDataTransferObject* buffer) = 0;
    virtual void OnDisconnect(int connId, int code) = 0;
    virtual void OnIdle(int /*connId*/) {}
};

}  // namespace ZQLib
