// A length-prefixed test frame and a recording user callback for the transport tests.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <mutex>
#include <string>
#include <vector>

#include "IZQTcpUserCallback.h"
#include "ZQPlatformTime.h"
#include "ZQTestClock.h"
#include "ZQTcpDataTransferObject.h"

namespace ZQTest {

// Frame: 4-byte little-endian body length, then the body.
class TestFrame : public ZQLib::CZQTcpDataTransferObject {
public:
    // A block larger than the capacity holds a canary of 0xAA bytes behind it.
    explicit TestFrame(int cap = 64, int blockSize = 0)
        : block(static_cast<size_t>(blockSize > cap ? blockSize : cap), '\xAA') {
        // Both pointers aim into this object's own block, so block must not be resized afterwards.
        // Only cap bytes are announced as capacity: TestFrame(8, 16) offers 8 bytes and leaves 8
        // as the canary.
        start = end = block.data();
        capacity = cap;
    }
    // The low byte goes first: a body of 300 bytes (0x012C) gets the prefix 2C 01 00 00.
    static std::string Encode(const std::string& body) {
        std::uint32_t n = static_cast<std::uint32_t>(body.size());
        std::string out(4, '\0');
        for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xff);
        return out + body;
    }
    // Copies the bytes as they are, without adding a length prefix. The frame comes from new and
    // is not tracked here, so its deletion is up to the caller.
    static TestFrame* Filled(const std::string& bytes) {
        auto* f = new TestFrame(static_cast<int>(bytes.size()) + 8);
        std::memcpy(f->start, bytes.data(), bytes.size());
        f->end = f->start + bytes.size();
        return f;
    }
    // Asks for the rest of the prefix first, since the body length is unknown until all four bytes
    // are in. For a 5-byte body: 2 bytes held wants 2, 4 held wants 5, 7 held wants 2, 9 held
    // wants 0.
    int RecvWanted() override {
        int used = DataSize();
        if (used < 4) return 4 - used;
        return 4 + static_cast<int>(BodyLength()) - used;
    }
    bool IsRecvComplete() override { return DataSize() >= 4 && RecvWanted() == 0; }
    // Reads four bytes without checking how many have arrived, so the prefix must be complete. The
    // cast through unsigned char stops a byte such as 0xC8 from being sign-extended over the
    // higher bytes.
    std::uint32_t BodyLength() {
        std::uint32_t n = 0;
        for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(start[i])) << (8 * i);
        return n;
    }
    std::string Body() { return std::string(start + 4, end); }
    std::string Bytes() { return std::string(start, end); }

    std::vector<char> block;
};

// The callbacks fill this by position, so the order of the fields matters; Add sets atMs.
struct Event {
    enum Kind { Connect, Receive, Send, Disconnect, Idle } kind;
    int result = 0;
    std::string text;  // host for Connect, buffer bytes for Receive and Send
    int port = 0;
    ZQLib::CZQTcpDataTransferObject* buffer = nullptr;
    std::int64_t atMs = 0;
};

// Records every callback; optionally re-posts receive buffers as both real users do.
class RecordingCallback : public ZQLib::IZQTcpUserCallback {
public:
    std::function<void(ZQLib::CZQTcpDataTransferObject*)> repost;  // called for OnReceive(0)
    std::function<void()> onConnectUp;                                // called for OnConnect(0)
    std::atomic<int> callsOnOtherThreads{0};

    void OnConnect(int, int result, const char* host, int port) override {
        // A null host gets a marker text, because a std::string cannot be built from a null
        // pointer. The event is stored before the hook runs, so whatever the hook sets off is
        // recorded after it.
        Add({Event::Connect, result, host ? host : "<null>", port});
        if (result == 0 && onConnectUp) onConnectUp();
    }
    void OnReceive(int, int status, ZQLib::CZQTcpDataTransferObject* b) override {
        // The cast holds only while each buffer handed to the client is a TestFrame. The bytes are
        // copied into the event before repost, which may reset the buffer.
        auto* f = static_cast<TestFrame*>(b);
        Add({Event::Receive, status, f->Bytes(), 0, b});
        if (status == 0 && repost) repost(b);
    }
    void OnSend(int, int status, ZQLib::CZQTcpDataTransferObject* b) override {
        auto* f = static_cast<TestFrame*>(b);
        Add({Event::Send, status, f->Bytes(), 0, b});
    }
    void OnDisconnect(int, int code) override { Add({Event::Disconnect, code, "", 0}); }
    void OnIdle(int) override { Add({Event::Idle, 0, "", 0}); }

    std::vector<Event> Events() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    // A result of 99 stands for any result, so it cannot be counted as a value of its own.
    int Count(Event::Kind kind, int result = 99) {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (auto& e : events)
            if (e.kind == kind && (result == 99 || e.result == result)) ++n;
        return n;
    }
    // Counts from the start of the recording, not from this call: two sends already stored satisfy
    // atLeast 1 at once. Returns false on a time-out.
    bool WaitCount(Event::Kind kind, int atLeast, int timeoutMs, int result = 99) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            int n = 0;
            for (auto& e : events)
                if (e.kind == kind && (result == 99 || e.result == result)) ++n;
            return n >= atLeast;
        });
    }

private:
    // Stores under the lock and notifies after releasing it, so a woken WaitCount can take the
    // mutex straight away.
    void Add(Event e) {
        e.atMs = ZQPlatform::Clock().SteadyMillis();
        {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(std::move(e));
        }
        cv.notify_all();
    }
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<Event> events;
};

}  // namespace ZQTest

namespace ZQTest {
inline std::ostream& operator<<(std::ostream& os, const Event& e) {
    // Indexed by kind, so the names must stay in the order of Event::Kind.
    static const char* names[] = {"Connect", "Receive", "Send", "Disconnect", "Idle"};
    return os << names[e.kind] << '(' << e.result << ", \"" << e.text << "\", " << e.port << ") at " << e.atMs;
}
}  // namespace ZQTest
