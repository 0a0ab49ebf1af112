#include "ZQTcpClient.h"

#include <algorithm>
#include <chrono>

#include "ZQPlatformTime.h"
#include "ZQTcpConnectAttempt.h"

namespace ZQLib {

using namespace ZQPlatform;

namespace {
constexpr int kSelectTimeoutMs = 10;
}

CZQTcpClientImpl::CZQTcpClientImpl(IZQTcpUserCallback* cb) : callback(cb) {
    worker = std::thread([this] { WorkerLoop(); });
}

CZQTcpClientImpl::~CZQTcpClientImpl() {
    {
        std::lock_guard<std::mutex> lock(pauseLock);
        running = false;
        autoReconnect = false;
        connectRequest = false;
    }
    pauseWake.notify_all();
    Disconnect();
    if (worker.joinable()) worker.join();
    // A worker that had no link ran no error path: hand the queued buffers back
    // so that their owner can free them.
    CZQTcpDataTransferObject* buffer = nullptr;
    while (recvQueue.Pop(buffer)) callback->OnReceive(0, -1, buffer);
    while (sendQueue.Pop(buffer)) callback->OnSend(0, -1, buffer);
}

void CZQTcpClientImpl::AddServer(const char* host, int port) {
    std::lock_guard<std::mutex> lock(serverLock);
    servers.emplace_back(host ? host : "", port);
}

void CZQTcpClientImpl::ClearServers() {
    std::lock_guard<std::mutex> lock(serverLock);
    servers.clear();
}

void CZQTcpClientImpl::Disconnect() {
    {
        // With the worker's reading of flags and count: a step sees both from
        // before this or both from after it.
        std::lock_guard<std::mutex> request(requestLock);
        autoReconnect = false;
        connectRequest = false;
        // Bumped before the socket lock: a pass that adopts after this point sees it.
        ++disconnects;
    }
    std::lock_guard<std::mutex> lock(socketLock);
    ShutdownSocket(socketHandle.load());
    ShutdownSocket(candidate);
    for (CZQTcpConnectAttempt* attempt : attempts) attempt->Abort();
}

void CZQTcpClientImpl::Pause(int ms) {
    std::unique_lock<std::mutex> lock(pauseLock);
    pauseWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !running.load(); });
}

void CZQTcpClientImpl::Touch(int forMode) {
    int mode = activityMode.load();
    if (mode == forMode || mode == ActivityBoth) lastActivity = Clock().NowSeconds();
}

bool CZQTcpClientImpl::SendingAllowed() const {
    int pacing = sendPacing.load();
    return pacing <= 0 || Clock().SteadyMillis() - lastSendClock >= pacing;
}

bool CZQTcpClientImpl::SendBufferAtHand() { return currentSend || sendQueue.Pop(currentSend); }

bool CZQTcpClientImpl::RecvBufferAtHand() { return currentRecv || recvQueue.Pop(currentRecv); }

void CZQTcpClientImpl::WorkerLoop() {
    while (running) {
        if (!ConnectStep()) continue;
        RunConnected();
    }
    // A link made while the destructor began still reports its loss.
    if (IsConnected()) ErrorPath();
}

void CZQTcpClientImpl::RunConnected() {
    while (running && IsConnected()) {
        bool failed = disconnects.load() != linkGeneration;
        if (!failed) {
            bool wantWrite = SendingAllowed() && SendBufferAtHand();
            int ready = PollSocket(socketHandle.load(), wantWrite, kSelectTimeoutMs);
            if (ready < 0) {
                failed = true;
            } else {
                // A buffer that came while we waited without asking for writability
                // is sent in this same pass, as if the socket were writable.
                bool writable = !wantWrite || (ready & kPollWritable);
                if (writable && SendingAllowed() && SendBufferAtHand()) DoSend();
                if ((ready & kPollReadable) && RecvBufferAtHand() && !DoReceive()) failed = true;
            }
        }
        IdleCheck();
        if (failed) ErrorPath();
    }
}

void CZQTcpClientImpl::DoSend() {
    int n = SendSome(socketHandle.load(), currentSend->DataBegin(), currentSend->DataSize());
    // A failed send is tried again later; a lost link is found by the receive step.
    if (n <= 0) return;
    Touch(ActivitySend);
    currentSend->ConsumeSent(n);
    if (currentSend->IsSendComplete()) {
        if (sendPacing.load() > 0) lastSendClock = Clock().SteadyMillis();
        CZQTcpDataTransferObject* done = currentSend;
        currentSend = nullptr;
        callback->OnSend(0, 0, done);
    }
}

bool CZQTcpClientImpl::DoReceive() {
    // Never receive past the block, whatever the frame class asks for; a buffer
    // that wants nothing while its frame is incomplete refuses the frame.
    int wanted = std::min(currentRecv->RecvWanted(), currentRecv->FreeSpace());
    if (wanted <= 0) return false;
    int n = RecvSome(socketHandle.load(), currentRecv->DataEnd(), wanted);
    if (n <= 0) return false;
    Touch(ActivityRecv);
    currentRecv->CommitRecv(n);
    if (currentRecv->IsRecvComplete()) {
        CZQTcpDataTransferObject* done = currentRecv;
        currentRecv = nullptr;
        callback->OnReceive(0, 0, done);
        return true;
    }
    // Refused as soon as the frame class says so, not when more bytes come.
    return std::min(currentRecv->RecvWanted(), currentRecv->FreeSpace()) > 0;
}

void CZQTcpClientImpl::IdleCheck() {
    std::int64_t interval = idleInterval.load();
    if (interval <= 0) return;
    std::int64_t now = Clock().NowSeconds();
    if (now - lastActivity >= interval) {
        lastActivity = now;
        callback->OnIdle(0);
    }
}

void CZQTcpClientImpl::ReturnPending() {
    CZQTcpDataTransferObject* buffer = nullptr;
    if (currentRecv) {
        buffer = currentRecv;
        currentRecv = nullptr;
        callback->OnReceive(0, -1, buffer);
    }
    while (recvQueue.Pop(buffer)) callback->OnReceive(0, -1, buffer);
    if (currentSend) {
        buffer = currentSend;
        currentSend = nullptr;
        callback->OnSend(0, -1, buffer);
    }
    while (sendQueue.Pop(buffer)) callback->OnSend(0, -1, buffer);
}

void CZQTcpClientImpl::ErrorPath() {
    ReturnPending();
    {
        std::lock_guard<std::mutex> lock(socketLock);
        CloseSocket(socketHandle.exchange(kInvalidSocket));
    }
    callback->OnDisconnect(0, -1);
}

CZQTcpClient::CZQTcpClient(IZQTcpUserCallback* callback) : impl(new CZQTcpClientImpl(callback)) {}

CZQTcpClient::~CZQTcpClient() = default;

}  // namespace ZQLib
