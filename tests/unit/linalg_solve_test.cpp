// Generators of the solutions of two-sided systems A (x) x = B (x) x: the
// known answers, the traces, the certificates on random systems, and the
// failures.
#include "stdout_capture.h"
#include "tavolib/linalg.h"

#include <gtest/gtest.h>

#include <algorithm>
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
using Solver = int (*)(const double *, int, int, const double *, double **, double);

using capture::printed;

// solve from scratch: C is the n x n identity.
int solve_plain(const double *A, int m, int n, const double *B, double **out, double eps) {
    Matrix I(size_t(n) * n, NEG);
    for (int i = 0; i < n; ++i) I[i + size_t(i) * n] = 0;
    return solve(A, m, n, B, I.data(), n, out, eps);
}

struct Result {
    int k = -2;
    Matrix X;
    std::string text;
};

Result run(Solver solver, const Matrix &A, int m, int n, const Matrix &B, double eps) {
    Result r;
    double *out = nullptr;
    r.text = printed([&] { r.k = solver(A.data(), m, n, B.data(), &out, eps); });
    if (r.k > 0) {
        r.X.assign(out, out + size_t(n) * r.k);
        std::free(out);
    } else {
        EXPECT_EQ(nullptr, out);
    }
    return r;
}

TEST(LinalgSolve, KnownGenerators) {
    struct Case {
        const char *what;
        Solver solver;
        Matrix A, B;
        int m, n;
        int k;
        Matrix X;
    };
    const Matrix same = {1, 2, 3, 4}; // rows [1 3] and [2 4]
    const Case cases[] = {
        {"A = B, solve2", solve2, same, same, 2, 2, 2, {4, NEG, NEG, 10}},
        {"A = B, solve3", solve3, same, same, 2, 2, 2, {0, NEG, NEG, 0}},
        {"x0 = x1, solve2", solve2, {0, NEG}, {NEG, 0}, 1, 2, 1, {0, 0}},
        {"x0 = x1, solve3", solve3, {0, NEG}, {NEG, 0}, 1, 2, 1, {0, 0}},
        {"x0 = x1, solve", solve_plain, {0, NEG}, {NEG, 0}, 1, 2, 1, {0, 0}},
        // 1 + x0 = x0 has only x0 = -inf.
        {"no solution", solve2, {1}, {0}, 1, 1, 0, {}},
        {"no solution, solve3", solve3, {1}, {0}, 1, 1, 0, {}},
        {"no solution, solve", solve_plain, {1}, {0}, 1, 1, 0, {}},
        // An equation every vector satisfies keeps the generators.
        {"eps = eps, solve2", solve2, {NEG, NEG}, {NEG, NEG}, 1, 2, 2, {NEG, 0, 0, NEG}},
        {"eps = eps, solve3", solve3, {NEG, NEG}, {NEG, NEG}, 1, 2, 2, {NEG, 0, 0, NEG}},
        {"eps = eps, solve", solve_plain, {NEG, NEG}, {NEG, NEG}, 1, 2, 2, {NEG, 0, 0, NEG}},
        {"eps = eps, 1 x 1", solve2, {NEG}, {NEG}, 1, 1, 1, {0}},
        {"A = B with an epsilon row, solve2", solve2, {0, NEG, 1, NEG}, {0, NEG, 1, NEG}, 2,
         2, 2, {0, NEG, NEG, 1}},
        {"A = B with an epsilon row, solve3", solve3, {0, NEG, 1, NEG}, {0, NEG, 1, NEG}, 2,
         2, 2, {0, NEG, NEG, 0}},
        // Rows [0 -inf] and [5 -inf] against epsilon: x0 = -inf, and the
        // second row is epsilon = epsilon on what the first leaves.
        {"implied epsilon row, solve2", solve2, {0, 5, NEG, NEG}, {NEG, NEG, NEG, NEG}, 2, 2,
         1, {NEG, 0}},
        {"implied epsilon row, solve3", solve3, {0, 5, NEG, NEG}, {NEG, NEG, NEG, NEG}, 2, 2,
         1, {NEG, 0}},
        {"implied epsilon row, solve", solve_plain, {0, 5, NEG, NEG}, {NEG, NEG, NEG, NEG}, 2,
         2, 1, {NEG, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Result r = run(c.solver, c.A, c.m, c.n, c.B, 0);
        EXPECT_EQ(c.k, r.k);
        EXPECT_EQ(c.X, r.X);
    }
}

TEST(LinalgSolve, Traces) {
    Matrix A = {0, NEG}, B = {NEG, 0}; // x0 = x1
    EXPECT_EQ("ENTERING solve2\n"
              "ENTERING rowbasis\n"
              "DONE\n"
              "step 0 before number of generators =1\n"
              "entering weakbasis2\n"
              "step 0 number of generators =1\n"
              "Exit of solve 2: 1 solutions found\n",
              run(solve2, A, 1, 2, B, 0).text);
    EXPECT_EQ("ENTERING solve3\n"
              "ENTERING rowbasis\n"
              "DONE\n"
              "entering weakbasis2\n"
              "Exit of solve 3: 1 solutions found\n",
              run(solve3, A, 1, 2, B, 0).text);
    Matrix one = {1}, zero = {0};
    EXPECT_EQ("ENTERING solve2\nENTERING rowbasis\nDONE\n"
              "Exit of solve 2: empty set of solutions\n",
              run(solve2, one, 1, 1, zero, 0).text);
    EXPECT_EQ("ENTERING solve3\nENTERING rowbasis\nDONE\n"
              "Exit of solve 3: empty set of solutions\n",
              run(solve3, one, 1, 1, zero, 0).text);
    // Nothing to solve: only the entry line.
    for (auto [m, n] : {std::pair{0, 2}, std::pair{2, 0}, std::pair{0, 0}}) {
        EXPECT_EQ("ENTERING solve2\n", run(solve2, A, m, n, B, 0).text);
        EXPECT_EQ("ENTERING solve3\n", run(solve3, A, m, n, B, 0).text);
        EXPECT_EQ(0, run(solve2, A, m, n, B, 0).k);
    }
}

TEST(LinalgSolve, RecursiveTracePrintsEachLevel) {
    // Rows x0 = x1 and x1 = x1: two levels.
    Matrix A = {0, NEG, NEG, 0}, B = {NEG, NEG, 0, 0};
    Result r = run(solve_plain, A, 2, 2, B, 0);
    EXPECT_EQ(1, r.k);
    EXPECT_EQ((Matrix{0, 0}), r.X);
    const std::string head = "ENTERING solve\n"
                             "C=\n0\t-inf\t\n-inf\t0\t\n"
                             "a= \t0\t-inf\t\n"
                             "\nb= \t-inf\t0\t\n"
                             "aa= \t0\t-inf\t\n\n"
                             "bb= \t-inf\t0\t\n"
                             "generator set of the first hyperplane=\n";
    EXPECT_EQ(0u, r.text.find(head)) << r.text;
    EXPECT_NE(std::string::npos,
              r.text.find("calling solve with\n-inf\t0\t\n-inf\t0\t\nENTERING solve\n"))
        << r.text;
}

// A (x) x and B (x) x for one column x.
void sides(const Matrix &A, const Matrix &B, int m, int n, const double *x, Matrix &l,
           Matrix &r) {
    l.assign(m, 0);
    r.assign(m, 0);
    product(A.data(), m, n, x, 1, l.data());
    product(B.data(), m, n, x, 1, r.data());
}

// An m x n matrix of integers in lo..hi, a quarter of them epsilon.
Matrix random_integers(std::mt19937 &gen, int m, int n, int lo, int hi) {
    std::uniform_int_distribution<int> value(lo, hi), hole(0, 3);
    Matrix M(size_t(m) * n);
    for (double &x : M) x = hole(gen) ? value(gen) : NEG;
    return M;
}

// Integer data and eps 0: every generator solves exactly.
void expect_columns_solve(const Matrix &A, const Matrix &B, int m, int n, const Result &r) {
    ASSERT_GE(r.k, 0);
    for (int c = 0; c < r.k; ++c) {
        Matrix l, rr;
        sides(A, B, m, n, r.X.data() + size_t(c) * n, l, rr);
        EXPECT_EQ(l, rr) << "column " << c;
    }
}

TEST(LinalgSolve, RandomSystemsCertificatesAndAgreement) {
    std::mt19937 gen(99);
    int nonempty = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const int m = 1 + trial % 3, n = 1 + trial % 4;
        const Matrix A = random_integers(gen, m, n, -3, 3);
        const Matrix B = random_integers(gen, m, n, -3, 3);
        SCOPED_TRACE("trial " + std::to_string(trial));
        Result r2 = run(solve2, A, m, n, B, 0);
        Result r3 = run(solve3, A, m, n, B, 0);
        Result r1 = run(solve_plain, A, m, n, B, 0);
        for (const Result *r : {&r1, &r2, &r3}) expect_columns_solve(A, B, m, n, *r);
        // The three generate the same cone.
        ASSERT_EQ(r2.k == 0, r3.k == 0);
        ASSERT_EQ(r2.k == 0, r1.k == 0);
        if (r2.k == 0) continue;
        ++nonempty;
        EXPECT_EQ(1, include_span(r2.X.data(), n, r2.k, r3.X.data(), r3.k, 0));
        EXPECT_EQ(1, include_span(r3.X.data(), n, r3.k, r2.X.data(), r2.k, 0));
        EXPECT_EQ(1, include_span(r2.X.data(), n, r2.k, r1.X.data(), r1.k, 0));
        EXPECT_EQ(1, include_span(r1.X.data(), n, r1.k, r2.X.data(), r2.k, 0));
    }
    EXPECT_GT(nonempty, 10);
}

// Every x with entries in {-inf, -lim..lim} that solves the system.
std::vector<Matrix> brute_force_solutions(const Matrix &A, const Matrix &B, int m, int n,
                                          int lim) {
    std::vector<Matrix> found;
    Matrix x(n);
    std::vector<int> digit(n, 0); // 0 is -inf, d is d - 1 - lim
    for (;;) {
        for (int i = 0; i < n; ++i) x[i] = digit[i] == 0 ? NEG : digit[i] - 1 - lim;
        Matrix l, r;
        sides(A, B, m, n, x.data(), l, r);
        if (l == r) found.push_back(x);
        int i = 0;
        while (i < n && ++digit[i] > 2 * lim + 1) digit[i++] = 0;
        if (i == n) return found;
    }
}

TEST(LinalgSolve, RandomSystemsWithEpsilonRowsSpanEverySolution) {
    // Small integer systems where whole rows and columns are epsilon in
    // both matrices: every solution found by brute force lies in the span
    // of the result.
    std::mt19937 gen(2718);
    std::uniform_int_distribution<int> pick(0, 2);
    int free_rows = 0;
    for (int trial = 0; trial < 80; ++trial) {
        const int m = 1 + trial % 3, n = 1 + trial % 3;
        Matrix A = random_integers(gen, m, n, -2, 2);
        Matrix B = random_integers(gen, m, n, -2, 2);
        if (pick(gen) == 0) { // an epsilon row
            const int s = trial % m;
            for (int j = 0; j < n; ++j) A[s + size_t(j) * m] = B[s + size_t(j) * m] = NEG;
            ++free_rows;
        }
        if (pick(gen) == 0) // an epsilon column: a coordinate no row sees
            for (int i = 0; i < m; ++i)
                A[i + size_t(trial % n) * m] = B[i + size_t(trial % n) * m] = NEG;
        const std::vector<Matrix> solutions = brute_force_solutions(A, B, m, n, 3);
        for (Solver solver : {solve2, solve3, solve_plain}) {
            SCOPED_TRACE("trial " + std::to_string(trial));
            Result r = run(solver, A, m, n, B, 0);
            expect_columns_solve(A, B, m, n, r);
            for (const Matrix &x : solutions) {
                bool spanned = r.k > 0 ? in_span(r.X.data(), n, r.k, x.data(), 0) == 1
                                       : std::all_of(x.begin(), x.end(),
                                                     [](double v) { return v == NEG; });
                EXPECT_TRUE(spanned) << "x = " << testing::PrintToString(x);
            }
        }
    }
    EXPECT_GT(free_rows, 15);
}

TEST(LinalgSolve, GeneratorsSolveWithinTheTolerance) {
    // Half-integers blurred by less than eps: the pairs then pass the test
    // only within eps, and so do the sides of every generator.
    std::mt19937 gen(314);
    std::uniform_int_distribution<int> value(-6, 6), hole(0, 3);
    std::uniform_real_distribution<double> blur(-4e-7, 4e-7);
    const double eps = 1e-6;
    int columns = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const int m = 1 + trial % 3, n = 2 + trial % 3;
        Matrix A(size_t(m) * n), B(size_t(m) * n);
        for (double &x : A) x = hole(gen) ? 0.5 * value(gen) + blur(gen) : NEG;
        for (double &x : B) x = hole(gen) ? 0.5 * value(gen) + blur(gen) : NEG;
        for (Solver solver : {solve2, solve3}) {
            SCOPED_TRACE("trial " + std::to_string(trial));
            Result r = run(solver, A, m, n, B, eps);
            ASSERT_GE(r.k, 0);
            for (int c = 0; c < r.k; ++c, ++columns) {
                Matrix l, rr;
                sides(A, B, m, n, r.X.data() + size_t(c) * n, l, rr);
                for (int i = 0; i < m; ++i) {
                    if (std::isinf(l[i]) || std::isinf(rr[i]))
                        EXPECT_EQ(l[i], rr[i]) << "row " << i;
                    else
                        EXPECT_LE(std::fabs(l[i] - rr[i]), eps + 1e-9) << "row " << i;
                }
            }
        }
    }
    EXPECT_GT(columns, 30);
}

TEST(LinalgSolve, EqualMatricesLeaveEveryVector) {
    // A = B: n generators, each with one finite entry; also when a row is
    // epsilon.
    Matrix full = {2, NEG, 0, 1, 5, -1, NEG, 3, 4}; // 3 x 3
    Matrix eps_row = {2, NEG, 0, 1, NEG, -1, NEG, NEG, 4};
    for (const Matrix &A : {full, eps_row}) {
        for (Solver solver : {solve2, solve3, solve_plain}) {
            Result r = run(solver, A, 3, 3, A, 0);
            ASSERT_EQ(3, r.k);
            for (int c = 0; c < 3; ++c) {
                int finite = 0;
                for (int e = 0; e < 3; ++e) finite += r.X[e + c * 3] > NEG;
                EXPECT_EQ(1, finite) << "column " << c;
            }
        }
    }
}

TEST(LinalgSolveMemory, EachAllocationFailureIsReported) {
    // Rows [0 1 -inf], [2 0 1] and [1 0 0], [-inf 2 1]: x = 0 solves.
    Matrix A = {0, 2, 1, 0, NEG, 1}, B = {1, NEG, 0, 2, 0, 1};
    for (Solver solver : {solve2, solve3, solve_plain}) {
        int failures = 0;
        for (int nth = 1; nth < 200; ++nth) {
            linalg_fail_allocation(nth);
            Result r = run(solver, A, 2, 3, B, 0);
            if (r.k >= 0) break;
            ++failures;
            EXPECT_NE(std::string::npos, r.text.find("cannot allocate")) << r.text;
        }
        linalg_fail_allocation(0);
        EXPECT_GE(failures, 3);
        EXPECT_GT(run(solver, A, 2, 3, B, 0).k, 0);
    }
}

} // namespace
