// Algebra codes folded into host type numbers, the max-plus constants
// record, and the small exported type functions.
#include "include/tavolib/mptype.h"

#include <cmath>
#include <limits>

// Standard values as static data: a kernel called before any gateway
// still computes in max-plus.
tavolib_mpconst mpconst_ = {
    -std::numeric_limits<double>::infinity(), 0.0,
    std::numeric_limits<double>::infinity(),  -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::infinity(),  1,
};

extern "C" int typecode_(int *t) { return *t % 8; } // C++ keeps the sign

extern "C" int algtype_(int *a, int *b) { return *a == 0 ? *b : *b + 8 * *a + 248; }

extern "C" int algcode_(int *t) {
    if (*t <= 256)
        return 0;
    return (*t - typecode_(t) - 256) / 8 + 1;
}

extern "C" int commons_(double *x) {
    // exp(1000) overflows to +inf exactly; the negation is the max-plus zero.
    volatile double big = 1000.0;
    *x = -std::exp(big);
    return 0;
}

extern "C" double mpkarp_(void *, void *, void *, void *, void *) { return 1.0e6; }
