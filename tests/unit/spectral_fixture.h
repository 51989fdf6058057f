// spectral_fixture.h -- small max-plus matrices for the spectral tests:
// dense row-major tables turned into Mp_Rows, random ones, and brute force
// over every elementary circuit.
#pragma once

#include "tavolib.h"

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace spectral_test {

constexpr double kEps = -std::numeric_limits<double>::infinity();

struct Rows {
    int n = 0;
    std::vector<int> start, col;
    std::vector<double> val;
    std::vector<double> dense; // row-major n x n, epsilon where no entry
    Mp_Rows view() const { return Mp_Rows{n, n, start.data(), col.data(), val.data()}; }
    double at(int i, int j) const { return dense[static_cast<size_t>(i * n + j)]; }
};

inline Rows from_dense(int n, std::vector<double> d) {
    Rows r;
    r.n = n;
    r.dense = std::move(d);
    r.start.push_back(0);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            if (r.at(i, j) != kEps) r.col.push_back(j), r.val.push_back(r.at(i, j));
        r.start.push_back(static_cast<int>(r.col.size()));
    }
    return r;
}

// An n x n matrix with each entry present with probability p, integer
// weights in [-5, 9] (ties and equal means on purpose), or with a
// fraction added when `fractions` (sums that round).
inline Rows random_rows(std::mt19937 &g, int n, double p, bool fractions = false) {
    std::uniform_real_distribution<double> coin(0, 1);
    std::uniform_int_distribution<int> w(-5, 9);
    std::vector<double> d(static_cast<size_t>(n * n), kEps);
    for (double &x : d)
        if (coin(g) < p) x = w(g) + (fractions ? coin(g) : 0.0);
    return from_dense(n, d);
}

// Every elementary circuit (nodes in order, each followed by the next
// through the entry A(node, next)), each listed once from its least node.
inline std::vector<std::vector<int>> circuits(const Rows &a) {
    std::vector<std::vector<int>> out;
    std::vector<int> path;
    std::vector<char> on(static_cast<size_t>(a.n), 0);
    std::function<void(int, int)> walk = [&](int root, int u) {
        for (int w = root; w < a.n; ++w) {
            if (a.at(u, w) == kEps) continue;
            if (w == root) {
                out.push_back(path);
            } else if (!on[w]) {
                on[w] = 1, path.push_back(w);
                walk(root, w);
                on[w] = 0, path.pop_back();
            }
        }
    };
    for (int r = 0; r < a.n; ++r) {
        path.assign(1, r);
        on[r] = 1;
        walk(r, r);
        on[r] = 0;
    }
    return out;
}

inline double mean(const Rows &a, const std::vector<int> &c) {
    double s = 0;
    for (size_t k = 0; k < c.size(); ++k) s += a.at(c[k], c[(k + 1) % c.size()]);
    return s / static_cast<double>(c.size());
}

// reach[i][j]: j can be reached from i along entries (i -> j of A(i,j)).
inline std::vector<std::vector<char>> reach(const Rows &a) {
    std::vector<std::vector<char>> r(static_cast<size_t>(a.n), std::vector<char>(static_cast<size_t>(a.n), 0));
    for (int i = 0; i < a.n; ++i) {
        r[i][i] = 1;
        for (int j = 0; j < a.n; ++j)
            if (a.at(i, j) != kEps) r[i][j] = 1;
    }
    for (int k = 0; k < a.n; ++k)
        for (int i = 0; i < a.n; ++i)
            for (int j = 0; j < a.n; ++j)
                if (r[i][k] && r[k][j]) r[i][j] = 1;
    return r;
}

// Dense max-plus product of row-major n x n tables.
inline std::vector<double> product(int n, const std::vector<double> &x, const std::vector<double> &y) {
    std::vector<double> z(static_cast<size_t>(n * n), kEps);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                z[i * n + j] = std::fmax(z[i * n + j], x[i * n + k] + y[k * n + j]);
    return z;
}

} // namespace spectral_test
