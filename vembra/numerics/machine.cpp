// Machine parameters, rounding and the Fortran-style text copy.
#include "host/vembra_numerics.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

// Looks up constants of double by the key's first letter, in either case, and gives 0.0 for an
// unknown one; the other two functions, equally stateless, clamp or cut what does not fit.
extern "C" double dlamch_(char *cmach, unsigned long cmach_len) {
    if (cmach_len == 0 || cmach == nullptr)
        return 0.0;
    const double eps = DBL_EPSILON * 0.5; // rounding mode: eps = b^(1-t)/2
    switch (std::tolower(static_cast<unsigned char>(cmach[0]))) {
    case 'e': return eps;
    case 's': return DBL_MIN;
    case 'b': return FLT_RADIX;
    case 'p': return eps * FLT_RADIX;
    case 'n': return DBL_MANT_DIG;
    case 'r': return 1.0;
    case 'm': return DBL_MIN_EXP;
    case 'u': return DBL_MIN;
    case 'l': return DBL_MAX_EXP;
    case 'o': return DBL_MAX;
    default: return 0.0;
    }
}

extern "C" int i_dnnt(double *x) {
    const double v = *x;
    if (std::isnan(v))
        return 0;
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double r = v >= 0 ? std::floor(v + 0.5) : -std::floor(0.5 - v);
    // Clamped before the cast, because converting an out-of-range double to int is undefined.
    if (r >= double(INT_MAX))
        return INT_MAX;
    if (r <= double(INT_MIN))
        return INT_MIN;
    return int(r);
}

extern "C" void s_copy(char *dst, const char *src, long dstlen, long srclen) {
    if (dstlen <= 0)
        return;
    // One byte stays free for the terminator: dstlen 4 and srclen 10 copy 3 bytes.
    long n = srclen < dstlen ? srclen : dstlen - 1;
    if (n < 0)
        n = 0;
    std::memmove(dst, src, size_t(n));
    std::memset(dst + n, 0, size_t(dstlen - n));
}
