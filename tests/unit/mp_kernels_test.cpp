// The type functions and dense max-plus kernels through their C exports.
#include "include/tavolib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double E = -kInf;

// Every test starts from the standard constants, as a gateway entry would.
class MpKernels : public ::testing::Test {
protected:
    // The constants are globals that a test may swap, as KernelsFollowTheDualSwap does, so they
    // are rewritten before each test of this fixture.
    void SetUp() override {
        mpconst_.pczero = E;
        mpconst_.pcone = 0.0;
        mpconst_.pctop = kInf;
    }
};

} // namespace

TEST(MpTypeCodes, FoldAndUnfold) {
    // Above 256 the codes in this table follow 256 + 8 * (algebra - 1) + base: 265 is algebra 2
    // with base 1, and 263 is algebra 1 with base 7. Code 256 itself unfolds to algebra 0, and
    // codes below it keep their value as the base, negative ones included.
    struct {
        int t, base, algebra;
    } cases[] = {{257, 1, 1}, {261, 5, 1}, {1, 1, 0}, {256, 0, 0}, {265, 1, 2}, {-3, -3, 0},
                 {5, 5, 0}, {263, 7, 1}, {264, 0, 2}};
    for (auto c : cases) {
        SCOPED_TRACE(c.t);
        int t = c.t;
        EXPECT_EQ(typecode_(&t), c.base);
        EXPECT_EQ(algcode_(&t), c.algebra);
    }
    // The packing direction: algebra 0 leaves the base as it is, and algebra 2 with base 1 gives
    // 256 + 8 + 1 = 265.
    struct {
        int a, b, t;
    } types[] = {{0, 5, 5}, {1, 1, 257}, {2, 1, 265}, {1, 5, 261}, {1, 0, 256}};
    for (auto c : types) {
        int a = c.a, b = c.b;
        EXPECT_EQ(algtype_(&a, &b), c.t);
    }
}

// A plain TEST, so no SetUp writes the constants first; the checks hold as long as nothing earlier
// in the process has swapped them.
TEST(MpTypeCodes, ConstantsStartStandardAndCommonsGivesMinusInfinity) {
    // Static data, before any gateway ran in this process.
    EXPECT_EQ(mpconst_.pczero, E);
    EXPECT_EQ(mpconst_.pcone, 0.0);
    EXPECT_EQ(mpconst_.pctop, kInf);
    EXPECT_EQ(mpconst_.one, 1);
    // Starts at 0 so that a call which wrote nothing would be noticed.
    double x = 0;
    EXPECT_EQ(commons_(&x), 0);
    EXPECT_EQ(x, E);
    // With null for every argument, the fixed return value can be had only without reading them.
    EXPECT_EQ(mpkarp_(nullptr, nullptr, nullptr, nullptr, nullptr), 1.0e6);
}

TEST_F(MpKernels, ScalarProductAndSum) {
    struct {
        // Epsilon absorbs before infinity is considered. Ordinary addition of -inf and +inf would
        // give NaN, so the kernel has to test for the zero first.
        double a, b, add;
    } products[] = {{E, kInf, E}, {kInf, E, E}, {2, 3, 5}, {E, E, E}, {kInf, 1, kInf}};
    for (auto c : products) {
        double a = c.a, b = c.b;
        EXPECT_EQ(mpadd_(&a, &b), c.add) << c.a << " " << c.b;
    }
    struct {
        // The result is the maximum of s and the product of a and b: for 4, 1, 7 it is max(4, 8) =
        // 8, and with an epsilon factor s comes back unchanged.
        double s, a, b, want;
    } sums[] = {{4, 1, E, 4}, {4, E, 7, 4}, {4, 1, 7, 8}, {9, 1, 7, 9}, {E, 1, 2, 3}};
    for (auto c : sums) {
        double s = c.s, a = c.a, b = c.b;
        EXPECT_EQ(mpaddmul_(&s, &a, &b), c.want);
    }
}

TEST_F(MpKernels, DotProducts) {
    // The dot product is the largest of the pairwise sums. An empty one gives epsilon, the neutral
    // value of the maximum.
    struct Case {
        std::vector<double> x, y;
        int incx, incy;
        double dot;
    } cases[] = {
        {{1, E}, {kInf, 5}, 1, 1, kInf},
        {{E}, {kInf}, 1, 1, E},
        {{}, {}, 1, 1, E},
        {{1, 2, 3}, {3, 2, 1}, 1, 1, 4},
        {{1, 9, 2, 9, 3}, {0, 0, 0}, 2, 1, 3},  // x strided
        {{1, 2, 3}, {10, 0, 0}, -1, 1, 13},     // x walked from the far end: 3 + 10
        {{1, 2}, {5, 0, 7}, 1, -2, 8},          // y walked as (7, 5): max(1+7, 2+5)
    };
    for (const Case &c : cases) {
        // The strided case stores five numbers but has three elements, so its length can't be
        // taken from the vector.
        int n = c.incx == 2 ? 3 : int(c.x.size());
        std::vector<double> x = c.x, y = c.y;
        int incx = c.incx, incy = c.incy;
        EXPECT_EQ(mpddot_(&n, x.data(), &incx, y.data(), &incy), c.dot);
    }
    // Dual dot: minimum of the products, the PCZERO factor absorbing.
    std::vector<double> x = {3, 1, 4}, y = {0, 5, E};
    int n = 3, one = 1;
    // The products are 3, 6 and epsilon, so the minimum is epsilon. With the length cut to 2
    // below, min(3 + 0, 1 + 5) = 3 remains.
    EXPECT_EQ(mnddot_(&n, x.data(), &one, y.data(), &one), E);
    n = 2;
    EXPECT_EQ(mnddot_(&n, x.data(), &one, y.data(), &one), 3);
    n = 0;
    // An empty minimum is +inf, the neutral value of min, as epsilon is for the maximum.
    EXPECT_EQ(mnddot_(&n, x.data(), &one, y.data(), &one), kInf);
}

TEST_F(MpKernels, ScalingAndSignChangeCoverEveryUnrolledLength) {
    for (int n = 0; n <= 12; ++n)
        for (int inc : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "n=" << n << " inc=" << inc);
            // The spare element at the end and the gaps between strided elements hold 100, so a
            // write outside the vector shows up.
            std::vector<double> x(size_t(n * inc + 1), 100.0), y;
            // Every third element is epsilon and the others run through negative, zero and
            // positive values, so both branches are met at varying places in the vector.
            for (int k = 0; k < n; ++k)
                x[size_t(k * inc)] = (k % 3 == 0) ? E : k - 4.0;
            y = x;
            double a = 2.5, z = E;
            int nn = n, ii = inc;
            mpdscal_(&nn, &a, x.data(), &ii);
            for (size_t k = 0; k < x.size(); ++k) {
                // The bound n * inc leaves out the spare element, whose index is itself a multiple
                // of the stride.
                bool touched = int(k) < n * inc && int(k) % inc == 0;
                double want = !touched ? y[k] : (y[k] == E ? E : y[k] + 2.5);
                EXPECT_EQ(x[k], want) << k;
            }
            // Restores the unscaled values, so that the sign change is checked on its own.
            x = y;
            mpchsgn_(&nn, &z, x.data(), &ii);
            for (size_t k = 0; k < x.size(); ++k) {
                bool touched = int(k) < n * inc && int(k) % inc == 0;
                // Epsilon keeps its sign; negating it would turn the zero into +inf.
                double want = !touched ? y[k] : (y[k] == E ? E : -y[k]);
                EXPECT_EQ(x[k], want) << k;
            }
        }
    std::vector<double> x = {1, 2};
    double a = E;
    int n = 2, bad = 0;
    mpdscal_(&n, &a, x.data(), &bad); // stride 0: untouched
    EXPECT_EQ(x[0], 1);
    int one = 1;
    mpdscal_(&n, &a, x.data(), &one);
    EXPECT_EQ(x[1], E);
}

TEST_F(MpKernels, ElementwiseSumsAndDifference) {
    // The result is written over y, so each call below works on a fresh copy of it.
    std::vector<double> x = {1, 5, E, 2}, y = {3, 4, 0, E};
    int n = 4, one = 1, sel = 1;
    auto y1 = y;
    // Selector 1 takes the elementwise maximum, and selector 2 below takes the minimum, where
    // epsilon wins: min(2, eps) = eps.
    mdadd_(&sel, &n, x.data(), &one, y1.data(), &one);
    EXPECT_EQ(y1, (std::vector<double>{3, 5, 0, 2}));
    auto y2 = y;
    sel = 2;
    mdadd_(&sel, &n, x.data(), &one, y2.data(), &one);
    EXPECT_EQ(y2, (std::vector<double>{1, 4, E, E}));
    auto y3 = y;
    // Computes y minus x: 3 - 1 = 2 and 4 - 5 = -1. An epsilon already in y stays epsilon.
    mpddif_(&n, x.data(), &one, y3.data(), &one, &mpconst_.pczero);
    EXPECT_EQ(y3, (std::vector<double>{2, -1, 0, E})); // x = PCZERO leaves y
    double b = 2;
    int zero = 0;
    auto y4 = y;
    // Stride 0 on the first operand subtracts the same scalar 2 from every element.
    mpddif_(&n, &b, &zero, y4.data(), &one, &mpconst_.pczero);
    EXPECT_EQ(y4, (std::vector<double>{1, 2, -2, E}));
    n = 0;
    auto y5 = y;
    mpdadd_(&n, x.data(), &one, y5.data(), &one);
    EXPECT_EQ(y5, y);
}

TEST_F(MpKernels, Powers) {
    // A max-plus power is an ordinary product, so 1.5 to the power 4 is 6. Epsilon to the power 0
    // is the unit 0, where the plain product -inf * 0 would be NaN.
    struct {
        double v;
        int p;
        double r;
    } cases[] = {{E, 0, 0.0}, {E, 3, E}, {2, -1, -2}, {2, 1, 2}, {E, 1, E}, {1.5, 4, 6}};
    for (auto c : cases) {
        // The outputs start at values that are not expected, so a result left unwritten fails the
        // checks.
        double v = c.v, r = 99, rr = 99, rs = 99, p = c.p;
        int pi = c.p, ierr = 7, cflag = 7;
        mpdipowe_(&v, &pi, &r, &ierr);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(ierr, 0);
        mpddpowe_(&v, &p, &rr, &rs, &ierr, &cflag);
        EXPECT_EQ(rr, c.r);
        // The second part of a real result is epsilon, the max-plus zero, and not 0.
        EXPECT_EQ(rs, E);
        EXPECT_EQ(cflag, 0);
    }
    std::vector<double> v = {E, 2, 3}, p = {0, 2, 1}, rr(3), rs(3);
    int n = 3, one = 1, zero = 0, ierr = 5, cflag = 5;
    mpddpow1_(&n, v.data(), &one, p.data(), &one, rr.data(), rs.data(), &one, &ierr, &cflag);
    EXPECT_EQ(rr, (std::vector<double>{0, 4, 3}));
    EXPECT_EQ(rs, (std::vector<double>{E, E, E}));
    // With stride 0 the power p[0] = 0 is used for each value, so all results are the unit.
    mpddpow1_(&n, v.data(), &one, p.data(), &zero, rr.data(), rs.data(), &one, &ierr, &cflag);
    EXPECT_EQ(rr, (std::vector<double>{0, 0, 0})); // one power for every value
}

TEST_F(MpKernels, ComplexProductAndScaling) {
    // The first part is max(ar + br, as + bs) and the second is max(ar + bs, as + br). For the
    // last row that gives 1 + 4 = 5 and 1 + 3 = 4.
    struct {
        double ar, as, br, bs, cr, cs;
    } cases[] = {
        {1, 2, 3, E, 4, 5},  // (1, 2) (x) (3, eps)
        {E, E, 3, 4, E, E},
        {0, E, 3, 4, 3, 4},  // the unit leaves the value
        {E, 1, 3, 4, 5, 4},
    };
    for (auto c : cases) {
        double ar = c.ar, as = c.as, br = c.br, bs = c.bs, cr = 0, cs = 0;
        mpwmul_(&ar, &as, &br, &bs, &cr, &cs);
        EXPECT_EQ(cr, c.cr);
        EXPECT_EQ(cs, c.cs);
        // Outputs may be the second operand.
        mpwmul_(&ar, &as, &br, &bs, &br, &bs);
        EXPECT_EQ(br, c.cr);
        EXPECT_EQ(bs, c.cs);
    }
    std::vector<double> xr = {1, E, 7}, xs = {E, 2, 3};
    // The scalar (0, eps) is the complex unit, so the vector must come back unchanged, epsilon
    // parts included.
    double sr = 0, ss = E;
    int n = 3, one = 1;
    mpwscal_(&n, &sr, &ss, xr.data(), xs.data(), &one);
    EXPECT_EQ(xr, (std::vector<double>{1, E, 7}));
    EXPECT_EQ(xs, (std::vector<double>{E, 2, 3}));
}

TEST_F(MpKernels, MatrixProductsAgainstTheDefinition) {
    // a is 3x4 inside a leading dimension of 5, b is 4x2 inside 6.
    const int l = 3, m = 4, n = 2, lda = 5, ldb = 6, ldc = 4;
    // The padding rows hold 99 in the inputs and 77 in the output, so a kernel that mixes up a
    // size and a leading dimension reads or writes a telling value.
    std::vector<double> a(lda * m, 99), b(ldb * n, 99), c(ldc * n, 77);
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < l; ++i)
            a[i + j * lda] = ((i + 2 * j) % 5 == 0) ? E : i - j + 0.5;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i)
            b[i + j * ldb] = ((i + j) % 3 == 2) ? E : 2 * i + j;
    int L = l, M = m, N = n, LDA = lda, LDB = ldb, LDC = ldc;
    mpdmmul_(a.data(), &LDA, b.data(), &LDB, c.data(), &LDC, &L, &M, &N);
    std::vector<double> d(ldc * n, 77);
    mndmmul_(a.data(), &LDA, b.data(), &LDB, d.data(), &LDC, &L, &M, &N);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < ldc; ++i) {
            if (i >= l) { // rows past l are not written
                EXPECT_EQ(c[i + j * ldc], 77);
                EXPECT_EQ(d[i + j * ldc], 77);
                continue;
            }
            // Each reduction starts from its neutral value, epsilon for the maximum and +inf for
            // the minimum.
            double hi = E, lo = kInf;
            for (int k = 0; k < m; ++k) {
                double x = a[i + k * lda], y = b[k + j * ldb];
                // Epsilon absorbs in the dual product too, since the constants are not swapped
                // here, so one epsilon factor makes the whole minimum epsilon.
                double p = (x == E || y == E) ? E : x + y;
                hi = std::max(hi, p);
                lo = std::min(lo, p);
            }
            EXPECT_EQ(c[i + j * ldc], hi) << i << "," << j;
            EXPECT_EQ(d[i + j * ldc], lo) << i << "," << j;
        }
}

TEST_F(MpKernels, ComplexMatrixProducts) {
    // 1x2 times 2x1: (1,2)(x)(3,eps) (+) (0,eps)(x)(1,1) = (4,5) (+) (1,1).
    std::vector<double> ar = {1, 0}, as = {2, E}, br = {3, 1}, bs = {E, 1};
    double cr = 0, cs = 0;
    int one = 1, two = 2;
    mpwmmul_(ar.data(), as.data(), &one, br.data(), bs.data(), &two, &cr, &cs, &one, &one, &two,
             &one);
    EXPECT_EQ(cr, 4);
    EXPECT_EQ(cs, 5);
    // The dual product does not cross the parts as mpwmul_ does: taking 2 + eps into the first
    // part would make it epsilon instead of 1.
    mnwmmul_(ar.data(), as.data(), &one, br.data(), bs.data(), &two, &cr, &cs, &one, &one, &two,
             &one);
    EXPECT_EQ(cr, 1);  // min(1+3, 0+1)
    EXPECT_EQ(cs, E);  // min(2+eps, eps+1)
}

TEST_F(MpKernels, KroneckerProduct) {
    // 2x1 (x) 1x2: element (i, h) = a(i) (x) b(h).
    std::vector<double> a = {1, E}, b = {0, 5}, p(4, 99);
    int ma = 2, na = 1, mb = 1, nb = 2, lda = 2, ldb = 1, ldp = 2;
    mpkronr_(a.data(), &lda, &ma, &na, b.data(), &ldb, &mb, &nb, p.data(), &ldp);
    // The matrix is [1 6; eps eps], listed by columns. Starting p at 99 shows that every element
    // gets written.
    EXPECT_EQ(p, (std::vector<double>{1, E, 6, E}));
    // [0 1] (x) [0; 2] = [0 1; 2 3].
    std::vector<double> a2 = {0, 1}, b2 = {0, 2}, p2(4, 99);
    ma = 1, na = 2, mb = 2, nb = 1, lda = 1, ldb = 2, ldp = 2;
    mpkronr_(a2.data(), &lda, &ma, &na, b2.data(), &ldb, &mb, &nb, p2.data(), &ldp);
    EXPECT_EQ(p2, (std::vector<double>{0, 2, 1, 3}));
}

TEST_F(MpKernels, KernelsFollowTheDualSwap) {
    // With the constants swapped, +inf is the absorbing zero of mpadd_.
    mpconst_.pczero = kInf;
    mpconst_.pctop = E;
    double a = kInf, b = E;
    EXPECT_EQ(mpadd_(&a, &b), kInf);
    std::vector<double> x = {3, kInf}, y = {kInf, 0};
    int n = 2, one = 1;
    // Both pairs hold the swapped zero, so both products are +inf and so is their minimum.
    EXPECT_EQ(mnddot_(&n, x.data(), &one, y.data(), &one), kInf);
}

TEST_F(MpKernels, ComplexProductTracesItsSteps) {
    // The printed trace is part of the checked behaviour, down to the spelling of -Infinity. When
    // the first operand is wholly epsilon, the trace goes straight to the result and lacks the
    // intermediate steps.
    struct {
        double ar, as, br, bs;
        const char *want;
    } cases[] = {
        {1, 2, 3, E,
         " ar= 1 br= 3 ai= 2 bi= -Infinity PCZERO= -Infinity\n ici\n cr= 4 ci= -Infinity\n"
         " la\n cr= 4 ci= 5\n cr= 4 ci= 5\n"},
        {E, E, 0.5, 1,
         " ar= -Infinity br= 0.5 ai= -Infinity bi= 1 PCZERO= -Infinity\n"
         " cr= -Infinity ci= -Infinity\n"},
    };
    for (auto c : cases) {
        double ar = c.ar, as = c.as, br = c.br, bs = c.bs, cr = 0, cs = 0;
        // gtest allows one stdout capture at a time, so each round must collect its text before
        // the next one starts.
        testing::internal::CaptureStdout();
        mpwmul_(&ar, &as, &br, &bs, &cr, &cs);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.want);
    }
}
