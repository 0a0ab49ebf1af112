#include "ZQTcpClient.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "ZQPlatformTime.h"
#include "ZQTcpConnectAttempt.h"

namespace ZQLib {

using namespace ZQPlatform;

CZQConnectFlag& CZQConnectFlag::operator=(bool on) {
    value.store(on);
    if (on) owner.WakePause();
    return *this;
}

CZQTcpClientImpl::CZQTcpClientImpl(IZQTcpUserCallback* cb)
    : callback(cb), readAhead(new char[kReadAheadSize]) {
    // On Windows this fails before Windows Sockets is started; the worker
    // tries again when a link comes up.
    wake.Open();
    sendQueue.SetWake(&wake);
    recvQueue.SetWake(&wake);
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
    {
        std::lock_guard<std::mutex> lock(socketLock);
        ShutdownSocket(socketHandle.load());
        ShutdownSocket(candidate);
        for (CZQTcpConnectAttempt* attempt : attempts) attempt->Abort();
    }
    // The shutdown wakes a POSIX wait by itself; a Win32 one only at its next slice.
    wake.Notify();
}

void CZQTcpClientImpl::Pause(int ms, bool untilConnectWanted) {
    std::unique_lock<std::mutex> lock(pauseLock);
    pauseWake.wait_for(lock, std::chrono::milliseconds(ms), [this, untilConnectWanted] {
        return !running.load() || (untilConnectWanted && (connectRequest.load() || autoReconnect.load()));
    });
}

void CZQTcpClientImpl::WakePause() {
    // Under the lock: it orders the flag before the pause's test of it, and the
    // worker, woken, cannot run on (into a destruction of the client) before
    // this notification is over.
    std::lock_guard<std::mutex> lock(pauseLock);
    pauseWake.notify_all();
}

void CZQTcpClientImpl::Touch(int forMode) {
    int mode = activityMode.load();
    if (mode == forMode || mode == ActivityBoth) lastActivity = Clock().NowSeconds();
}

bool CZQTcpClientImpl::SendingAllowed() const {
    int pacing = sendPacing.load();
    return pacing <= 0 || Clock().SteadyMillis() - lastSendClock >= pacing;
}

void CZQTcpClientImpl::PostSend(CZQTcpDataTransferObject* buffer) {
    if (!TryDirectSend(buffer)) sendQueue.Push(buffer);
}

bool CZQTcpClientImpl::TryDirectSend(CZQTcpDataTransferObject* buffer) {
    // What the worker's own callbacks post goes out in the same pass anyway.
    if (!directSend.load() || sendPacing.load() > 0 || IsWorkerThread()) return false;
    std::unique_lock<std::mutex> lock(sendLock, std::try_to_lock);
    // Any unsent byte ahead of it goes first: then the buffer queues behind.
    // A send side being written (the lock taken) counts as such; buffers
    // written whole and not yet reported do not.
    if (!lock.owns_lock() || !directOpen || sendHead < sendTail || directCount == kMaxDirect) return false;
    if (directCount > 0 && directSlots[directCount - 1]->DataSize() > 0) return false;
    if (disconnects.load() != directGeneration || !sendQueue.Empty()) return false;
    int size = buffer->DataSize();
    if (size > 0) {
        SendSlice slice{buffer->DataBegin(), size};
        // Never blocks: what the socket does not take now the worker sends later.
        int n = SendGather(socketHandle.load(), &slice, 1);
        if (n > 0) {
            buffer->ConsumeSent(n);
            directWrote = true;
        }
    }
    directSlots[directCount++] = buffer;
    directPending = true;
    // OnSend belongs to the worker: it reports whole writes in its next pass,
    // within one wait, or at once when a rest is to be sent or the slots fill.
    const bool wakeNow = buffer->DataSize() > 0 || directCount >= kMaxDirect / 2;
    lock.unlock();
    if (wakeNow) wake.Notify();
    return true;
}

int CZQTcpClientImpl::TakeDirectLocked(CZQTcpDataTransferObject** done) {
    int n = 0;
    CZQTcpDataTransferObject* rest = nullptr;
    for (int i = 0; i < directCount; ++i) {
        CZQTcpDataTransferObject* b = directSlots[i];
        if (b->DataSize() == 0) {
            done[n++] = b;
        } else {
            rest = b;  // only the last can be
        }
    }
    directCount = 0;
    directPending = false;
    if (directWrote) Touch(ActivitySend);
    directWrote = false;
    if (rest) {
        // The rest goes before anything at hand: nothing was there or queued when
        // it was written (and every filling of the hand takes the slots first).
        if (sendHead == 0) {
            std::copy_backward(sendHand, sendHand + sendTail, sendHand + sendTail + 1);
            ++sendTail;
            sendHead = 1;
        }
        sendHand[--sendHead] = rest;
    }
    return n;
}

bool CZQTcpClientImpl::SendBufferAtHand() {
    CZQTcpDataTransferObject* finished[kMaxDirect];
    int finishedCount = 0;
    bool atHand;
    {
        std::lock_guard<std::mutex> lock(sendLock);
        if (directPending.load()) finishedCount = TakeDirectLocked(finished);
        if (sendHead == sendTail) {
            sendHead = sendTail = 0;
            if (sendQueue.Pop(sendHand[0])) sendTail = 1;
        }
        atHand = sendHead < sendTail;
    }
    // Direct writes that took every byte: their reports, before any later buffer's.
    for (int i = 0; i < finishedCount; ++i) callback->OnSend(0, 0, finished[i]);
    return atHand;
}

void CZQTcpClientImpl::TopUpSendHandLocked() {
    if (sendHead > 0) {
        std::copy(sendHand + sendHead, sendHand + sendTail, sendHand);
        sendTail -= sendHead;
        sendHead = 0;
    }
    if (sendTail < kMaxSendSlices) sendTail += sendQueue.PopSome(sendHand + sendTail, kMaxSendSlices - sendTail);
}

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
    // Nothing that an earlier link read ahead belongs to this one.
    readBegin = readEnd = 0;
    wake.Open();
    {
        std::lock_guard<std::mutex> lock(sendLock);
        directOpen = true;
        directGeneration = linkGeneration;
    }
    while (running && IsConnected()) {
        // Announced before the look for work, so that a post after the look wakes the wait.
        wake.BeginWait();
        bool failed = disconnects.load() != linkGeneration;
        if (!failed) {
            bool wantWrite = SendingAllowed() && SendBufferAtHand();
            bool wantRead = RecvBufferAtHand();
            // Bytes already read ahead go to the buffer at hand without a wait.
            bool readAheadReady = wantRead && readBegin < readEnd;
            int ready = WaitSocket(socketHandle.load(), wantRead, wantWrite, wake.Event(),
                                   readAheadReady ? 0 : waitTimeoutMs.load());
            wake.EndWait(ready > 0 && (ready & kPollWoken));
            if (ready < 0) {
                failed = true;
            } else {
                // A buffer that came while we waited without asking for writability
                // is sent in this same pass, as if the socket were writable.
                bool writable = !wantWrite || (ready & kPollWritable);
                if (writable && SendingAllowed() && SendBufferAtHand()) DoSend();
                bool readable = (ready & kPollReadable) != 0;
                if ((readable || readAheadReady) && RecvBufferAtHand() && !DoReceive(readable)) failed = true;
            }
        } else {
            wake.EndWait(false);
        }
        IdleCheck();
        if (failed) ErrorPath();
    }
}

void CZQTcpClientImpl::DoSend() {
    // Pacing sends one buffer at a time, each after the pause; without it one
    // gathered write carries as many queued buffers as it can.
    const bool paced = sendPacing.load() > 0;
    CZQTcpDataTransferObject* done[kMaxDirect + kMaxSendSlices];
    int doneCount = 0;
    bool wrote = false;
    {
        std::lock_guard<std::mutex> lock(sendLock);
        if (directPending.load()) doneCount = TakeDirectLocked(done);
        if (!paced) TopUpSendHandLocked();
        const int count = std::min(paced ? 1 : sendTail - sendHead, +kMaxSendSlices);
        std::int64_t total = 0;
        for (int i = 0; i < count; ++i) {
            CZQTcpDataTransferObject* b = sendHand[sendHead + i];
            int size = b->DataSize();
            sendSlices[i] = SendSlice{b->DataBegin(), size > 0 ? size : 0};
            total += sendSlices[i].len;
        }
        int n = total > 0 ? SendGather(socketHandle.load(), sendSlices, count) : 0;
        wrote = n > 0;
        // Nothing taken is tried again later; a lost link is found by the receive step.
        const int walk = total > 0 && !wrote ? 0 : count;
        // In order: every buffer whose bytes all went comes back (an empty one as
        // soon as those before it went); the first that did not keeps its unsent
        // rest at its start and stays at the head.
        for (int i = 0; i < walk; ++i) {
            CZQTcpDataTransferObject* b = sendHand[sendHead];
            const int size = sendSlices[i].len;
            if (n < size) {
                if (n > 0) b->ConsumeSent(n);
                break;
            }
            b->ConsumeSent(size);
            n -= size;
            ++sendHead;
            done[doneCount++] = b;
        }
    }
    if (wrote) Touch(ActivitySend);
    for (int i = 0; i < doneCount; ++i) {
        if (paced) lastSendClock = Clock().SteadyMillis();
        callback->OnSend(0, 0, done[i]);
    }
}

bool CZQTcpClientImpl::DoReceive(bool socketReadable) {
    bool mayRead = socketReadable;
    bool gotBytes = false;
    while (RecvBufferAtHand()) {
        if (readBegin == readEnd && !mayRead) break;
        // Never receive past the block, whatever the frame class asks for; a buffer
        // that wants nothing while its frame is incomplete refuses the frame.
        int wanted = std::min(currentRecv->RecvWanted(), currentRecv->FreeSpace());
        if (wanted <= 0) return false;
        if (readBegin == readEnd) {
            int n = RecvAvailable(socketHandle.load(), readAhead.get(), kReadAheadSize);
            if (n == kRecvNothing) break;
            if (n <= 0) return false;
            readBegin = 0;
            readEnd = n;
            // Only a full block leaves more waiting in the socket for sure.
            mayRead = n == kReadAheadSize;
            if (!gotBytes) Touch(ActivityRecv);
            gotBytes = true;
        }
        int take = std::min(wanted, readEnd - readBegin);
        std::memcpy(currentRecv->DataEnd(), readAhead.get() + readBegin, static_cast<size_t>(take));
        readBegin += take;
        currentRecv->CommitRecv(take);
        if (currentRecv->IsRecvComplete()) {
            CZQTcpDataTransferObject* done = currentRecv;
            currentRecv = nullptr;
            callback->OnReceive(0, 0, done);
            // A Disconnect or destruction from inside the callback: no further
            // frame reaches the user; the next pass runs the error path.
            if (!running || disconnects.load() != linkGeneration) return true;
            continue;
        }
        // Refused as soon as the frame class says so, not when more bytes come.
        if (std::min(currentRecv->RecvWanted(), currentRecv->FreeSpace()) <= 0) return false;
    }
    return true;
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
    CZQTcpDataTransferObject* finished[kMaxDirect];
    int finishedCount = 0;
    CZQTcpDataTransferObject* hand[kMaxSendSlices + 1];
    int handCount = 0;
    {
        std::lock_guard<std::mutex> lock(sendLock);
        // From here no poster writes to this link.
        directOpen = false;
        if (directPending.load()) finishedCount = TakeDirectLocked(finished);
        for (int i = sendHead; i < sendTail; ++i) hand[handCount++] = sendHand[i];
        sendHead = sendTail = 0;
    }
    // Direct writes that had taken every byte were sent before the loss.
    for (int i = 0; i < finishedCount; ++i) callback->OnSend(0, 0, finished[i]);
    CZQTcpDataTransferObject* buffer = nullptr;
    if (currentRecv) {
        buffer = currentRecv;
        currentRecv = nullptr;
        callback->OnReceive(0, -1, buffer);
    }
    while (recvQueue.Pop(buffer)) callback->OnReceive(0, -1, buffer);
    for (int i = 0; i < handCount; ++i) callback->OnSend(0, -1, hand[i]);
    while (sendQueue.Pop(buffer)) callback->OnSend(0, -1, buffer);
}

void CZQTcpClientImpl::ErrorPath() {
    readBegin = readEnd = 0;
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
