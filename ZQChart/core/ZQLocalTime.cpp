/*
 * Converts between instants and local wall-clock fields through the Windows or POSIX calls,
 * reporting failure as false.
 */
#include "ZQLocalTime.h"

#include <limits>

namespace ZQLocalTime {

bool FromSeconds(std::int64_t t, std::tm& out) {
#if defined(_WIN32)
    __time64_t tt = t;
    return _localtime64_s(&out, &tt) == 0;
#else
    // Refused before the cast, which could change the value where time_t is 32 bits.
    if (t < std::numeric_limits<std::time_t>::min() || t > std::numeric_limits<std::time_t>::max())
        return false;
    std::time_t tt = static_cast<std::time_t>(t);
    return localtime_r(&tt, &out) != nullptr;
#endif
}

bool ToSeconds(const std::tm& local, std::int64_t& out) {
    // A copy, because mktime rewrites the fields it is given.
    std::tm tm = local;
    tm.tm_isdst = -1;
#if defined(_WIN32)
    __time64_t tt = _mktime64(&tm);
#else
    std::time_t tt = std::mktime(&tm);
#endif
    // -1 is also 1969-12-31 23:59:59 UTC, far outside the bars' 1980..2050.
    if (tt == -1) return false;
    out = static_cast<std::int64_t>(tt);
    return true;
}

}  // namespace ZQLocalTime
