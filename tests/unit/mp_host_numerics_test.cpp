// The host routines the max-plus gateways rely on: overlapping copies,
// machine parameters, rounding, text copies, number forms, work matrices
// and references.
#include "mp_stack_fixture.h"

#include "host/vembra_numerics.h"

#include <cfloat>
#include <climits>
#include <numeric>

using namespace mptest;

TEST(MpHostNumerics, OverlappingCopiesBothWays) {
    for (int shift : {1, 3, -1, -3}) {
        SCOPED_TRACE(shift);
        std::vector<double> v(12, 0.0);
        std::iota(v.begin(), v.begin() + 6, 1.0);
        const int from = shift > 0 ? 0 : 6, to = from + shift;
        if (shift < 0)
            std::iota(v.begin() + 6, v.begin() + 12, 1.0);
        // The stride sets which end is copied first. Moving up by 1, v[5] must reach v[6] before
        // v[4] overwrites v[5], so the copy runs backwards; moving down, it runs forwards.
        int n = 6, step = shift > 0 ? -1 : 1;
        // Even with a negative stride the pointers give the lowest address of each block, and the
        // routine itself starts at the far end.
        dcopy_(&n, &v[size_t(from)], &step, &v[size_t(to)], &step);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(v[size_t(to + k)], k + 1.0);
    }
    std::vector<double> x = {1, 2, 3}, y(3, 0);
    int n = 3, one = 1, back = -1;
    // Opposite strides pair x[0] with y[2], which turns the order round.
    dcopy_(&n, x.data(), &one, y.data(), &back); // reversal
    EXPECT_EQ(y, (std::vector<double>{3, 2, 1}));
    std::vector<int> ix = {1, 2, 3, 0}, iy(4, 0);
    icopy_(&n, ix.data(), &one, iy.data(), &one);
    EXPECT_EQ(iy, (std::vector<int>{1, 2, 3, 0}));
}

TEST(MpHostNumerics, FillScaleSumTranspose) {
    std::vector<double> x(5, 1.0);
    double v = 4, f = -2;
    int n = 3, two = 2, zero = 0;
    // Three elements at stride 2 are places 0, 2 and 4; the ones between keep their 1.
    dset_(&n, &v, x.data(), &two);
    EXPECT_EQ(x, (std::vector<double>{4, 1, 4, 1, 4}));
    dset_(&n, &v, x.data(), &zero); // stride 0 does nothing
    dscal_(&n, &f, x.data(), &two);
    EXPECT_EQ(x, (std::vector<double>{-8, 1, -8, 1, -8}));
    int five = 5, one = 1;
    // Three times -8 plus two ones is -22; with absolute values, 24 + 2 = 26.
    EXPECT_EQ(dsum_(&five, x.data(), &one), -22);
    EXPECT_EQ(dasum_(&five, x.data(), &one), 26);
    std::vector<int> iv(3, 0);
    int seven = 7;
    iset_(&n, &seven, iv.data(), &one);
    EXPECT_EQ(iv, (std::vector<int>{7, 7, 7}));
    // 2x3 block in a leading dimension of 3, transposed into 3x2.
    std::vector<double> a = {1, 2, 99, 3, 4, 99, 5, 6, 99}, b(6, 0), c(9, 0);
    int m = 2, cols = 3, lda = 3, ldb = 3;
    // The 99s fill the unused third row of a, so one of them in b would mean the leading dimension
    // was ignored.
    mtran_(a.data(), &lda, b.data(), &ldb, &m, &cols);
    EXPECT_EQ(b, (std::vector<double>{1, 3, 5, 2, 4, 6}));
    // Just m = 2 rows of each column are written, and the third row of c stays 0.
    dmcopy_(a.data(), &lda, c.data(), &lda, &m, &cols);
    EXPECT_EQ(c, (std::vector<double>{1, 2, 0, 3, 4, 0, 5, 6, 0}));
}

TEST(MpHostNumerics, MachineParametersAndRounding) {
    // The letter may be in either case, and an unknown one gives 0. 'p' is 'e' times the base 'b'.
    struct {
        char c;
        double v;
    } params[] = {{'p', DBL_EPSILON}, {'e', DBL_EPSILON / 2}, {'o', DBL_MAX},
                  {'b', 2}, {'n', 53}, {'u', DBL_MIN}, {'P', DBL_EPSILON}, {'x', 0}};
    for (auto p : params) {
        char c = p.c;
        EXPECT_EQ(dlamch_(&c, 1), p.v) << p.c;
    }
    struct {
        double x;
        int r;
    } rounds[] = {{2.5, 3}, {-2.5, -3}, {2.4, 2}, {-0.4, 0}, {1e300, INT_MAX},
                  {-1e300, INT_MIN}, {NAN, 0}};
    // Halves round away from zero, values beyond the int range stop at its ends, and NaN gives 0.
    for (auto r : rounds) {
        double x = r.x;
        EXPECT_EQ(i_dnnt(&x), r.r) << r.x;
    }
}

TEST(MpHostNumerics, TextCopyNeverOverruns) {
    char buf[8];
    // Filling with 'x' first shows that the copy ends the text itself.
    std::memset(buf, 'x', sizeof buf);
    s_copy(buf, "abc", 8, 3);
    EXPECT_STREQ(buf, "abc");
    // Eleven characters do not fit in 8: seven are kept and the last place holds the terminator.
    s_copy(buf, "abcdefghijk", 8, 11);
    EXPECT_EQ(std::string(buf, 7), "abcdefg");
    EXPECT_EQ(buf[7], '\0');
}

TEST(MpHostNumerics, NumberForms) {
    // A number too wide for its field becomes w asterisks, as 123456 does in 4 places. With d = 0
    // the decimal point goes too.
    struct Fixed {
        double x;
        int w, d;
        const char *want;
    } fixed[] = {{3.25, 6, 2, "  3.25"}, {3, 3, 0, "  3"}, {123456, 4, 0, "****"},
                 {-0.5, 5, 1, " -0.5"}};
    for (auto c : fixed) {
        char out[16] = {};
        double x = c.x;
        int w = c.w, d = c.d;
        fmtfixed_(&x, &w, &d, out, sizeof out);
        EXPECT_EQ(std::string(out, size_t(w)), c.want);
    }
    // 1234.5 is exact in binary, so 1.2345 is a true tie at three decimals and goes to the even
    // digit, 1.234. A three-digit exponent drops the D to keep the width.
    struct Exp {
        double x;
        int w, d;
        const char *want;
    } exps[] = {{1234.5, 10, 3, " 1.234D+03"}, {0.0, 9, 1, "  0.0D+00"},
                {2.5e-120, 10, 3, " 2.500-120"}, {1e9, 9, 1, "  1.0D+09"},
                {-kInf, 10, 3, " -Infinity"}, {12345, 5, 3, "*****"}};
    for (auto c : exps) {
        char out[16] = {};
        double x = c.x;
        int w = c.w, d = c.d;
        fmt1pd_(&x, &w, &d, out, sizeof out);
        EXPECT_EQ(std::string(out, size_t(w)), c.want) << c.x;
    }
    // typ is 2 for fixed form, 1 for exponent form, -1 for infinity and -2 for NaN. 1e-9 would
    // take 11 characters in fixed form, over the maxc of 10, so it gets the exponent form;
    // 0.001234 fits in 8 with 6 decimals.
    struct Choice {
        double a;
        int typ, w, d;
    } choices[] = {{0, 2, 1, 0}, {2, 2, 1, 0}, {0.5, 2, 3, 1}, {kInf, -1, 3, 0},
                   {NAN, -2, 3, 0}, {1e12, 1, 10, 3}, {1e-9, 1, 10, 3}, {0.001234, 2, 8, 6}};
    for (auto c : choices) {
        double a = c.a;
        int maxc = 10, typ = 0, w = 0, d = 0;
        fmt_(&a, &maxc, &typ, &w, &d);
        EXPECT_EQ(typ, c.typ) << c.a;
        EXPECT_EQ(w, c.w) << c.a;
        EXPECT_EQ(d, c.d) << c.a;
    }
    char text[32];
    double x = 0.1;
    // The returned length counts the leading space.
    EXPECT_EQ(dlistfmt_(&x, text, sizeof text), 4);
    EXPECT_STREQ(text, " 0.1");
    x = -kInf;
    dlistfmt_(&x, text, sizeof text);
    EXPECT_STREQ(text, " -Infinity");
}

TEST(MpHostNumerics, WorkMatrixAndReferences) {
    Stack s;
    s.push(scalar(1));
    int pos = 2, one = 1, n = 5, lr = 0;
    char name[] = "t";
    ASSERT_TRUE(crewimat_(name, &pos, &one, &n, &lr, 1));
    // Four header words come before the integers.
    EXPECT_EQ(lr, iadr(variable_start(2)) + 4);
    // The five integers fill lr to lr + 4, so the next variable starts at the double position for
    // lr + 5.
    EXPECT_EQ(variable_start(3), sadr(lr + 5));
    n = 1 << 20; // far more than the free space
    EXPECT_FALSE(crewimat_(name, &pos, &one, &n, &lr, 1));
    EXPECT_EQ(com_.error_number, 17);
    EXPECT_GT(iop_.error_word, 0);

    Stack t;
    const int k = t.push_reference(mat(1, 2, {5, 6}, 1));
    // Cleared so that the check after ref2val_ cannot pick up a failure left by the refused
    // request above.
    com_.call_failed = 0;
    ref2val_();
    EXPECT_EQ(com_.call_failed, 0);
    EXPECT_TRUE(equal(t.top(), mat(1, 2, {5, 6}, 1)));
    // The top now holds the value itself, and the named variable it referred to must be unchanged.
    EXPECT_TRUE(equal(t.named(k), mat(1, 2, {5, 6}, 1)));
}
