// Sparse matrices in the kernel form for the sparse kernel and routine
// tests: built from a dense pattern, compared with dense references.
#pragma once

#include <gtest/gtest.h>

#include "include/tavolib.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace spk {

constexpr double kEps = -std::numeric_limits<double>::infinity();
constexpr double kTop = std::numeric_limits<double>::infinity();

// A dense m x n max-plus matrix (column-major) with the positions that a
// sparse form stores marked: a stored position may hold epsilon.
struct Dense {
    int m = 0, n = 0;
    std::vector<double> v, s;     // values, second parts (complex only)
    std::vector<char> stored;     // 1 where a sparse form stores the entry
    double &at(int i, int j) { return v[i + size_t(j) * m]; }
    double at(int i, int j) const { return v[i + size_t(j) * m]; }
    bool is_stored(int i, int j) const { return stored[i + size_t(j) * m]; }
};

// The kernel form: ind = m row counts, then the columns; values in order.
struct Sparse {
    int m = 0, n = 0;
    std::vector<int> ind;
    std::vector<double> v, s;
    int nel() const { return int(v.size()); }
    int *index() { return ind.data(); }
};

inline Dense dense(int m, int n, bool complex = false) {
    Dense d;
    d.m = m;
    d.n = n;
    d.v.assign(size_t(m) * n, kEps);
    if (complex)
        d.s.assign(size_t(m) * n, kEps);
    d.stored.assign(size_t(m) * n, 0);
    return d;
}

// Stores every marked position of d, row by row.
inline Sparse to_sparse(const Dense &d) {
    Sparse s;
    s.m = d.m;
    s.n = d.n;
    s.ind.assign(d.m, 0);
    for (int i = 0; i < d.m; ++i)
        for (int j = 0; j < d.n; ++j)
            if (d.is_stored(i, j)) {
                ++s.ind[i];
                s.ind.push_back(j + 1);
                s.v.push_back(d.at(i, j));
                if (!d.s.empty())
                    s.s.push_back(d.s[i + size_t(j) * d.m]);
            }
    return s;
}

// The dense form of s with its stored positions marked; checks that the
// columns of every row increase.
inline Dense from_sparse(const Sparse &s, int nel, bool complex = false) {
    Dense d = dense(s.m, s.n, complex || !s.s.empty());
    int k = 0;
    for (int i = 0; i < s.m; ++i) {
        int last = 0;
        for (int e = 0; e < s.ind[i]; ++e, ++k) {
            const int j = s.ind[s.m + k];
            EXPECT_GT(j, last) << "row " << i + 1 << " columns not increasing";
            EXPECT_LE(j, s.n);
            last = j;
            if (j < 1 || j > s.n)
                continue;
            d.at(i, j - 1) = s.v[k];
            if (!s.s.empty())
                d.s[i + size_t(j - 1) * s.m] = s.s[k];
            d.stored[i + size_t(j - 1) * s.m] = 1;
        }
    }
    EXPECT_EQ(k, nel) << "row counts do not add up to the stored count";
    return d;
}

// A random m x n pattern: each position stored with probability density;
// values whole numbers in [-9, 9], a stored epsilon with probability eps.
inline Dense random_dense(std::mt19937 &rng, int m, int n, double density, double eps = 0.0,
                          bool complex = false) {
    Dense d = dense(m, n, complex);
    std::uniform_real_distribution<double> u(0, 1);
    std::uniform_int_distribution<int> val(-9, 9);
    for (size_t k = 0; k < d.v.size(); ++k)
        if (u(rng) < density) {
            d.stored[k] = 1;
            d.v[k] = u(rng) < eps ? kEps : val(rng);
            if (complex)
                d.s[k] = u(rng) < 0.3 ? kEps : val(rng);
        }
    return d;
}

// Room for a sparse result of capacity cap.
inline Sparse room(int m, int n, int cap, bool complex = false) {
    Sparse s;
    s.m = m;
    s.n = n;
    s.ind.assign(size_t(m) + cap, -7);
    s.v.assign(cap, 99.0);
    if (complex)
        s.s.assign(cap, 99.0);
    return s;
}

// Values equal bit for bit where both are numbers; NaN equals NaN.
inline bool same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

inline void expect_values(const std::vector<double> &got, const std::vector<double> &want,
                          const char *what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < got.size(); ++k)
        ASSERT_TRUE(same(got[k], want[k]))
            << what << " element " << k << ": " << got[k] << " != " << want[k];
}

} // namespace spk
