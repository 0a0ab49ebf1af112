// Double-to-pixel conversion shared by the axes and every record's geometry:
// truncation toward zero, saturated to int32, NaN as 0, so that no value a host
// feeds (a huge price, a degenerate range) reaches an undefined conversion.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace ZQPixel {

inline std::int32_t FromDouble(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

inline std::int32_t Clamp(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

}  // namespace ZQPixel
