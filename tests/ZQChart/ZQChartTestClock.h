// A pinned "now" for the calendar's daylight-saving state at parsing; reaches
// the clock of ZQChartCore, so only for the tests that link it.
#pragma once

#include <cstdint>

#include "ZQPlatformTime.h"

namespace ZQChartTest {

// Pins the wall clock that the calendar reads when it parses sessions.
class ScopedNow : public ZQPlatform::IClock {
public:
    explicit ScopedNow(std::int64_t now) : now_(now) { ZQPlatform::SetClock(this); }
    ~ScopedNow() override { ZQPlatform::SetClock(nullptr); }
    ScopedNow(const ScopedNow&) = delete;
    ScopedNow& operator=(const ScopedNow&) = delete;
    std::int64_t NowSeconds() override { return now_; }
    std::int64_t SteadyMillis() override { return 0; }

private:
    std::int64_t now_;
};

}  // namespace ZQChartTest
