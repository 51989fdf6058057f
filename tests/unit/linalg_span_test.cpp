// Span membership, span inclusion, generating families and the generators
// of one two-sided equation, with their texts and their failures.
#include "stdout_capture.h"
#include "tavolib/linalg.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

const double NEG = -INFINITY;
using Matrix = std::vector<double>; // column-major

// Standard output of `run`, as the algorithms print it.
using capture::printed;

// The m x k result of a basis function, freed here.
Matrix take(double *buffer, int m, int k) {
    Matrix out(buffer, buffer + size_t(m) * size_t(k));
    std::free(buffer);
    return out;
}

using Basis = int (*)(const double *, int, int, double **, int *, double);

TEST(LinalgInSpan, Cases) {
    struct Case {
        const char *what;
        Matrix A;
        int m, n;
        Matrix b;
        double eps;
        int want;
    };
    const Case cases[] = {
        {"(5,7) not in span of (0,0),(0,1)", {0, 0, 0, 1}, 2, 2, {5, 7}, 0, 0},
        {"(5,7) in span of (0,0),(0,2)", {0, 0, 0, 2}, 2, 2, {5, 7}, 0, 1},
        {"zero vector is in every span", {0, 1, 2, 3}, 2, 2, {NEG, NEG}, 0, 1},
        {"zero vector, no columns", {}, 2, 0, {NEG, NEG}, 0, 1},
        {"nonzero vector, no columns", {}, 2, 0, {NEG, 1}, 0, 0},
        {"no rows", {}, 0, 3, {}, 0, 1},
        {"shifted column", {1, 2, 3}, 3, 1, {11, 12, 13}, 0, 1},
        {"off by a little, eps too small", {1, 2}, 2, 1, {1, 2.5}, 0.1, 0},
        {"off by a little, eps large enough", {1, 2}, 2, 1, {1, 2.5}, 0.5, 1},
        {"zero column never helps", {NEG, NEG, 0, NEG}, 2, 2, {3, 4}, 0, 0},
        {"column with a zero entry", {0, NEG, NEG, 0}, 2, 2, {3, 4}, 0, 1},
        {"b zero where the column is not", {0, 0}, 2, 1, {NEG, 4}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.want, in_span(c.A.data(), c.m, c.n, c.b.data(), c.eps));
    }
    EXPECT_EQ(-1, in_span(nullptr, -1, 2, nullptr, 0));
}

TEST(LinalgIncludeSpan, Cases) {
    Matrix A = {0, 0, 0, 2}; // columns (0,0), (0,2)
    Matrix inside = {5, 7, 3, 3, NEG, NEG};
    Matrix outside = {5, 7, 0, 3}; // (0,3) is not reached
    EXPECT_EQ(1, include_span(A.data(), 2, 2, inside.data(), 3, 0));
    EXPECT_EQ(0, include_span(A.data(), 2, 2, outside.data(), 2, 0));
    EXPECT_EQ(1, include_span(A.data(), 2, 2, outside.data(), 0, 0));
    Matrix B = {0, 0, 0, 1}; // (0,0), (0,1): (0,2) is not in its span
    EXPECT_EQ(0, include_span(B.data(), 2, 2, A.data(), 2, 0));
    EXPECT_EQ(1, include_span(A.data(), 2, 2, A.data(), 2, 0));
}

TEST(LinalgWeakbasis, ShiftedColumnDroppedByBothVariants) {
    // Columns (0,0), (1,1), (0,1): the second is the first shifted.
    Matrix A = {0, 0, 1, 1, 0, 1};
    struct Variant {
        Basis basis;
        std::string text;
    };
    const Variant variants[] = {
        {weakbasis, "entering weakbasis\n"
                    "end of first pass in weakbasis: n generators<= 2\n"
                    "end of second pass in weakbasis: n generators =2\n"},
        {weakbasis2, "entering weakbasis2\n"},
    };
    for (const Variant &v : variants) {
        double *out = nullptr;
        int k = -1, rc = -1;
        std::string text = printed([&] { rc = v.basis(A.data(), 2, 3, &out, &k, 1e-9); });
        EXPECT_EQ(0, rc);
        EXPECT_EQ(v.text, text);
        ASSERT_EQ(2, k);
        EXPECT_EQ((Matrix{0, 1, 0, 0}), take(out, 2, k));
    }
}

TEST(LinalgWeakbasis, PruningOrderDecidesTheColumns) {
    // c0 = (0,-inf), c1 = c0 + 1, c2 = (-inf,0), c3 = (0,0) = c0 (+) c2.
    // c3 passes the first filters (only the first columns of A are asked)
    // and, being moved to the front, is never a candidate again.
    Matrix A = {0, NEG, 1, NEG, NEG, 0, 0, 0};
    struct Case {
        Basis basis;
        std::string text;
        Matrix want;
    };
    const Case cases[] = {
        {weakbasis,
         "entering weakbasis\n"
         "end of first pass in weakbasis: n generators<= 3\n"
         "end of second pass in weakbasis: n generators =3\n",
         {0, 0, 0, NEG, NEG, 0}},
        {weakbasis2, "entering weakbasis2\n", {0, 0, NEG, 0, 0, NEG}},
    };
    for (const Case &c : cases) {
        double *out = nullptr;
        int k = 0, rc = -1;
        EXPECT_EQ(c.text, printed([&] { rc = c.basis(A.data(), 2, 4, &out, &k, 0); }));
        ASSERT_EQ(0, rc);
        ASSERT_EQ(3, k);
        EXPECT_EQ(c.want, take(out, 2, k));
    }
}

TEST(LinalgWeakbasis, SingleColumnAndBadSizes) {
    for (Basis basis : {weakbasis, weakbasis2}) {
        Matrix zero = {NEG, NEG, NEG};
        double *out = nullptr;
        int k = 0;
        int rc = -1;
        printed([&] { rc = basis(zero.data(), 3, 1, &out, &k, 0); });
        ASSERT_EQ(0, rc);
        ASSERT_EQ(1, k);
        EXPECT_EQ(zero, take(out, 3, 1));

        // No column: reported and refused, the process goes on.
        out = nullptr;
        std::string text = printed([&] { rc = basis(zero.data(), 3, 0, &out, &k, 0); });
        EXPECT_NE(0, rc);
        EXPECT_EQ(nullptr, out);
        EXPECT_EQ("error in weakbasis, announced number of columns must be at least 1\n", text);

        // A size whose work area cannot be represented fails before use.
        text = printed([&] { rc = basis(zero.data(), INT_MAX, INT_MAX, &out, &k, 0); });
        EXPECT_NE(0, rc);
        EXPECT_EQ(nullptr, out);
        EXPECT_EQ("error in weakbasis... cannot allocate memory\n", text);
    }
}

TEST(LinalgWeakbasis, KeepsTheSpanWithoutRedundantColumns) {
    std::mt19937 gen(11);
    std::uniform_int_distribution<int> value(-4, 4), hole(0, 5), size(1, 7);
    for (int trial = 0; trial < 60; ++trial) {
        const int m = size(gen), n = size(gen);
        Matrix A(size_t(m) * n);
        for (double &x : A) x = hole(gen) ? value(gen) : NEG;
        // Repeat a column shifted, so that there is something to remove.
        if (n > 1)
            for (int r = 0; r < m; ++r) A[r + (n - 1) * m] = A[r] + 3;
        for (Basis basis : {weakbasis, weakbasis2}) {
            SCOPED_TRACE("trial " + std::to_string(trial));
            double *out = nullptr;
            int k = 0, rc = 0;
            printed([&] { rc = basis(A.data(), m, n, &out, &k, 0); });
            ASSERT_EQ(0, rc);
            ASSERT_GE(k, 1);
            ASSERT_LE(k, n);
            Matrix W = take(out, m, k);
            // Every column of A is spanned by the result...
            for (int j = 0; j < n; ++j)
                EXPECT_EQ(1, in_span(W.data(), m, k, A.data() + size_t(j) * m, 0)) << j;
            // ...and whose columns after the first, each tested as a
            // candidate in the last pruning, are not spanned by the others.
            for (int j = 1; j < k; ++j) {
                Matrix others;
                for (int t = 0; t < k; ++t)
                    if (t != j) others.insert(others.end(), W.begin() + t * m, W.begin() + (t + 1) * m);
                EXPECT_EQ(0, in_span(others.data(), m, k - 1, W.data() + size_t(j) * m, 0)) << j;
            }
        }
    }
}

// rowbasis counts its pairs before it allocates: only the result is ever
// taken (a buffer for every pair would be n^3 doubles, 1.7 GB at n = 600).
TEST(LinalgRowbasis, AllocatesOnlyItsResult) {
    const int n = 600;
    Matrix a(n, 1.0), b(n, 0.0);
    double *out = nullptr;
    int k = -1;
    linalg_fail_allocation(1);
    EXPECT_EQ(0, rowbasis(a.data(), n, b.data(), &out, &k, 0)) << "no pair needs no memory";
    EXPECT_EQ(0, k);

    // Every i with column 0: n pairs, one allocation of n x n.
    b[0] = 1.0;
    linalg_fail_allocation(2);
    EXPECT_EQ(0, rowbasis(a.data(), n, b.data(), &out, &k, 0));
    linalg_fail_allocation(0);
    ASSERT_EQ(n, k);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[n + 1], 1.0);
    std::free(out);
}

TEST(LinalgRowbasis, PairsInOrder) {
    Matrix a = {0, NEG}, b = {0, NEG};
    double *out = nullptr;
    int k = 0;
    ASSERT_EQ(0, rowbasis(a.data(), 2, b.data(), &out, &k, 0));
    ASSERT_EQ(4, k);
    EXPECT_EQ((Matrix{0, NEG, NEG, 0, NEG, 0, NEG, NEG}), take(out, 2, k));

    // rowbasis2 hands out its work buffer with the same first columns.
    double *work = nullptr;
    ASSERT_EQ(4, rowbasis2(a.data(), 2, b.data(), &work, 0));
    EXPECT_EQ((Matrix{0, NEG, NEG, 0, NEG, 0, NEG, NEG}), take(work, 2, 4));

    // No j with b_j >= a_j: no output buffer, k = 0.
    Matrix a2 = {1, 1}, b2 = {0, 0};
    out = nullptr;
    ASSERT_EQ(0, rowbasis(a2.data(), 2, b2.data(), &out, &k, 0));
    EXPECT_EQ(0, k);
    EXPECT_EQ(nullptr, out);
    // eps lets the pairs through.
    ASSERT_EQ(0, rowbasis(a2.data(), 2, b2.data(), &out, &k, 1));
    EXPECT_EQ(4, k);
    std::free(out);

    // A pair i = i accepted within eps takes a_i, not b_i.
    Matrix a3 = {1, 2}, b3 = {1.05, 0};
    ASSERT_EQ(0, rowbasis(a3.data(), 2, b3.data(), &out, &k, 0.1));
    ASSERT_EQ(2, k);
    EXPECT_EQ((Matrix{1, NEG, 2, 1.05}), take(out, 2, k));
}

TEST(LinalgRowbasis, EquationWithoutCoordinatesKeepsEveryVector) {
    // Every a_i and b_i epsilon: every vector solves, so the pairs (i, i)
    // are the unit vectors (rowbasis3: the columns of P themselves).
    const Matrix eps2 = {NEG, NEG}, units = {0, NEG, NEG, NEG, NEG, NEG, NEG, 0};
    double *out = nullptr;
    int k = 0;
    ASSERT_EQ(0, rowbasis(eps2.data(), 2, eps2.data(), &out, &k, 0));
    ASSERT_EQ(4, k);
    EXPECT_EQ(units, take(out, 2, k));
    ASSERT_EQ(4, rowbasis2(eps2.data(), 2, eps2.data(), &out, 0));
    EXPECT_EQ(units, take(out, 2, 4));
    const Matrix P = {1, 2, NEG, 3, 4, 5}; // 3 x 2
    ASSERT_EQ(4, rowbasis3(eps2.data(), 2, eps2.data(), 3, P.data(), &out, 0));
    EXPECT_EQ((Matrix{1, 2, NEG, NEG, NEG, NEG, NEG, NEG, NEG, 3, 4, 5}), take(out, 3, 4));
    // One finite coefficient is enough: the free coordinate's unit vector
    // comes from a pair (x1 must stay epsilon), and (0, 0) stays epsilon.
    const Matrix a = {NEG, 0};
    ASSERT_EQ(0, rowbasis(a.data(), 2, eps2.data(), &out, &k, 0));
    ASSERT_EQ(2, k);
    EXPECT_EQ((Matrix{NEG, NEG, 0, NEG}), take(out, 2, k));
}

TEST(LinalgRowbasis, GeneratorsSolveTheEquation) {
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> value(-5, 5), hole(0, 4);
    for (int trial = 0; trial < 50; ++trial) {
        const int n = 1 + trial % 5, r = 1 + trial % 3;
        Matrix a(n), b(n), P(size_t(r) * n);
        for (double &x : a) x = hole(gen) ? value(gen) : NEG;
        for (double &x : b) x = hole(gen) ? value(gen) : NEG;
        for (double &x : P) x = hole(gen) ? value(gen) : NEG;
        double *buffer = nullptr;
        const int k = rowbasis2(a.data(), n, b.data(), &buffer, 0);
        ASSERT_GE(k, 0);
        Matrix Y = take(buffer, n, k);
        for (int c = 0; c < k; ++c) {
            const double *x = Y.data() + size_t(c) * n;
            double lhs, rhs;
            product(a.data(), 1, n, x, 1, &lhs);
            product(b.data(), 1, n, x, 1, &rhs);
            EXPECT_EQ(lhs, rhs) << "trial " << trial << " column " << c;
        }
        // rowbasis3: the same pairs, each column P (x) generator shifted by -a_i.
        const int k3 = rowbasis3(a.data(), n, b.data(), r, P.data(), &buffer, 0);
        ASSERT_EQ(k, k3);
        Matrix Z = take(buffer, r, k3);
        int c = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                if (!(a[i] >= b[i] && b[j] >= a[j])) continue;
                Matrix image(r);
                product(P.data(), r, n, Y.data() + size_t(c) * n, 1, image.data());
                const double shift = a[i] == NEG ? 0 : -a[i];
                for (int e = 0; e < r; ++e)
                    EXPECT_EQ(image[e] + shift, Z[e + size_t(c) * r])
                        << "trial " << trial << " pair " << i << "," << j;
                ++c;
            }
    }
}

TEST(LinalgRowbasis, UnrepresentableSizesAreRefused) {
    Matrix v = {0};
    double *out = nullptr;
    int k = 7, rc = 0;
    std::string text = printed([&] { rc = rowbasis(v.data(), 3000000, v.data(), &out, &k, 0); });
    EXPECT_NE(0, rc);
    EXPECT_EQ("error in weakbasis... cannot allocate memory\n", text);
    text = printed([&] { rc = rowbasis2(v.data(), 3000000, v.data(), &out, 0); });
    EXPECT_EQ(-1, rc);
    EXPECT_EQ("error in weakbasis... cannot allocate memory\n", text);
    text = printed([&] { rc = rowbasis3(v.data(), 40000, v.data(), INT_MAX, v.data(), &out, 0); });
    EXPECT_EQ(-1, rc);
    EXPECT_EQ("error in row basis... cannot allocate memory\n", text);
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(7, k);
}

// Every allocation, failed in turn, is reported and leaves nothing
// allocated (the sanitizer build checks the leaks) until the call succeeds.
TEST(LinalgSpanMemory, EachAllocationFailureIsReported) {
    Matrix A = {0, 0, 1, 1, 0, 1, 2, 0};
    Matrix a = {0, 1, NEG}, b = {1, 0, NEG};
    struct Call {
        const char *what;
        std::function<bool()> run; // true on success
    };
    const Call calls[] = {
        {"in_span", [&] { return in_span(A.data(), 2, 4, A.data() + 6, 0) >= 0; }},
        {"include_span", [&] { return include_span(A.data(), 2, 2, A.data(), 4, 0) >= 0; }},
        {"weakbasis", [&] {
             double *out = nullptr;
             int k = 0;
             bool ok = weakbasis(A.data(), 2, 4, &out, &k, 0) == 0;
             EXPECT_EQ(ok, out != nullptr);
             std::free(out);
             return ok;
         }},
        {"weakbasis2", [&] {
             double *out = nullptr;
             int k = 0;
             bool ok = weakbasis2(A.data(), 2, 4, &out, &k, 0) == 0;
             EXPECT_EQ(ok, out != nullptr);
             std::free(out);
             return ok;
         }},
        {"rowbasis", [&] {
             double *out = nullptr;
             int k = 0;
             bool ok = rowbasis(a.data(), 3, b.data(), &out, &k, 0) == 0;
             EXPECT_EQ(ok, out != nullptr);
             std::free(out);
             return ok;
         }},
        {"rowbasis3", [&] {
             double *out = nullptr;
             bool ok = rowbasis3(a.data(), 3, b.data(), 2, A.data(), &out, 0) >= 0;
             EXPECT_EQ(ok, out != nullptr);
             std::free(out);
             return ok;
         }},
    };
    for (const Call &call : calls) {
        SCOPED_TRACE(call.what);
        int failures = 0;
        for (int nth = 1; nth < 100; ++nth) {
            linalg_fail_allocation(nth);
            bool ok = false;
            std::string text = printed([&] { ok = call.run(); });
            if (ok) break;
            ++failures;
            EXPECT_NE(std::string::npos, text.find("cannot allocate")) << text;
        }
        linalg_fail_allocation(0);
        EXPECT_GE(failures, 1);
    }
}

} // namespace
