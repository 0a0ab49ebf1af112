// A clock whose seconds the test moves by hand; milliseconds stay real, so
// that bounded waits still work while minute-long idle rules run at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "ZQPlatformTime.h"

namespace ZQTest {

class ManualClock : public ZQPlatform::IClock {
public:
    std::atomic<std::int64_t> seconds{1000000};
    std::int64_t NowSeconds() override { return seconds.load(); }
    std::int64_t SteadyMillis() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

}  // namespace ZQTest
