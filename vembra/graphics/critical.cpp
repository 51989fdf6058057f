// critical.cpp -- vembra_critical_arcs (host/vembra_critical.h): checks
// the arguments and forwards them to the provider the interpreter
// installed.  The checks live here so that every provider meets only
// sound arguments, whoever calls.
#include "host/vembra_critical.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<vembra_critical_provider> provider{nullptr};

int fail(char *err, size_t errlen, int code, const char *format, ...) {
    if (err && errlen > 0) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(err, errlen, format, args);
        va_end(args);
    }
    return code;
}

} // namespace

extern "C" void vembra_set_critical_provider(vembra_critical_provider p) { provider.store(p); }

extern "C" int vembra_critical_arcs(int node_count, int arc_count, const int *tail, const int *head,
                                    const double *weight, unsigned char *critical, vembra_critical_result *result,
                                    char *err, size_t errlen) {
    if (err && errlen > 0)
        err[0] = '\0';
    if (node_count < 1 || arc_count < 0 || !result || (arc_count > 0 && (!tail || !head || !weight || !critical)))
        return fail(err, errlen, VEMBRA_CRITICAL_BAD_ARGUMENT, "bad sizes or missing arrays");
    double largest = 0;
    for (int k = 0; k < arc_count; ++k) {
        if (tail[k] < 1 || tail[k] > node_count || head[k] < 1 || head[k] > node_count)
            return fail(err, errlen, VEMBRA_CRITICAL_BAD_ARGUMENT, "arc %d has an end outside 1..%d", k + 1,
                        node_count);
        if (!std::isfinite(weight[k]))
            return fail(err, errlen, VEMBRA_CRITICAL_BAD_ARGUMENT, "arc %d has a weight that is not finite", k + 1);
        largest = std::max(largest, std::fabs(weight[k]));
    }
    // A circuit or path sums up to node_count weights; past the double
    // range those sums become infinite and circuits would vanish.
    if (largest > DBL_MAX / 8 / node_count)
        return fail(err, errlen, VEMBRA_CRITICAL_BAD_ARGUMENT,
                    "weights as large as %g overflow when %d of them are added", largest, node_count);
    vembra_critical_provider p = provider.load();
    if (!p)
        return fail(err, errlen, VEMBRA_CRITICAL_UNAVAILABLE, "the max-plus toolbox is not available");
    return p(node_count, arc_count, tail, head, weight, critical, result, err, errlen);
}
