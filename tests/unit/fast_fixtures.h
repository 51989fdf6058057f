// Shared by the fast-kernel tests: matrices with chosen kinds of entries,
// bit-exact comparison, and the instruction sets to run the kernels on.
#pragma once

#include "linalg/fast/dense_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace fastfix {

// Shares of special entries, the rest drawn from small integers (many ties
// and zeros of both signs) and from reals.
struct Mix {
    double minus_inf = 0, plus_inf = 0, nan = 0, zero = 0, huge = 0;
};

inline std::vector<double> random_matrix(std::size_t count, const Mix &mix, unsigned seed,
                                         double lo = -9, double hi = 9) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0, 1), real(lo, hi);
    std::uniform_int_distribution<int> small{int(lo), int(hi)};
    std::vector<double> x(count);
    for (double &v : x) {
        double r = u(rng);
        if ((r -= mix.minus_inf) < 0) v = -INFINITY;
        else if ((r -= mix.plus_inf) < 0) v = INFINITY;
        else if ((r -= mix.nan) < 0) v = NAN;
        else if ((r -= mix.zero) < 0) v = u(rng) < 0.5 ? -0.0 : 0.0;
        else if ((r -= mix.huge) < 0) v = u(rng) < 0.5 ? 1.5e308 : -1.5e308;
        else v = u(rng) < 0.5 ? double(small(rng)) : real(rng);
    }
    return x;
}

// The closure's pivot step, as matrix_plus defines it.
inline double literal_secure_max_add(double a, double b, double c, double d) {
    if (b == -INFINITY || c == -INFINITY || d == -INFINITY) return a;
    if (b == INFINITY || c == INFINITY || d == INFINITY) return INFINITY;
    double s = (b + c) + d;
    return s >= a ? s : a;
}

// The in-place plus closure sweep: pivots in order, rows outer, columns
// inner, every entry read as it stands.
inline std::vector<double> literal_plus(std::vector<double> C, long n) {
    for (long i = 0; i < n; ++i) {
        const double s = C[i + i * n] > 0 ? INFINITY : 0.0;
        for (long j = 0; j < n; ++j)
            for (long k = 0; k < n; ++k)
                C[j + k * n] = literal_secure_max_add(C[j + k * n], C[j + i * n], C[i + k * n], s);
    }
    return C;
}

// Same bits, or both NaN (the language does not fix NaN payloads).
inline bool same(double x, double y) {
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
    std::uint64_t a, b;
    std::memcpy(&a, &x, 8);
    std::memcpy(&b, &y, 8);
    return a == b;
}

// First differing index, or -1.
inline long first_difference(const std::vector<double> &x, const std::vector<double> &y) {
    if (x.size() != y.size()) return 0;
    for (std::size_t e = 0; e < x.size(); ++e)
        if (!same(x[e], y[e])) return long(e);
    return -1;
}

#define EXPECT_SAME_MATRIX(got, want)                                                      \
    do {                                                                                   \
        long at_ = fastfix::first_difference(got, want);                                  \
        EXPECT_EQ(at_, -1) << "first difference at " << at_ << ": got "                  \
                           << (at_ >= 0 && std::size_t(at_) < (got).size() ? (got)[at_] : 0) \
                           << ", want "                                                    \
                           << (at_ >= 0 && std::size_t(at_) < (want).size() ? (want)[at_] : 0); \
    } while (0)

// The instruction sets this machine can run; restores the choice after.
struct EachIsa {
    std::vector<int> sets;
    int saved;
    EachIsa() : saved(tavo_fast_isa()) {
        sets.push_back(TAVO_FAST_PORTABLE);
        if (tavo_fast_select_isa(TAVO_FAST_AVX2) == TAVO_FAST_AVX2) sets.push_back(TAVO_FAST_AVX2);
        if (tavo_fast_select_isa(TAVO_FAST_AVX512) == TAVO_FAST_AVX512)
            sets.push_back(TAVO_FAST_AVX512);
        tavo_fast_select_isa(saved);
    }
    ~EachIsa() { tavo_fast_select_isa(saved); }
};

inline std::string isa_name(int isa) {
    return isa == TAVO_FAST_AVX512 ? "avx512" : isa == TAVO_FAST_AVX2 ? "avx2" : "portable";
}

} // namespace fastfix
