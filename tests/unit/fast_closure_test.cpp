// The fast plus closure against the literal pivot sweep: entry for entry,
// bit for bit, on both instruction sets, with and without positive
// circuits, infinities, signed zeros and overflow.
#include "fast_fixtures.h"

#include "tavolib.h"

#include <cmath>
#include <vector>

namespace {

using fastfix::EachIsa;
using fastfix::literal_plus;
using fastfix::Mix;
using fastfix::random_matrix;
using Matrix = std::vector<double>;

struct Kind {
    const char *name;
    Mix mix;
    double lo, hi;
    bool acyclic = false; // arcs only from lower to higher nodes
};
const Kind kKinds[] = {
    // No circuit ever resets a -0 through a zero diagonal, so every -0
    // that a zero path turns into +0 shows in the result.
    {"acyclic with signed zeros", {0.3, 0, 0, 0.5, 0}, -3, -1, true},
    {"negative weights, sparse", {0.7, 0, 0, 0, 0}, -9, -1},
    {"negative weights, dense", {0.05, 0, 0, 0, 0}, -9, -1},
    {"zero circuits and signed zeros", {0.3, 0, 0, 0.5, 0}, -3, 0},
    {"positive circuits", {0.6, 0, 0, 0.05, 0}, -9, 2},
    {"plus infinity entries", {0.5, 0.02, 0, 0.05, 0}, -9, -1},
    // No circuit, so no pivot's star is plus infinity: a plus infinity in
    // a pivot's row must still lift only the entries its column reaches.
    {"acyclic with plus infinity", {0.5, 0.02, 0, 0.05, 0}, -9, -1, true},
    {"overflowing paths", {0.4, 0, 0, 0.05, 0.2}, -9, -1},
};
const long kSizes[] = {1, 2, 7, 15, 16, 17, 33, 50, 63, 64, 65, 129, 200};

TEST(FastClosure, MatchesLiteralSweepBitForBit) {
    EachIsa isas;
    unsigned seed = 900;
    for (const Kind &kind : kKinds)
        for (long n : kSizes) {
            Matrix A = random_matrix(n * n, kind.mix, seed++, kind.lo, kind.hi);
            if (kind.acyclic)
                for (long j = 0; j < n; ++j)
                    for (long k = 0; k <= j; ++k) A[j + k * n] = -INFINITY;
            const Matrix want = literal_plus(A, n);
            for (int isa : isas.sets) {
                tavo_fast_select_isa(isa);
                SCOPED_TRACE(fastfix::isa_name(isa) + ", " + kind.name + ", n = " +
                             std::to_string(n));
                Matrix C = A;
                ASSERT_EQ(tavo_fast_plus_closure(C.data(), n), 0);
                EXPECT_SAME_MATRIX(C, want);
            }
        }
}

// A positive circuit met only at one pivot, after finite ones: the block
// must leave its fast rule for that pivot alone.  Pivot 71 ends a group
// of eight pivots whose other snapshots are all finite; without other
// circuits no later pivot lifts what it should have lifted.
TEST(FastClosure, PositiveCircuitAtOnePivot) {
    EachIsa isas;
    const struct {
        long n, pivot;
        bool acyclic;
    } cases[] = {{40, 35, false}, {140, 71, false}, {140, 71, true}};
    for (const auto &c : cases) {
        const long n = c.n;
        Matrix A = random_matrix(n * n, Mix{0.5, 0, 0, 0, 0}, 31, -9, -1);
        if (c.acyclic)
            for (long j = 0; j < n; ++j)
                for (long k = 0; k <= j; ++k) A[j + k * n] = -INFINITY;
        A[c.pivot + c.pivot * n] = 0.5;
        const Matrix want = literal_plus(A, n);
        for (int isa : isas.sets) {
            tavo_fast_select_isa(isa);
            SCOPED_TRACE(fastfix::isa_name(isa) + ", n = " + std::to_string(n) + ", pivot " +
                         std::to_string(c.pivot) + (c.acyclic ? ", acyclic" : ""));
            Matrix C = A;
            ASSERT_EQ(tavo_fast_plus_closure(C.data(), n), 0);
            EXPECT_SAME_MATRIX(C, want);
        }
    }
}

// A single plus infinity in a pivot's row or column beyond the pivot's own
// block of 64: only the snapshot that block's row or column panel takes
// holds it, and the rest must leave the product for the exact rule.  Nodes
// 180-189 have no arcs out and 160-169 none in, so their minus infinities
// stay in every snapshot, where the product would add the plus infinity
// to them and give NaN.
TEST(FastClosure, PlusInfinityOnlyInAPanel) {
    EachIsa isas;
    const long n = 200;
    const struct {
        const char *where;
        long row, col;
    } cases[] = {{"pivot row, block 0", 5, 150}, {"pivot column, block 0", 150, 5},
                 {"pivot row, block 1", 70, 10}, {"pivot column, block 1", 190, 70}};
    for (const auto &c : cases) {
        Matrix A = random_matrix(n * n, Mix{0.8, 0, 0, 0, 0}, 77, -9, -1);
        for (long j = 0; j < n; ++j)
            for (long k = 0; k < 10; ++k) A[(180 + k) + j * n] = A[j + (160 + k) * n] = -INFINITY;
        A[c.row + c.col * n] = INFINITY;
        const Matrix want = literal_plus(A, n);
        for (int isa : isas.sets) {
            tavo_fast_select_isa(isa);
            SCOPED_TRACE(fastfix::isa_name(isa) + ", " + c.where);
            Matrix C = A;
            ASSERT_EQ(tavo_fast_plus_closure(C.data(), n), 0);
            EXPECT_SAME_MATRIX(C, want);
        }
    }
}

// Without its scratch the sweep goes one pivot at a time: same results.
TEST(FastClosure, SweepWithoutScratchGivesTheSameResults) {
    EachIsa isas;
    const long n = 37;
    const Matrix A = random_matrix(n * n, Mix{0.85, 0, 0, 0.05, 0}, 55, -9, -1);
    const Matrix want = literal_plus(A, n);
    for (int isa : isas.sets) {
        tavo_fast_select_isa(isa);
        SCOPED_TRACE(fastfix::isa_name(isa));
        Matrix C = A;
        linalg_fail_allocation(1);
        ASSERT_EQ(tavo_fast_plus_closure(C.data(), n), 0);
        linalg_fail_allocation(0);
        EXPECT_SAME_MATRIX(C, want);
    }
}

TEST(FastClosure, DeclinesNaNAndBadArguments) {
    Matrix C = {0, NAN, -1, -INFINITY};
    const Matrix before = C;
    EXPECT_EQ(tavo_fast_plus_closure(C.data(), 2), 1);
    EXPECT_SAME_MATRIX(C, before);
    EXPECT_EQ(tavo_fast_plus_closure(C.data(), -1), -1);
    EXPECT_EQ(tavo_fast_plus_closure(nullptr, 3), -1);
    EXPECT_EQ(tavo_fast_plus_closure(nullptr, 0), 0);
}

// matrix_plus and matrix_star run the fast sweep when they can; NaN input
// takes their plain loop.  Both must match the literal sweep.
TEST(FastClosure, MatrixPlusAndStarAgreeWithLiteralSweep) {
    struct Case {
        const char *what;
        long n;
        Mix mix;
        double lo, hi;
    } cases[] = {
        {"finite paths", 70, {0.5, 0, 0, 0.1, 0}, -9, -1},
        {"positive circuits", 45, {0.6, 0, 0, 0, 0}, -9, 3},
        {"NaN entries", 23, {0.4, 0.02, 0.05, 0.1, 0}, -9, 1},
    };
    unsigned seed = 4000;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const Matrix A = random_matrix(k.n * k.n, k.mix, seed++, k.lo, k.hi);
        const Matrix plus = literal_plus(A, k.n);
        Matrix star = plus;
        for (long i = 0; i < k.n; ++i)
            if (!(star[i + i * k.n] > 0)) star[i + i * k.n] = 0.0;
        Matrix C(A.size());
        matrix_plus(A.data(), int(k.n), C.data());
        EXPECT_SAME_MATRIX(C, plus);
        matrix_star(A.data(), int(k.n), C.data());
        EXPECT_SAME_MATRIX(C, star);
    }
}

// The circuit 0 -> 1 -> ... -> n-1 -> 0 of weight -1 per arc: entry (j, k)
// of the plus closure is minus the number of arcs from j to k (n on the
// diagonal).  The last rows and columns, past the first pivot block (64
// pivots), are reached only through that block, by the tile rule.  With
// the chords n-2 -> 0 and 0 -> n-3 the best path from n-2 to n-3 passes
// pivot 0 alone.
TEST(FastClosure, CircuitGivesItsDistances) {
    EachIsa isas;
    const long n = 70;
    Matrix A(std::size_t(n * n), -INFINITY), want(A.size());
    for (long j = 0; j < n; ++j) {
        A[j + ((j + 1) % n) * n] = -1;
        for (long k = 0; k < n; ++k) want[j + k * n] = -double(j == k ? n : (k - j + n) % n);
    }
    Matrix chords = A;
    chords[(n - 2) + 0 * n] = -1;
    chords[0 + (n - 3) * n] = -1;
    const struct {
        const char *name;
        Matrix a, plus;
    } cases[] = {{"circuit", A, want}, {"with chords", chords, literal_plus(chords, n)}};
    for (int isa : isas.sets)
        for (const auto &c : cases) {
            tavo_fast_select_isa(isa);
            SCOPED_TRACE(fastfix::isa_name(isa) + ", " + c.name);
            Matrix C = c.a;
            ASSERT_EQ(tavo_fast_plus_closure(C.data(), n), 0);
            EXPECT_SAME_MATRIX(C, c.plus);
        }
}

TEST(FastClosure, SmallClosures) {
    const double m = -INFINITY, p = INFINITY;
    struct Case {
        Matrix a, plus, star;
    } cases[] = {
        {{-1}, {-1}, {0}},
        {{1}, {p}, {p}},
        {{m}, {m}, {0}},
        {{m, -2, -1, m}, {-3, -2, -1, -3}, {0, -2, -1, 0}},
        {{m, 2, 1, m}, {p, p, p, p}, {p, p, p, p}},
        {{-0.0}, {0.0}, {0.0}},
    };
    for (const Case &k : cases) {
        const long n = long(std::lround(std::sqrt(double(k.a.size()))));
        Matrix C = k.a;
        ASSERT_EQ(tavo_fast_plus_closure(C.data(), n), 0);
        EXPECT_SAME_MATRIX(C, k.plus);
        Matrix S(k.a.size());
        matrix_star(k.a.data(), int(n), S.data());
        EXPECT_SAME_MATRIX(S, k.star);
    }
}

} // namespace
