// The step of a value grid: the first of 1, 2, 5 and 10 times p that is
// strictly greater than raw, where p is the largest power of ten not above
// raw. Both the chart's value axes and the tick chart's round-step axes use it.
#pragma once

#include <cmath>

// False, step untouched, when raw is not finite and positive or no finite
// step exists (past 1e308 the power of ten is infinite).
inline bool ZQRoundStep(double raw, double& step) {
    if (!(raw > 0.0) || !std::isfinite(raw)) return false;
    double p = 1.0;
    while (raw > p) p *= 10.0;
    if (!std::isfinite(p)) return false;
    while (p > raw) p /= 10.0;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * p > raw) {
            step = m * p;
            return std::isfinite(step);
        }
    }
    step = 10.0 * p;
    return std::isfinite(step);
}
