#include "ZQTcpConnectAttempt.h"

#include <chrono>
#include <cstring>

namespace ZQLib {

using namespace ZQPlatform;

namespace {
constexpr int kAbortRepeatMs = 50;
}

CZQTcpConnectAttempt::CZQTcpConnectAttempt(const std::string& h, int p) : port(p) {
    std::strncpy(host, h.c_str(), kHostCapacity - 1);
}

void CZQTcpConnectAttempt::Start() {
    done = false;
    task = std::async(std::launch::async, [this] { Run(); });
}

bool CZQTcpConnectAttempt::WaitDone(int ms) {
    if (done) return true;
    if (task.valid()) task.wait_for(std::chrono::milliseconds(ms));
    return done;
}

void CZQTcpConnectAttempt::Run() {
    ResolvedAddresses addresses;
    if (addresses.Resolve(host, port) && !cancel) {
        for (int i = 0; i < addresses.Count(); ++i) {
            SocketHandle s = addresses.OpenFor(i);
            if (s == kInvalidSocket) break;
            {
                std::lock_guard<std::mutex> lock(socketLock);
                socketHandle = s;
            }
            // An Abort that came before the socket was published is seen here.
            bool ok = !cancel && addresses.Connect(s, i);
            if (ok && !cancel) {
                connected = true;
                break;
            }
            {
                std::lock_guard<std::mutex> lock(socketLock);
                CloseSocket(s);
                socketHandle = kInvalidSocket;
            }
            if (cancel) break;
        }
    }
    done = true;
}

void CZQTcpConnectAttempt::Abort() {
    cancel = true;
    std::lock_guard<std::mutex> lock(socketLock);
    if (!adopted) ShutdownSocket(socketHandle);
}

SocketHandle CZQTcpConnectAttempt::TakeSocket() {
    std::lock_guard<std::mutex> lock(socketLock);
    SocketHandle s = socketHandle;
    socketHandle = kInvalidSocket;
    adopted = true;
    return s;
}

void CZQTcpConnectAttempt::Release() {
    if (!adopted) Abort();
    // A shutdown that lands after the task's cancel check but before its
    // connect has begun is lost: the kernel then keeps connecting until its own
    // time-out, minutes later. Repeating it reaches the connect once it blocks.
    while (task.valid() && task.wait_for(std::chrono::milliseconds(kAbortRepeatMs)) != std::future_status::ready) {
        if (!adopted) Abort();
    }
    std::lock_guard<std::mutex> lock(socketLock);
    if (socketHandle != kInvalidSocket) {
        // The task has ended: nobody else can touch this socket any more.
        CloseSocket(socketHandle);
        socketHandle = kInvalidSocket;
    }
}

}  // namespace ZQLib
