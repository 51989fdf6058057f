// The fast kernels on several threads: the product (both orientations of
// C), mpdmmul_'s product and the closure give the bits of one thread
// whatever the count; the count comes from tavo_fast_set_threads or from
// TAVOLIB_THREADS.
#include "fast_fixtures.h"

#include "tavolib.h"

#include <sched.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using fastfix::Mix;
using fastfix::random_matrix;
using Matrix = std::vector<double>;

// Restores the thread count of the process after a test.
struct SavedThreads {
    int saved = tavo_fast_threads();
    ~SavedThreads() { tavo_fast_set_threads(saved); }
};

const int kCounts[] = {2, 3, 7, 16};

TEST(FastThreads, ProductsGiveTheBitsOfOneThread) {
    SavedThreads keep;
    const Mix mix{0.1, 0.03, 0.02, 0.1, 0.02};
    struct Shape {
        long m, n, p;
    };
    // Wide and tall results, sizes that leave partial blocks of rows and
    // columns, a thin one split by columns alone, and one of two inner
    // blocks (each part then folds into what its first block left); each
    // above the size where threads start.
    const Shape shapes[] = {
        {211, 389, 160}, {389, 211, 160}, {97, 1000, 120}, {301, 290, 300}};
    unsigned seed = 500;
    for (const Shape &s : shapes) {
        const Matrix A = random_matrix(std::size_t(s.m * s.p), mix, seed++);
        const Matrix B = random_matrix(std::size_t(s.p * s.n), mix, seed++);
        tavo_fast_set_threads(1);
        Matrix want(std::size_t(s.m * s.n));
        ASSERT_EQ(tavo_fast_maxplus_mmul(TAVO_FOLD_FIRST_TERM, s.m, s.n, s.p, A.data(), 1, s.m,
                                         B.data(), 1, s.p, want.data(), s.m),
                  0);
        for (int threads : kCounts) {
            SCOPED_TRACE(std::to_string(s.m) + "x" + std::to_string(s.p) + "x" +
                         std::to_string(s.n) + ", " + std::to_string(threads) + " threads");
            ASSERT_EQ(tavo_fast_set_threads(threads), threads);
            Matrix got(want.size(), 12345.0);
            ASSERT_EQ(tavo_fast_maxplus_mmul(TAVO_FOLD_FIRST_TERM, s.m, s.n, s.p, A.data(), 1,
                                             s.m, B.data(), 1, s.p, got.data(), s.m),
                      0);
            EXPECT_SAME_MATRIX(got, want);
        }
    }
}

TEST(FastThreads, MpdmmulAndClosureGiveTheBitsOfOneThread) {
    SavedThreads keep;
    const long n = 530; // past the order where the closure shares its blocks
    // No NaN and no plus infinity: the closure runs its tiled path; with
    // plus infinity and positive circuits, its pivot-by-pivot path.
    for (const Mix &mix : {Mix{0.3, 0, 0, 0.1, 0}, Mix{0.3, 0.01, 0, 0.1, 0}}) {
        const bool tiled = mix.plus_inf == 0;
        SCOPED_TRACE(tiled ? "tiled" : "pivot by pivot");
        Matrix A = random_matrix(std::size_t(n * n), mix, 71, tiled ? -9 : -2, tiled ? -1 : 1);
        int dim = int(n);
        mpconst_.pczero = -INFINITY;
        mpconst_.pctop = INFINITY;
        tavo_fast_set_threads(1);
        Matrix product_want(A.size()), star_want = A;
        mpdmmul_(A.data(), &dim, A.data(), &dim, product_want.data(), &dim, &dim, &dim, &dim);
        ASSERT_EQ(tavo_fast_plus_closure(star_want.data(), n), 0);
        for (int threads : kCounts) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            tavo_fast_set_threads(threads);
            Matrix product_got(A.size(), 1.0), star_got = A;
            mpdmmul_(A.data(), &dim, A.data(), &dim, product_got.data(), &dim, &dim, &dim, &dim);
            EXPECT_SAME_MATRIX(product_got, product_want);
            ASSERT_EQ(tavo_fast_plus_closure(star_got.data(), n), 0);
            EXPECT_SAME_MATRIX(star_got, star_want);
        }
    }
}

// Past the order where the closure shares its blocks, a positive circuit
// at one pivot (in an early block, the next one, the short last block)
// takes that block off the packed product; the bits stay those of one
// thread.
TEST(FastThreads, ClosureWithACircuitAtOnePivotGivesTheBitsOfOneThread) {
    SavedThreads keep;
    const struct {
        long n, pivot; // pivot < 0: none
    } cases[] = {{600, -1}, {600, 140}, {600, 74}, {600, 580}, {700, 650}};
    for (const auto &c : cases) {
        SCOPED_TRACE("n = " + std::to_string(c.n) + ", pivot " + std::to_string(c.pivot));
        Matrix A = random_matrix(std::size_t(c.n * c.n), Mix{0.3, 0, 0, 0.1, 0}, 73, -9, -1);
        if (c.pivot >= 0) A[std::size_t(c.pivot + c.pivot * c.n)] = 0.5;
        tavo_fast_set_threads(1);
        Matrix want = A;
        ASSERT_EQ(tavo_fast_plus_closure(want.data(), c.n), 0);
        for (int threads : {3, 16}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            tavo_fast_set_threads(threads);
            Matrix got = A;
            ASSERT_EQ(tavo_fast_plus_closure(got.data(), c.n), 0);
            EXPECT_SAME_MATRIX(got, want);
        }
    }
}

// Threads and each instruction set against the literal pivot sweep
// (not only against one thread, which runs the same rounds): order 577,
// past the order where the rounds are shared, with a short last block
// and a positive circuit in it at pivot 570.
TEST(FastThreads, ClosureOnThreadsIsThePlainSweep) {
    SavedThreads keep;
    fastfix::EachIsa isas;
    const long n = 577;
    Matrix A = random_matrix(std::size_t(n * n), Mix{0.4, 0, 0, 0.1, 0}, 57, -9, -1);
    A[std::size_t(570 + 570 * n)] = 0.25;
    const Matrix want = fastfix::literal_plus(A, n);
    tavo_fast_set_threads(3);
    for (int isa : isas.sets) {
        tavo_fast_select_isa(isa);
        SCOPED_TRACE(fastfix::isa_name(isa));
        Matrix got(A.size());
        ASSERT_EQ(tavo_fast_plus_closure_of(A.data(), got.data(), n), 0);
        EXPECT_SAME_MATRIX(got, want);
    }
}

// The closure of a copy: the same bits as the closure in place; with a
// NaN anywhere the copy is still whole (the caller runs its plain loop on
// it), however the threads shared the copying.
TEST(FastThreads, ClosureOfACopy) {
    SavedThreads keep;
    const long n = 600;
    const Matrix A = random_matrix(std::size_t(n * n), Mix{0.3, 0, 0, 0.1, 0}, 91, -9, -1);
    tavo_fast_set_threads(1);
    Matrix want = A;
    ASSERT_EQ(tavo_fast_plus_closure(want.data(), n), 0);
    for (int threads : {1, 7}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        tavo_fast_set_threads(threads);
        Matrix got(A.size(), 5.0);
        ASSERT_EQ(tavo_fast_plus_closure_of(A.data(), got.data(), n), 0);
        EXPECT_SAME_MATRIX(got, want);
        for (std::size_t at : {std::size_t(0), std::size_t(n * n / 3), std::size_t(n * n - 1)}) {
            Matrix with_nan = A;
            with_nan[at] = NAN;
            Matrix copy(A.size(), 5.0);
            ASSERT_EQ(tavo_fast_plus_closure_of(with_nan.data(), copy.data(), n), 1);
            EXPECT_SAME_MATRIX(copy, with_nan);
        }
    }
    EXPECT_EQ(tavo_fast_plus_closure_of(nullptr, want.data(), 2), -1);
}

// mpdmmul_'s fast path reads a large operand for NaN and plus infinity
// on the threads: it must still decline wherever the one entry lies (first,
// middle, last column), and never for what lies in the padding rows.
TEST(FastThreads, MpdmmulChecksOfLargeOperands) {
    SavedThreads keep;
    const long l = 1024, m = 1100, lda = 1030, n = 2;
    struct Case {
        const char *what;
        long row, col; // of A's one odd entry; row -1: none
        double odd, in_b;
        int want;
    } cases[] = {
        {"NaN at the start, +inf in B", 0, 0, NAN, INFINITY, 0},
        {"NaN in the middle, +inf in B", 500, 550, NAN, INFINITY, 0},
        {"NaN at the end, +inf in B", l - 1, m - 1, NAN, INFINITY, 0},
        {"+inf at the end, NaN in B", l - 1, m - 1, INFINITY, NAN, 0},
        {"NaN only in the padding", -1, 0, NAN, INFINITY, 1},
    };
    for (int threads : {1, 7}) {
        tavo_fast_set_threads(threads);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads");
            Matrix a(std::size_t(lda * m), 1.0), b(std::size_t(m * n), 2.0);
            for (long j = 0; j < m; ++j)
                for (long i = l; i < lda; ++i) a[std::size_t(i + j * lda)] = NAN;
            if (c.row >= 0) a[std::size_t(c.row + c.col * lda)] = c.odd;
            b[std::size_t(m * n - 1)] = c.in_b;
            Matrix got(std::size_t(l * n), 42.0);
            EXPECT_EQ(tavo_fast_mpdmmul(a.data(), lda, b.data(), m, got.data(), l, l, m, n,
                                        -INFINITY, INFINITY),
                      c.want);
            if (c.want == 0) EXPECT_SAME_MATRIX(got, Matrix(got.size(), 42.0));
        }
    }
}

TEST(FastThreads, CountFromTheCallOrTheEnvironment) {
    SavedThreads keep;
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const int allowed = CPU_COUNT(&set) < 256 ? CPU_COUNT(&set) : 256;
    struct Case {
        const char *env; // nullptr: unset
        int asked, want;
    };
    const Case cases[] = {
        {nullptr, 5, 5},   {nullptr, 256, 256}, {nullptr, 0, allowed}, {nullptr, 257, allowed},
        {nullptr, -3, allowed}, {"3", 0, 3},    {"3", 6, 6},           {"abc", 0, allowed},
        {"4x", 0, allowed},     {"0", 0, allowed}, {"300", 0, allowed}, {"", 0, allowed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.env ? c.env : "(unset)") + ", asked " +
                     std::to_string(c.asked));
        if (c.env)
            setenv("TAVOLIB_THREADS", c.env, 1);
        else
            unsetenv("TAVOLIB_THREADS");
        EXPECT_EQ(tavo_fast_set_threads(c.asked), c.want);
        EXPECT_EQ(tavo_fast_threads(), c.want);
    }
    unsetenv("TAVOLIB_THREADS");
}

} // namespace
