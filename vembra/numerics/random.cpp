// The host's uniform generator: a multiplicative-congruential sequence on
// 31 bits, so a seed reproduces the same values on every machine.
#include "host/vembra_numerics.h"

extern "C" double urand_(int *seed) {
    // Park-Miller minimal standard with Schrage's factorisation (no
    // overflow in 32-bit arithmetic).  Every seed is reduced modulo m into
    // 1 .. m - 1 first (0 counts as 1): the sequence lives there, and a
    // seed equal to m itself would step to m and stay, giving 1.0 forever.
    const int a = 16807, m = 2147483647, q = 127773, r = 2836;
    long long s = *seed;
    if (s <= 0 || s >= m)
        s = (s % m + m) % m;
    if (s == 0)
        s = 1;
    long long hi = s / q, lo = s % q;
    long long t = a * lo - r * hi;
    if (t <= 0)
        t += m;
    *seed = static_cast<int>(t);
    // (t - 1) / (m - 1) lies in [0, 1): t runs over 1 .. m - 1.
    return static_cast<double>(t - 1) / static_cast<double>(m - 1);
}
