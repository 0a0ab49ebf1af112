// The clock is read by transport and callback threads that run until the
// process ends, so it must stay readable while the process exits around them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "ZQPlatformTime.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

std::atomic<bool> pauseAtExit{false};

// Made before the platform layer's own objects (this file is linked ahead of
// the library), so destroyed after them: it holds the exiting process for a
// while in the state that a late reader of the clock would meet.
struct ExitPause {
    ~ExitPause() {
        if (pauseAtExit.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
} exitPause;

void ReadClockWhileExiting() {
#if !defined(_WIN32)
    alarm(10);  // a sanitizer report during exit can hang; end the child instead
#endif
    std::atomic<bool> started{false};
    std::thread([&started] {
        for (long n = 0;; ++n) {
            ZQPlatform::Clock().NowSeconds();
            ZQPlatform::Clock().SteadyMillis();
            if (n == 1000) started.store(true);
        }
    }).detach();
    for (int i = 0; i < 2000 && !started.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pauseAtExit.store(true);
    std::exit(started.load() ? 0 : 4);
}

TEST(PlatformTimeDeathTest, SystemClockStaysReadableDuringProcessExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReadClockWhileExiting(), ::testing::ExitedWithCode(0), "");
}

TEST(PlatformTime, SetClockOfNullRestoresTheSystemClock) {
    struct Fixed : ZQPlatform::IClock {
        std::int64_t NowSeconds() override { return 42; }
        std::int64_t SteadyMillis() override { return 7; }
    } fixed;
    ZQPlatform::SetClock(&fixed);
    EXPECT_EQ(ZQPlatform::Clock().NowSeconds(), 42);
    ZQPlatform::SetClock(nullptr);
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_NEAR(static_cast<double>(ZQPlatform::Clock().NowSeconds()), static_cast<double>(now), 5.0);
}

}  // namespace
