// Time and pauses. Every read of the clock goes through Clock(), so tests can
// install their own and run minute-long idle rules in milliseconds.
#pragma once

#include <cstdint>
#include <ctime>

namespace ZQPlatform {

class IClock {
public:
    virtual ~IClock() = default;
    virtual std::int64_t NowSeconds() = 0;    // wall seconds since 1970
    virtual std::int64_t SteadyMillis() = 0;  // monotonic milliseconds
};

IClock& Clock();
// nullptr restores the system clock. The clock must outlive every reader.
void SetClock(IClock* clock);

void SleepMs(int ms);

// Local broken-down time of t (seconds since 1970), safe on any thread.
bool LocalTime(std::int64_t t, std::tm& out);

}  // namespace ZQPlatform
