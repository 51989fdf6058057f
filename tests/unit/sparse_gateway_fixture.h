// sparse_gateway_fixture.h -- sparse variables on the test arena: lays a
// sparse matrix (type 261, 5 or 6) as the host does, reads one back, and
// converts between the sparse and the dense test forms.
#pragma once

#include "tests/unit/mp_stack_fixture.h"

#include <random>

namespace sptest {

using mptest::kInf;
using mptest::Mat;

struct Sp {
    int type = 261;
    int m = 0, n = 0;
    std::vector<int> counts;     // m row counts
    std::vector<int> cols;       // column of each entry, row by row
    std::vector<double> re, im;  // im empty: real
    bool complex() const { return !im.empty(); }
    int nel() const { return int(cols.size()); }
};

// The sparse form of a dense matrix: every element but -inf stored
// (complex: every element whose two parts are not both -inf).
inline Sp sparse_of(const Mat &a, int type = 261) {
    Sp s;
    s.type = type;
    s.m = a.m;
    s.n = a.n;
    s.counts.assign(size_t(a.m), 0);
    for (int i = 0; i < a.m; ++i)
        for (int j = 0; j < a.n; ++j) {
            const size_t k = size_t(i + j * a.m);
            const bool stored = a.re[k] != -kInf || (a.complex() && a.im[k] != -kInf);
            if (!stored)
                continue;
            s.counts[size_t(i)] += 1;
            s.cols.push_back(j + 1);
            s.re.push_back(a.re[k]);
            if (a.complex())
                s.im.push_back(a.im[k]);
        }
    return s;
}

// The dense form: -inf where nothing is stored.
inline Mat dense_of(const Sp &s, int type = 257) {
    Mat a;
    a.type = type;
    a.m = s.m;
    a.n = s.n;
    a.re.assign(size_t(s.m) * size_t(s.n), -kInf);
    if (s.complex())
        a.im.assign(a.re.size(), -kInf);
    size_t k = 0;
    for (int i = 0; i < s.m; ++i)
        for (int c = 0; c < s.counts[size_t(i)]; ++c, ++k) {
            const size_t at = size_t(i) + size_t(s.cols[k] - 1) * size_t(s.m);
            a.re[at] = s.re[k];
            if (s.complex())
                a.im[at] = s.im[k];
        }
    return a;
}

// Writes the sparse variable at double position l; returns its end.
inline int write_sparse(int l, const Sp &s) {
    const int il = iadr(l);
    istk(il) = s.type;
    istk(il + 1) = s.m;
    istk(il + 2) = s.n;
    istk(il + 3) = s.complex() ? 1 : 0;
    istk(il + 4) = s.nel();
    for (int i = 0; i < s.m; ++i)
        istk(il + 5 + i) = s.counts[size_t(i)];
    for (int k = 0; k < s.nel(); ++k)
        istk(il + 5 + s.m + k) = s.cols[size_t(k)];
    int d = sadr(il + 5 + s.m + s.nel());
    if (s.type == 6)
        return d;
    for (double v : s.re)
        stk(d++) = v;
    for (double v : s.im)
        stk(d++) = v;
    return d;
}

inline Sp read_sparse(int l) {
    const int il = iadr(l);
    Sp s;
    s.type = istk(il);
    s.m = istk(il + 1);
    s.n = istk(il + 2);
    const int c = istk(il + 3), nel = istk(il + 4);
    for (int i = 0; i < s.m; ++i)
        s.counts.push_back(istk(il + 5 + i));
    for (int k = 0; k < nel; ++k)
        s.cols.push_back(istk(il + 5 + s.m + k));
    if (s.type == 6)
        return s;
    const int d = sadr(il + 5 + s.m + nel);
    for (int k = 0; k < nel; ++k)
        s.re.push_back(stk(d + k));
    if (c)
        for (int k = 0; k < nel; ++k)
            s.im.push_back(stk(d + nel + k));
    return s;
}

// The full variable at double position l (real or complex).
inline Mat read_full(int l) {
    const int il = iadr(l);
    Mat x;
    x.type = istk(il);
    x.m = istk(il + 1);
    x.n = istk(il + 2);
    const long count = long(x.m) * x.n;
    const int d = sadr(il + 4);
    for (long k = 0; k < count; ++k)
        x.re.push_back(stk(d + k));
    if (istk(il + 3))
        for (long k = 0; k < count; ++k)
            x.im.push_back(stk(d + count + k));
    return x;
}

inline void push_sparse(mptest::Stack &, const Sp &s) {
    const int k = ++vstk_.stack_top;
    variable_start(k + 1) = write_sparse(variable_start(k), s);
}

// A named sparse variable and a reference to it on the stack (the
// fixture's named area, reserved with a dense place-holder of the same
// size); returns its variable number.
inline int push_sparse_reference(mptest::Stack &st, const Sp &s) {
    const int doubles = 4 + s.m + s.nel() + 2 * s.nel() * (s.complex() ? 2 : 1);
    const int k = st.push_reference(mptest::row(std::vector<double>(size_t(doubles), 0.0)));
    write_sparse(variable_start(k), s);
    return k;
}

// The top variable as a sparse matrix, after checking that
// variable_start(stack_top + 1) says exactly where it ends.
inline Sp top_sparse() {
    const int k = vstk_.stack_top;
    Sp s = read_sparse(variable_start(k));
    const int il = iadr(variable_start(k));
    const int values = s.type == 6 ? 0 : int(s.re.size() + s.im.size());
    EXPECT_EQ(variable_start(k + 1), sadr(il + 5 + s.m + s.nel()) + values) << "result end misplaced";
    return s;
}

inline ::testing::AssertionResult same_sparse(const Sp &got, const Sp &want) {
    if (got.type == want.type && got.m == want.m && got.n == want.n && got.counts == want.counts &&
        got.cols == want.cols && got.re.size() == want.re.size() && got.im.size() == want.im.size()) {
        bool ok = true;
        for (size_t k = 0; ok && k < got.re.size(); ++k)
            ok = mptest::same(got.re[k], want.re[k]);
        for (size_t k = 0; ok && k < got.im.size(); ++k)
            ok = mptest::same(got.im[k], want.im[k]);
        if (ok)
            return ::testing::AssertionSuccess();
    }
    auto show = [](const Sp &s) {
        std::string t = "type " + std::to_string(s.type) + " " + std::to_string(s.m) + "x" +
                        std::to_string(s.n) + " counts";
        for (int c : s.counts)
            t += " " + std::to_string(c);
        t += " cols";
        for (int c : s.cols)
            t += " " + std::to_string(c);
        t += " values";
        for (double v : s.re)
            t += " " + std::to_string(v);
        for (double v : s.im)
            t += " i" + std::to_string(v);
        return t;
    };
    return ::testing::AssertionFailure() << "got " << show(got) << "; want " << show(want);
}

// A random m x n max-plus matrix with about `density` of its elements
// finite (small whole numbers, so sums are exact).
inline Mat random_dense(std::mt19937 &g, int m, int n, double density, bool complex = false) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::uniform_int_distribution<int> v(-9, 9);
    Mat a = mptest::mat(m, n, std::vector<double>(size_t(m) * size_t(n), -kInf));
    if (complex)
        a.im.assign(a.re.size(), -kInf);
    for (size_t k = 0; k < a.re.size(); ++k) {
        if (u(g) < density)
            a.re[k] = v(g);
        if (complex && u(g) < density)
            a.im[k] = v(g);
    }
    return a;
}

// The max-plus product of two real dense matrices, -inf absorbing.
inline Mat mp_product(const Mat &a, const Mat &b) {
    Mat c = mptest::mat(a.m, b.n, std::vector<double>(size_t(a.m) * size_t(b.n), -kInf));
    for (int i = 0; i < a.m; ++i)
        for (int j = 0; j < b.n; ++j)
            for (int k = 0; k < a.n; ++k) {
                const double x = a.re[size_t(i + k * a.m)], y = b.re[size_t(k + j * b.m)];
                if (x == -kInf || y == -kInf)
                    continue;
                double &cell = c.re[size_t(i + j * a.m)];
                if (x + y > cell)
                    cell = x + y;
            }
    return c;
}

} // namespace sptest
