// The connect step of the worker loop and its three kinds of pass.
#include <algorithm>
#include <memory>

#include "ZQPlatformTime.h"
#include "ZQTcpClient.h"
#include "ZQTcpConnectAttempt.h"

namespace ZQLib {

using namespace ZQPlatform;

namespace {
constexpr int kAttemptWaitMs = 1000;
constexpr int kNonBlockingWaitMs = 1000;
constexpr int kFailedPassPauseMs = 500;
constexpr int kIdlePauseMs = 500;
constexpr int kNonBlockingIdlePauseMs = 100;
constexpr int kAllPollMs = 100;
}  // namespace

bool CZQTcpClientImpl::PassCancelled(unsigned passGeneration) const {
    return !running || disconnects.load() != passGeneration;
}

bool CZQTcpClientImpl::Adopt(SocketHandle s, unsigned passGeneration) {
    std::lock_guard<std::mutex> lock(socketLock);
    if (PassCancelled(passGeneration)) {
        CloseSocket(s);
        return false;
    }
    // Small frames leave at once, never behind the peer's delayed acknowledgement.
    SetNoDelay(s);
    socketHandle = s;
    linkGeneration = passGeneration;
    // The idle clock starts with the link, before the user hears of it.
    lastActivity = Clock().NowSeconds();
    return true;
}

void CZQTcpClientImpl::Track(CZQTcpConnectAttempt* attempt, bool add, unsigned passGeneration) {
    std::lock_guard<std::mutex> lock(socketLock);
    if (add) {
        attempts.push_back(attempt);
        // A Disconnect that came before the attempt was visible must still stop it.
        if (PassCancelled(passGeneration)) attempt->Abort();
    } else {
        attempts.erase(std::remove(attempts.begin(), attempts.end(), attempt), attempts.end());
    }
}

bool CZQTcpClientImpl::ConnectStep() {
    if (IsConnected()) return true;
    int mode = connectMode.load();
    unsigned generation;
    bool wanted;
    {
        // Flags and count read as one against Disconnect: a Disconnect after
        // the flags were seen set cancels this pass, and a request made after
        // a Disconnect is never consumed by a pass that Disconnect cancelled.
        std::lock_guard<std::mutex> request(requestLock);
        generation = disconnects.load();
        wanted = connectRequest || autoReconnect;
        if (wanted) connectRequest = false;
    }
    if (!wanted) {
        // Ended early by a connect request or autoReconnect being set.
        int pause = idlePauseMs.load();
        if (pause <= 0) pause = mode == ConnectModeNonBlocking ? kNonBlockingIdlePauseMs : kIdlePauseMs;
        Pause(pause, true);
        return false;
    }
    if (mode == ConnectModeInTurn) return ConnectInTurn(generation);
    if (mode == ConnectModeNonBlocking) return ConnectNonBlocking(generation);
    return ConnectAll(generation);
}

bool CZQTcpClientImpl::ConnectInTurn(unsigned generation) {
    bool up = false;
    std::unique_lock<std::mutex> listLock(serverLock);
    for (size_t i = 0; i < servers.size() && !up && !PassCancelled(generation); ++i) {
        std::string host = servers[i].first;
        int port = servers[i].second;
        listLock.unlock();
        // A cut host text could name another host: such an address fails.
        if (host.size() >= static_cast<size_t>(CZQTcpConnectAttempt::kHostCapacity)) {
            callback->OnConnect(0, -2, host.c_str(), port);
        } else {
            CZQTcpConnectAttempt attempt(host, port);
            Track(&attempt, true, generation);
            attempt.Start();
            bool finished = attempt.WaitDone(kAttemptWaitMs);
            if (finished && attempt.Connected() && Adopt(attempt.TakeSocket(), generation)) {
                up = true;
                callback->OnConnect(0, 0, attempt.Host(), port);
            } else {
                attempt.Abort();
                callback->OnConnect(0, -2, attempt.Host(), port);
            }
            Track(&attempt, false, generation);
            attempt.Release();
        }
        listLock.lock();
    }
    listLock.unlock();
    if (up) return true;
    callback->OnConnect(0, -1, "", 0);
    Pause(kFailedPassPauseMs);
    return false;
}

bool CZQTcpClientImpl::ConnectAll(unsigned generation) {
    std::vector<std::unique_ptr<CZQTcpConnectAttempt>> all;
    {
        std::lock_guard<std::mutex> listLock(serverLock);
        for (const auto& server : servers) {
            if (server.first.size() >= static_cast<size_t>(CZQTcpConnectAttempt::kHostCapacity)) continue;
            all.emplace_back(new CZQTcpConnectAttempt(server.first, server.second));
        }
    }
    for (auto& attempt : all) {
        Track(attempt.get(), true, generation);
        attempt->Start();
    }
    CZQTcpConnectAttempt* winner = nullptr;
    while (!all.empty() && !PassCancelled(generation)) {
        size_t done = 0;
        for (auto& attempt : all) {
            if (attempt->Done()) ++done;
            if (!winner && attempt->Done() && attempt->Connected()) winner = attempt.get();
        }
        if (winner || done == all.size()) break;
        Pause(kAllPollMs);
    }
    // The first connected attempt in list order wins, not the first to finish.
    if (winner) {
        for (auto& attempt : all) {
            if (attempt->Done() && attempt->Connected()) {
                winner = attempt.get();
                break;
            }
        }
    }
    for (auto& attempt : all) {
        if (attempt.get() != winner) attempt->Abort();
    }
    bool up = winner && Adopt(winner->TakeSocket(), generation);
    if (up) {
        callback->OnConnect(0, 0, winner->Host(), winner->Port());
    } else {
        callback->OnConnect(0, -1, "", 0);
    }
    for (auto& attempt : all) {
        Track(attempt.get(), false, generation);
        attempt->Release();
    }
    if (!up) Pause(kFailedPassPauseMs);
    return up;
}

bool CZQTcpClientImpl::ConnectNonBlocking(unsigned generation) {
    bool up = false;
    std::unique_lock<std::mutex> listLock(serverLock);
    for (size_t i = 0; i < servers.size() && !up && !PassCancelled(generation); ++i) {
        std::string host = servers[i].first;
        int port = servers[i].second;
        listLock.unlock();
        SocketHandle s = OpenTcp4();
        bool ok = false;
        if (s != kInvalidSocket) {
            {
                std::lock_guard<std::mutex> lock(socketLock);
                candidate = s;
            }
            // Disconnect shuts the candidate down, which ends the wait at once.
            ok = !PassCancelled(generation) && ConnectIPv4(s, host.c_str(), port, kNonBlockingWaitMs);
            {
                std::lock_guard<std::mutex> lock(socketLock);
                candidate = kInvalidSocket;
            }
            if (ok) {
                ok = Adopt(s, generation);
            } else {
                CloseSocket(s);
            }
        }
        if (ok) {
            up = true;
            callback->OnConnect(0, 0, host.c_str(), port);
        } else {
            callback->OnConnect(0, -1, host.c_str(), port);
        }
        listLock.lock();
    }
    listLock.unlock();
    if (!up) callback->OnConnect(0, -1, "", 0);
    if (autoReconnect) {
        Pause(reconnectPause.load());
    } else if (!up) {
        Pause(kNonBlockingIdlePauseMs);
    }
    return up;
}

}  // namespace ZQLib
