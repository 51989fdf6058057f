// impmatops_ through the arena: sums, dual sums, subtraction, products,
// ranges, the frame's errors, references and the space check.
#include "mp_stack_fixture.h"

using namespace mptest;

namespace {

// One call with two operands: a is pushed first and becomes operand 1. The want field is left
// empty where an error is expected.
struct BinaryCase {
    const char *name;
    int code;
    Mat a, b;
    int error; // 0: expect `want`
    Mat want;
};

void run_binary_cases(const std::vector<BinaryCase> &cases) {
    for (const BinaryCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new Stack for each case keeps the operands or the error of one case from reaching the
        // next.
        Stack s;
        s.push(c.a);
        s.push(c.b);
        ASSERT_EQ(s.op(c.code, 2), c.error);
        if (c.error == 0) {
            // The result replaces both operands, so one variable is left.
            EXPECT_EQ(vstk_.stack_top, 1);
            EXPECT_TRUE(equal(s.top(), c.want));
        }
    }
}

const double E = -kInf; // epsilon, the max-plus zero

} // namespace

// Several codes lead to the same sum, here 6, 19 and 20. An identity of unset size takes the shape
// of the other operand and is epsilon off its diagonal: identity(4) added to a 2x3 matrix of
// epsilons puts 4 at (1,1) and (2,2). A real operand counts as having epsilon second parts, so the
// complex operand's own second parts survive.
TEST(MpMatops, SumCases) {
    run_binary_cases({
        {"row (+) scalar", 6, row({1, E}), scalar(3), 0, row({3, 3})},
        {"scalar (+) column", 19, scalar(2), mat(2, 1, {1, 5}), 0, mat(2, 1, {2, 5})},
        {"same shape", 20, mat(2, 2, {1, E, 3, 4}), mat(2, 2, {0, 2, E, 9}), 0,
         mat(2, 2, {1, 2, 3, 9})},
        {"row (+) column", 6, row({1, 2}), mat(2, 1, {3, 4}), 8, {}},
        {"empty (+) plain keeps B's type", 6, empty(), row({1, 2}, 1), 0, row({1, 2}, 1)},
        {"B empty", 6, row({1, 2}, 1), empty(), 0, row({1, 2})},
        {"plain operands give max-plus", 6, scalar(1, 1), scalar(2, 1), 0, scalar(2)},
        {"identity (+) B is max on the diagonal", 6, identity(0), mat(2, 2, {E, 2, 1, 5}), 0,
         mat(2, 2, {0, 2, 1, 5})},
        {"A (+) identity", 6, mat(2, 3, {E, E, E, E, E, E}), identity(4), 0,
         mat(2, 3, {4, E, E, 4, E, E})},
        {"identity (+) identity", 6, identity(1), identity(3), 0, identity(3)},
        {"complex parts separately", 6, cmat(1, 2, {1, 2}, {5, E}), row({3, 0}), 0,
         cmat(1, 2, {3, 2}, {5, E})},
        {"real A, complex B", 6, row({1, 2}), cmat(1, 2, {0, 7}, {4, 8}), 0,
         cmat(1, 2, {1, 7}, {4, 8})},
    });
}

// The dual sum is a minimum, so what is absent must count as +inf. Off the diagonal of
// identity(1), min(+inf, 2) = 2 keeps B, and on it min(1, 5) = 1. A real operand's missing second
// part is likewise no limit.
TEST(MpMatops, DualSumSwapsConstantsUntilNextEntry) {
    run_binary_cases({
        {"row (+)' scalar", 31, row({1, 5}), scalar(3), 0, row({1, 3})},
        {"same shape", 32, row({1, E, 4}), row({2, 0, kInf}), 0, row({1, E, 4})},
        {"unequal shapes", 33, row({1, 2}), mat(2, 1, {3, 4}), 8, {}},
        {"identity is e off +inf", 31, identity(1), mat(2, 2, {3, 2, 0, 5}), 0,
         mat(2, 2, {1, 2, 0, 1})},
        {"complex, real operand keeps second parts", 31, cmat(1, 2, {4, 4}, {1, 9}),
         row({2, 6}), 0, cmat(1, 2, {2, 4}, {1, 9})},
    });
    // The constants stay swapped after the call returns, which is why kernels called directly
    // afterwards would see the dual values until another gateway entry.
    Stack s;
    s.push(row({1, 5}));
    s.push(scalar(3));
    ASSERT_EQ(s.op(31, 2), 0);
    EXPECT_EQ(mpconst_.pczero, kInf);
    EXPECT_EQ(mpconst_.pctop, -kInf);
    // The dual result is still on the stack and serves as operand 1 of the next call.
    s.push(scalar(1));
    ASSERT_EQ(s.op(6, 2), 0); // the next entry restores them
    EXPECT_EQ(mpconst_.pczero, -kInf);
    EXPECT_EQ(mpconst_.pctop, kInf);
}

// Epsilon in A stays epsilon, and epsilon in B leaves A's value. So identity(3) - B changes B's
// diagonal to 3 - 1 = 2 and 3 - 4 = -1 with epsilon elsewhere, while A - identity(1) lowers A's
// diagonal by 1 and keeps the rest.
TEST(MpMatops, SubtractionCases) {
    run_binary_cases({
        {"scalar - row", 7, scalar(5), row({1, E}), 0, row({4, E})},
        {"row - epsilon", 7, row({4, 5}), scalar(E), 0, row({4, 5})},
        {"row - scalar", 48, row({4, E, 1}), scalar(1), 0, row({3, E, 0})},
        {"same shape, epsilon in B keeps A", 7, row({3, 4}), row({1, E}), 0, row({2, 4})},
        {"unequal shapes", 7, row({1, 2}), mat(2, 1, {3, 4}), 9, {}},
        {"empty - B negates B", 7, empty(), row({1, E, -2}, 1), 0, row({-1, E, 2}, 1)},
        {"A - empty", 7, row({1, 2}), empty(), 0, row({1, 2})},
        {"identity - B", 7, identity(3), mat(2, 2, {1, 2, E, 4}), 0, mat(2, 2, {2, E, E, -1})},
        {"A - identity", 7, mat(2, 2, {1, 2, 3, 4}), identity(1), 0, mat(2, 2, {0, 2, 3, 3})},
        {"complex: real B leaves A's second parts", 7, cmat(1, 2, {5, 5}, {2, E}), row({1, 1}),
         0, cmat(1, 2, {4, 4}, {2, E})},
        {"complex: real A gets epsilon second parts", 7, row({5, 5}),
         cmat(1, 2, {1, 1}, {2, E}), 0, cmat(1, 2, {4, 4}, {E, E})},
    });
}

// Code 7 with one operand negates both parts. Epsilon is kept, as -(-inf) would be +inf.
TEST(MpMatops, UnaryMinus) {
    Stack s;
    s.push(cmat(1, 3, {1, E, -2}, {E, 3, 0}));
    ASSERT_EQ(s.op(7, 1), 0);
    EXPECT_TRUE(equal(s.top(), cmat(1, 3, {-1, E, 2}, {E, -3, 0})));
}

// A 1x1 operand or an identity of unset size scales the other one, so the inner sizes need not
// agree. Otherwise they must, or error 10 follows. In the 3x2 case element (1,1) is max(0 + 1, 2 +
// 0) = 2, and (2,2) is epsilon because each of its products has an epsilon factor.
TEST(MpMatops, ProductCases) {
    run_binary_cases({
        {"matrix (x) column", 8, mat(2, 2, {1, 3, 2, 4}), mat(2, 1, {0, E}), 0,
         mat(2, 1, {1, 3})},
        {"2x3 (x) 2x3", 8, mat(2, 3, {1, 2, 3, 4, 5, 6}), mat(2, 3, {1, 2, 3, 4, 5, 6}), 10, {}},
        {"scalar (x) empty", 21, scalar(2), empty(), 0, empty()},
        {"empty (x) matrix", 22, empty(), mat(2, 2, {1, 2, 3, 4}), 0, empty()},
        {"matrix (x) scalar", 8, mat(1, 3, {1, E, 3}), scalar(2), 0, row({3, E, 5})},
        {"scalar (x) matrix", 8, scalar(E), row({1, 2}), 0, row({E, E})},
        {"identity (x) matrix", 8, identity(1), mat(2, 1, {1, 2}), 0, mat(2, 1, {2, 3})},
        {"matrix (x) identity", 8, mat(2, 1, {1, 2}), identity(-1), 0, mat(2, 1, {0, 1})},
        {"epsilon absorbs +inf", 8, row({E, 1}), mat(2, 1, {kInf, 1}), 0, scalar(2)},
        {"top factor gives top", 8, row({1, 0}), mat(2, 1, {kInf, 5}), 0, scalar(kInf)},
        {"3x2 (x) 2x2", 8, mat(3, 2, {0, 1, E, 2, E, 3}), mat(2, 2, {1, 0, E, 4}), 0,
         mat(3, 2, {2, 2, 3, 6, E, 7})},
        {"complex (x) complex", 8, cmat(1, 1, {1}, {2}), cmat(1, 2, {3, 0}, {E, 1}), 0,
         cmat(1, 2, {4, 3}, {5, 2})},
        {"complex A (x) real B", 8, cmat(1, 2, {1, 2}, {E, 0}), mat(2, 1, {1, 1}), 0,
         cmat(1, 1, {3}, {1})},
        {"real A (x) complex B", 8, row({1, 2}), cmat(2, 1, {1, 1}, {0, E}), 0,
         cmat(1, 1, {3}, {1})},
        {"real matrix scaled by complex value", 8, row({1, E}), cmat(1, 1, {2}, {3}), 0,
         cmat(1, 2, {3, E}, {4, E})},
    });
}

TEST(MpMatops, ProductMatchesReferenceOnLargerOperands) {
    const int l = 7, m = 5, n = 6;
    std::vector<double> a(l * m), b(m * n);
    for (int k = 0; k < l * m; ++k)
        a[k] = (k % 4 == 0) ? E : double((k * 7) % 11) - 5;
    // With five rows this pattern makes the second row of b epsilon in every column, so one whole
    // inner index adds nothing to the product.
    for (int k = 0; k < m * n; ++k)
        b[k] = (k % 5 == 1) ? E : double((k * 3) % 13) - 6;
    std::vector<double> want(l * n, E);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < l; ++i)
            for (int k = 0; k < m; ++k)
                if (a[i + k * l] != E && b[k + j * m] != E)
                    want[i + j * l] = std::max(want[i + j * l], a[i + k * l] + b[k + j * m]);
    Stack s;
    s.push(mat(l, m, a));
    s.push(mat(m, n, b));
    ASSERT_EQ(s.op(8, 2), 0);
    EXPECT_TRUE(equal(s.top(), mat(l, n, want)));
}

// Two arguments are start and end with step 1; three put the step in the middle. A zero step, a
// step away from the end and a NaN each give an empty result, not an error. An infinite step
// leaves the start alone when it points towards the end.
TEST(MpMatops, RangeCases) {
    struct Case {
        const char *name;
        std::vector<double> args;
        Mat want;
    } cases[] = {
        {"1:3", {1, 3}, row({1, 2, 3})},
        {"0:0.5:1", {0, 0.5, 1}, row({0, 0.5, 1})},
        {"3:1", {3, 1}, empty()},
        {"1:0:5", {1, 0, 5}, empty()},
        {"3:-1:1", {3, -1, 1}, row({3, 2, 1})},
        {"0:0.25:1 ends exactly", {0, 0.25, 1}, row({0, 0.25, 0.5, 0.75, 1})},
        {"0:0.1:0.3 keeps the end missed by rounding", {0, 0.1, 0.3},
         row({0, 0.1, 0.2, 0.30000000000000004})},
        {"0:1:2.5 stops before 3", {0, 1, 2.5}, row({0, 1, 2})},
        {"1:Inf:Inf stops after the first", {1, kInf, kInf}, row({1})},
        {"1:Inf:3 is its start", {1, kInf, 3}, row({1})},
        {"3:-Inf:1 is its start", {3, -kInf, 1}, row({3})},
        {"1:-Inf:3 walks away", {1, -kInf, 3}, empty()},
        {"1:1 is one value", {1, 1}, row({1})},
        {"large bounds keep the end", {100000, 0.01, 100000.03},
         row({100000, 100000.01, 100000.02, 100000.03})},
        {"NaN start", {NAN, 1}, empty()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        for (double v : c.args)
            s.push(scalar(v, 1));
        // The operands are plain numbers, yet the result is expected in the max-plus type, because
        // the code alone selects this range.
        ASSERT_EQ(s.op(5, int(c.args.size())), 0);
        EXPECT_TRUE(equal(s.top(), c.want));
    }
}

// The number of steps can't be had by cutting off (end - start) / step: 0.7 / 0.1 comes out just
// below 7, which would give 7 values instead of the expected 8. The count has to allow for
// rounding.
TEST(MpMatops, DecimalRangesReachTheirWrittenEnd) {
    struct {
        double start, step, end;
        int count;
    } cases[] = {{0, 0.1, 0.7, 8},   {1, 0.1, 1.7, 8},   {-1, 0.2, 1, 11}, {3.3, 0.3, 6.3, 11},
                 {0, 0.01, 1, 101},  {1, -0.1, 0, 11},   {0, 0.7, 7, 11},  {0.1, 0.05, 0.3, 5}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ":" << c.step << ":" << c.end);
        Stack s;
        s.push(scalar(c.start, 1));
        s.push(scalar(c.step, 1));
        s.push(scalar(c.end, 1));
        ASSERT_EQ(s.op(5, 3), 0);
        Mat r = s.top();
        ASSERT_EQ(r.n, c.count);
        for (int k = 0; k < c.count; ++k)
            EXPECT_EQ(r.re[size_t(k)], k * c.step + c.start);
    }
}

TEST(MpMatops, RangeFeedingALoopIsCompact) {
    // At level 2 the loop mark can sit in the entry at index level - 1 or in the one before it,
    // and either must give the compact form.
    for (int current : {0, 1}) {
        Stack s;
        recu_.level = 2;
        if (current)
            recu_.code[1] = 611;
        else
            recu_.code[0] = 801;
        s.push(scalar(1, 1));
        s.push(scalar(2, 1));
        s.push(scalar(9, 1));
        ASSERT_EQ(s.op(5, 3), 0);
        // The sizes -3 and -1 mark the compact form, whose three values are start, step and end,
        // in place of 1, 3, 5, 7, 9.
        EXPECT_TRUE(equal(s.top(), mat(-3, -1, {1, 2, 9})));
    }
}

TEST(MpMatops, SpaceCheckRaisesSeventeen) {
    {   // an endless range fits no arena: the largest overflow
        Stack s;
        s.set_limit(200);
        s.push(scalar(1, 1));
        s.push(scalar(kInf, 1));
        EXPECT_EQ(s.op(5, 2), 17);
        // The shortage is held at the largest int, since an endless range has no finite size to
        // report.
        EXPECT_EQ(iop_.error_word, 2147483647);
    }
    {   // a range too long says how many doubles it lacks: with that many
        // fewer values it fits exactly, and one more lacks one
        auto range_to = [](double end) {
            Stack s;
            s.set_limit(200);
            s.push(scalar(1, 1));
            s.push(scalar(end, 1));
            return s.op(5, 2);
        };
        ASSERT_EQ(range_to(1000), 17);
        // Saved now, because the calls that follow may overwrite the error word.
        const int lack = iop_.error_word;
        // The 200 positions also hold the operands and headers, so fewer than 200 of the 1000
        // values can fit.
        EXPECT_GT(lack, 800);
        EXPECT_EQ(range_to(1000 - lack), 0);
        EXPECT_EQ(range_to(1001 - lack), 17);
        EXPECT_EQ(iop_.error_word, 1);
    }
    {   // the product's scratch copy must fit
        Stack s;
        // One position less than the limit of 53 with which the same operands succeed in the last
        // block.
        s.set_limit(52);
        s.push(mat(4, 4, std::vector<double>(16, 1)));
        s.push(mat(4, 4, std::vector<double>(16, 2)));
        EXPECT_EQ(s.op(8, 2), 17);
    }
    {   // an outer product larger than any arena is refused, not wrapped
        // The two vectors need 100000 values, hence the larger arena. Their product would have
        // 50000 * 50000 = 2500000000 elements, more than an int can hold, so its size must be
        // checked without int overflow.
        Stack s(1 << 18);
        s.push(mat(50000, 1, std::vector<double>(50000, 1)));
        s.push(mat(1, 50000, std::vector<double>(50000, 2)));
        EXPECT_EQ(s.op(8, 2), 17);
        EXPECT_GT(iop_.error_word, 0);
    }
    {   // an exact fit succeeds
        Stack s;
        s.set_limit(53); // both operands (2 + 16 doubles each) and the moved result
        s.push(mat(4, 4, std::vector<double>(16, 1)));
        s.push(mat(4, 4, std::vector<double>(16, 2)));
        EXPECT_EQ(s.op(8, 2), 0);
    }
}

// A code outside the handled range gives 999 with a message, and an operand count the operation
// does not accept gives 39. Code 48 still works as a subtraction in SubtractionCases, so 49 lies
// just past the end.
TEST(MpMatops, FrameErrors) {
    struct Case {
        const char *name;
        int code, rhs, error;
        const char *message;
    } cases[] = {
        {"code 49", 49, 2, 999, "power of max-plus complexes not implemented"},
        {"code 0", 0, 2, 999, "power of max-plus complexes not implemented"},
        {"code -3", -3, 2, 999, "power of max-plus complexes not implemented"},
        {"five operands", 6, 5, 39, ""},
        {"no operand", 6, 0, 39, ""},
        {"sum with one operand", 6, 1, 39, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        for (int k = 0; k < 5; ++k)
            s.push(scalar(k));
        // The stack top is set to match the operand count where that is possible, so the count is
        // what gets refused and not a stack that disagrees with it. With no operand, two variables
        // stay in place.
        vstk_.stack_top = c.rhs > 0 && c.rhs <= 5 ? c.rhs : 2;
        EXPECT_EQ(s.op(c.code, c.rhs), c.error);
        if (c.error == 999) {
            EXPECT_EQ(s.message(), c.message);
        }
    }
}

// Sweeps past both ends of the code range with two equal rows. It fixes which error numbers may
// appear, not which code gives which, so a new error number has to be added to the list below.
TEST(MpMatops, EveryCodeReachesItsOperationOrAnError) {
    for (int code = -1; code <= 50; ++code) {
        SCOPED_TRACE(code);
        Stack s;
        s.push(row({1, 2}));
        s.push(row({3, 4}));
        int rc = s.op(code, 2);
        // Either a result or a reported error with a known number.
        if (rc == 0) {
            EXPECT_GT(istk(iadr(variable_start(vstk_.stack_top))), 0);
        } else {
            EXPECT_TRUE(rc == 5 || rc == 6 || rc == 8 || rc == 9 || rc == 10 || rc == 11 ||
                        rc == 12 || rc == 14 || rc == 15 || rc == 20 || rc == 21 || rc == 39 ||
                        rc == 42 || rc == 43 || rc == 52 || rc == 53 || rc == 57 || rc == 60 ||
                        rc == 999)
                << rc;
        }
        if (rc == 999) {
            EXPECT_FALSE(s.message().empty());
        }
    }
}

TEST(MpMatops, ReferencedOperandIsNeverChanged) {
    Stack s;
    // Operand 1 is a reference to the variable at index k, whose storage lies outside the
    // operands. A sum written in place would follow the reference and change the variable.
    const int k = s.push_reference(mat(2, 2, {1, 2, 3, 4}, 1));
    s.push(scalar(3));
    ASSERT_EQ(s.op(6, 2), 0);
    EXPECT_TRUE(equal(s.top(), mat(2, 2, {3, 3, 3, 4})));
    EXPECT_TRUE(equal(s.named(k), mat(2, 2, {1, 2, 3, 4}, 1)));

    Stack t;
    // The product has its own path through scratch space, so it is checked separately: the row
    // times three zeros is max(1, 2, 3) = 3.
    const int r = t.push_reference(row({1, 2, 3}));
    t.push(mat(3, 1, {0, 0, 0}));
    ASSERT_EQ(t.op(8, 2), 0);
    EXPECT_TRUE(equal(t.top(), scalar(3)));
    EXPECT_TRUE(equal(t.named(r), row({1, 2, 3})));
}

// Every operation, with the free space ending at each position from the
// end of its operands on: it either succeeds with the full-space result
// or fails with error 17, and never writes at or past the end of the
// free space (the sentinels there stay).
TEST(MpMatops, NoWritePastTheFreeSpace) {
    struct Case {
        const char *name;
        int code;
        std::vector<Mat> operands;
    } cases[] = {
        {"sum broadcast", 6, {scalar(2), mat(3, 3, std::vector<double>(9, 1))}},
        {"complex sum", 6, {mat(2, 2, {1, 2, 3, 4}), cmat(2, 2, {0, 5, 0, 5}, {1, 1, 1, 1})}},
        {"identity sum", 31, {identity(1), cmat(2, 3, {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1})}},
        {"subtraction by scalar", 7, {scalar(9), cmat(2, 2, {1, 2, 3, 4}, {0, 0, 0, 0})}},
        {"product", 8, {mat(3, 2, {1, 2, 3, 4, 5, 6}), mat(2, 4, {1, 2, 3, 4, 5, 6, 7, 8})}},
        {"complex product", 8, {cmat(2, 2, {1, 2, 3, 4}, {0, 0, 0, 0}), mat(2, 3, {1, 2, 3, 4, 5, 6})}},
        {"scaling by complex", 8, {mat(2, 3, {1, 2, 3, 4, 5, 6}), cmat(1, 1, {1}, {2})}},
        {"range", 5, {scalar(1, 1), scalar(0.5, 1), scalar(6, 1)}},
        {"empty sum", 6, {empty(), mat(2, 2, {1, 2, 3, 4})}},
    };
    const double sentinel = 12345.678;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Mat want;
        {
            // A run with ample space supplies the expected result, so the cases need no values of
            // their own.
            Stack s;
            for (const Mat &x : c.operands)
                s.push(x);
            ASSERT_EQ(s.op(c.code, int(c.operands.size())), 0);
            want = s.top();
        }
        bool succeeded = false;
        // Grows the free space by one position at a time and stops at the first size that
        // succeeds, so each failing size below it is tried as well.
        for (int extra = 0; extra <= 40 && !succeeded; ++extra) {
            // The storage is much larger than the limit, so the sentinels past the limit still lie
            // inside it.
            Stack s(4096);
            for (const Mat &x : c.operands)
                s.push(x);
            // The first position after the operands, plus the extra room for this round.
            const int limit = variable_start(vstk_.stack_top + 1) + extra;
            s.set_limit(limit);
            for (int p = limit; p < limit + 64; ++p)
                stk(p) = sentinel;
            const int rc = s.op(c.code, int(c.operands.size()));
            // Checked before the return code is looked at, because a call that ends in error 17
            // must not have written past the limit either.
            for (int p = limit; p < limit + 64; ++p)
                ASSERT_EQ(stk(p), sentinel) << "written at " << p << " with limit " << limit;
            if (rc == 0) {
                EXPECT_TRUE(equal(s.top(), want));
                succeeded = true;
            } else {
                EXPECT_EQ(rc, 17);
            }
        }
        // Without this, an operation that answered 17 at every size would pass.
        EXPECT_TRUE(succeeded);
    }
}
