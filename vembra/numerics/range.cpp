// The element count of a range start:step:end, the one rule behind the
// plain ranges, the max-plus ranges and every for loop.
#include "host/vembra_numerics.h"

#include <cfloat>
#include <climits>
#include <cmath>

extern "C" long long vembra_range_count(double start, double step, double end) {
    if (step == 0.0 || std::isnan(start) || std::isnan(step) || std::isnan(end))
        return 0;
    if (start == end) // also Inf:Inf, where end - start has no value
        return 1;
    const double span = end - start;
    if ((span > 0) != (step > 0))
        return 0; // walks away from the end
    if (std::isinf(step))
        return 1; // the start, and the next value is past any finite end
    if (std::isinf(span))
        return LLONG_MAX; // a finite step never reaches an infinite end
    // The bounds carry the rounding of their own magnitudes, so end - start
    // is known to about eps * (|start| + |end|); an end missed by that much
    // (in steps) still counts: 0:0.1:0.3 ends at 0.3, and so does
    // 100000:0.01:100000.03 at its end.
    const double steps = span / step;
    const double slack =
        2.0 * DBL_EPSILON * (1.0 + (std::fabs(start) + std::fabs(end)) / std::fabs(step));
    const double last = std::floor(steps + slack);
    if (!(last < 0x1p62))
        return LLONG_MAX;
    return static_cast<long long>(last) + 1;
}
