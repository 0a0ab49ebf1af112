// A host for the tests: its table records every call, with the bytes it was
// handed and the thread it came on, into the recorder bound as user data.
// Uses the public header only.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ZQJxSrvApi.h"

namespace ZQTest {

struct HostCall {
    enum Kind { Disconnect, Command1001, Record1002, Record1003 } kind;
    bool null = false;  // the body or record pointer was null
    std::string bytes;  // the record, or the first bodyBytes bytes of the body
    std::thread::id thread;

    bool operator==(const HostCall& o) const { return kind == o.kind && null == o.null && bytes == o.bytes; }
};

inline std::ostream& operator<<(std::ostream& os, const HostCall& c) {
    static const char* names[] = {"Disconnect", "Command1001", "Record1002", "Record1003"};
    return os << names[c.kind] << (c.null ? "(null)" : "(" + std::to_string(c.bytes.size()) + " bytes)");
}

class HostRecorder {
public:
    // Bytes of a 0x1001 body to keep: the library does not pass the length.
    std::atomic<std::size_t> bodyBytes{0};
    // Runs inside every table function after it recorded, on the worker.
    std::function<void(ZQJxSrvHandle*, HostCall::Kind)> inside;

    static const ZQJxSrvCallbackTable& Table() {
        static const ZQJxSrvCallbackTable table = {
            [](ZQJxSrvHandle* h) { Of(h).Add(h, {HostCall::Disconnect, false, "", {}}); },
            [](ZQJxSrvHandle* h, const void* body) {
                HostRecorder& r = Of(h);
                r.Add(h, {HostCall::Command1001, body == nullptr,
                          body ? std::string(static_cast<const char*>(body), r.bodyBytes.load()) : "", {}});
            },
            [](ZQJxSrvHandle* h, const ZQJxSrvRecord* rec) { Of(h).Add(h, Record(HostCall::Record1002, rec)); },
            [](ZQJxSrvHandle* h, const ZQJxSrvRecord* rec) { Of(h).Add(h, Record(HostCall::Record1003, rec)); },
            [] { ++reservedCalls; },
        };
        return table;
    }
    static inline std::atomic<int> reservedCalls{0};

    // A handle whose table is this recorder's.
    ZQJxSrvHandle* Create() {
        ZQJxSrvHandle* h = ZQJxSrvApiCreateHandle(&Table());
        if (h) ZQJxSrvApiBindUserData(h, this);
        return h;
    }

    std::vector<HostCall> Calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    int Count(HostCall::Kind kind) {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (auto& c : calls) n += c.kind == kind;
        return n;
    }
    bool WaitCount(HostCall::Kind kind, int atLeast, int timeoutMs) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            int n = 0;
            for (auto& c : calls) n += c.kind == kind;
            return n >= atLeast;
        });
    }
    bool WaitTotal(std::size_t atLeast, int timeoutMs) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return calls.size() >= atLeast; });
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
    }

private:
    static HostRecorder& Of(ZQJxSrvHandle* h) { return *static_cast<HostRecorder*>(ZQJxSrvApiGetUserData(h)); }
    static HostCall Record(HostCall::Kind kind, const ZQJxSrvRecord* rec) {
        return {kind, rec == nullptr,
                rec ? std::string(reinterpret_cast<const char*>(rec->bytes), sizeof rec->bytes) : "", {}};
    }
    void Add(ZQJxSrvHandle* h, HostCall call) {
        call.thread = std::this_thread::get_id();
        {
            std::lock_guard<std::mutex> lock(mutex);
            calls.push_back(call);
        }
        cv.notify_all();
        if (inside) inside(h, call.kind);
    }

    std::mutex mutex;
    std::condition_variable cv;
    std::vector<HostCall> calls;
};

}  // namespace ZQTest
