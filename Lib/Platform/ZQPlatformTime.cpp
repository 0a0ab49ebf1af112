/*
 * Clock readings go through one replaceable pointer; while it is null, Clock falls back to a
 * system clock built on first use. SleepMs and LocalTime go straight to the platform and ignore an
 * installed clock.
 */
#include "ZQPlatformTime.h"

#include <atomic>
#include <chrono>
#include <ctime>

#if defined(_WIN32)
#include "ZQPlatformWindows.h"
#else
#include <thread>
#endif

namespace ZQPlatform {

namespace {

class SystemClock final : public IClock {
public:
    std::int64_t NowSeconds() override { return static_cast<std::int64_t>(std::time(nullptr)); }
    std::int64_t SteadyMillis() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

// Never destroyed: transport and callback threads that run until the process
// ends read it while the process exits.
IClock& SystemClockInstance() {
    static IClock* const clock = new SystemClock;
    return *clock;
}

std::atomic<IClock*> current{nullptr};  // null: the system clock

}  // namespace

IClock& Clock() {
    IClock* clock = current.load(std::memory_order_acquire);
    return clock ? *clock : SystemClockInstance();
}

// Pairs with the acquire load in Clock: a thread that sees the new pointer also sees the finished
// object behind it.
void SetClock(IClock* clock) { current.store(clock, std::memory_order_release); }

void SleepMs(int ms) {
    // Without this, -1 cast to DWORD would be INFINITE and Sleep would not return.
    if (ms <= 0) return;
#if defined(_WIN32)
    ::Sleep(static_cast<DWORD>(ms));
#else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
#endif
}

bool LocalTime(std::int64_t t, std::tm& out) {
    std::time_t tt = static_cast<std::time_t>(t);
#if defined(_WIN32)
    return localtime_s(&out, &tt) == 0;
#else
    return localtime_r(&tt, &out) != nullptr;
#endif
}

}  // namespace ZQPlatform
