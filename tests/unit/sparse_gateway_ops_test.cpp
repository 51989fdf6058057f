// impspops_ through its C export: operand reading, declining, sums,
// products, scalings, the product with maximising entries, transposition,
// concatenation and comparisons, on a laid-out host stack.
#include "tests/unit/sparse_gateway_fixture.h"

#include <functional>

namespace {

using namespace mptest;
using namespace sptest;

// Runs operations on sparse, full and mixed operands and checks the value left on the stack as
// well as the state around it: stack_top, where variables end, and a marker at the memory limit.
// Expected results come from dense matrices: sparse_of turns them into stored form, mp_product
// gives real products, and full_product gives complex ones through the full gateway. Code 6 adds,
// 7 multiplies, 1 and 4 join, 8 compares and 36 is the product with its maximising entries. An
// operation may succeed, report an error number, or decline by returning 0 with function_number
// negated.
constexpr double E = -kInf;

// ---- declining ------------------------------------------------------------

// Forms the gateway leaves to the host: stack_top back as at entry,
// function_number negated, no error and nothing written.
TEST(SparseGatewayDecline, FormsLeftToTheHost) {
    const Sp s = sparse_of(mat(2, 2, {1, E, E, 2}));
    // Each form is tried with one code of its operation: 10 is another code of the sum, as the
    // rows in SparseGatewayCodes show. other_first puts the other operand below the sparse one.
    struct Case {
        const char *what;
        int code;
        Mat other;
        bool other_first;
    } cases[] = {
        {"sum with a full matrix of the same shape", 6, mat(2, 2, {0, 0, 0, 0}), false},
        {"sum with a full matrix, full first", 6, mat(2, 2, {0, 0, 0, 0}), true},
        {"sum with a 1 x 1 operand", 6, scalar(3), false},
        {"sum with an identity-shaped operand", 10, identity(0), false},
        {"[S, A] with a full A", 1, mat(2, 1, {0, 0}), false},
        {"[S; A] with a full A", 4, mat(1, 2, {0, 0}), false},
        {"product with a string", 7, mat(1, 1, {0}, 10), false},
        {"product with a boolean", 7, mat(1, 1, {0}, 4), true},
        {"comparison with a string", 8, mat(1, 1, {0}, 10), false},
    };
    for (const Case &c : cases) {
        Stack st;
        if (c.other_first) {
            st.push(c.other);
            push_sparse(st, s);
        } else {
            push_sparse(st, s);
            st.push(c.other);
        }
        const int before = variable_start(3);
        // A return of 0 does not tell declining from doing, so the negated code is checked too,
        // and the end of the second operand shows that nothing moved.
        EXPECT_EQ(st.run(impspops_, c.code, 2), 0) << c.what;
        EXPECT_EQ(com_.function_number, -c.code) << c.what;
        EXPECT_EQ(vstk_.stack_top, 2) << c.what;
        EXPECT_EQ(variable_start(3), before) << c.what;
    }
}

TEST(SparseGatewayDecline, OperandOfAnotherTypeIsDeclinedAndBadCodesRefused) {
    Stack st;
    push_sparse(st, sparse_of(mat(1, 2, {1, E})));
    Sp boolean = sparse_of(mat(1, 2, {0, E}), 6);
    push_sparse(st, boolean);
    EXPECT_EQ(st.run(impspops_, 6, 2), 0);
    EXPECT_EQ(com_.function_number, -6);
    EXPECT_EQ(vstk_.stack_top, 2);

    // The declined call left both operands in place, so these calls reuse them. An unknown code
    // gives 43; an operand count of 5 or 0 gives 39.
    EXPECT_EQ(st.run(impspops_, 37, 2), 43);
    EXPECT_EQ(st.run(impspops_, 6, 5), 39);
    EXPECT_EQ(st.run(impspops_, 6, 0), 39);
}

// ---- sum ------------------------------------------------------------------

TEST(SparseGatewaySum, MergesRowsAndKeepsTheLargerValue) {
    // Row 1 shares column 2; B's column 1 comes before A's entries; row 2
    // of A is empty, row 3 of B is.
    const Mat a = mat(3, 3, {E, E, 4, 5, E, E, 7, E, 1});
    const Mat b = mat(3, 3, {2, E, E, 9, 6, E, E, 3, E});
    Stack st;
    push_sparse(st, sparse_of(a));
    push_sparse(st, sparse_of(b));
    ASSERT_EQ(st.run(impspops_, 6, 2), 0);
    EXPECT_EQ(vstk_.stack_top, 1);
    // The result is the elementwise maximum: row 1 merges (-, 5, 7) with (2, 9, -) into (2, 9, 7);
    // rows 2 and 3 each come from one operand alone.
    EXPECT_TRUE(same_sparse(top_sparse(), sparse_of(mat(3, 3, {2, E, 4, 9, 6, E, 7, 3, 1}))));
}

// Max-plus addition takes the maximum, so S + S is S again, and an empty operand is neutral
// although its shape differs from 2 x 3. Code 14 adds like code 6.
TEST(SparseGatewaySum, WithItselfAndWithEmptyOperands) {
    const Sp s = sparse_of(mat(2, 3, {1, E, E, 2, 3, E}));
    {
        Stack st;
        push_sparse(st, s);
        push_sparse(st, s);
        ASSERT_EQ(st.run(impspops_, 14, 2), 0);
        EXPECT_TRUE(same_sparse(top_sparse(), s));
    }
    {
        Stack st; // [] + S is S, moved into the first slot
        st.push(empty());
        push_sparse(st, s);
        ASSERT_EQ(st.run(impspops_, 6, 2), 0);
        EXPECT_TRUE(same_sparse(top_sparse(), s));
    }
    {
        Stack st; // S + [] is S
        push_sparse(st, s);
        st.push(empty());
        ASSERT_EQ(st.run(impspops_, 6, 2), 0);
        EXPECT_TRUE(same_sparse(top_sparse(), s));
    }
}

TEST(SparseGatewaySum, ShapesMustAgreeAndTheResultMustFit) {
    {
        Stack st;
        push_sparse(st, sparse_of(mat(2, 2, {1, 2, 3, 4})));
        push_sparse(st, sparse_of(mat(2, 3, {1, 2, 3, 4, 5, 6})));
        EXPECT_EQ(st.run(impspops_, 6, 2), 8);
    }
    {
        // The merge needs 200 entries: the free space holds a little
        // more than the operands.  Error 17, and not a word is written
        // past the free space.
        std::mt19937 g(5);
        const Mat a = random_dense(g, 10, 40, 0.25), b = random_dense(g, 10, 40, 0.25);
        Stack st(1 << 14);
        push_sparse(st, sparse_of(a));
        push_sparse(st, sparse_of(b));
        // Leaves 60 doubles free, while the operands have about 100 entries each (a quarter of
        // 400); the marker at the limit shows a write beyond it.
        const int limit = variable_start(3) + 60;
        st.set_limit(limit);
        stk(limit) = 12345.0;
        EXPECT_EQ(st.run(impspops_, 6, 2), 17);
        EXPECT_GT(iop_.error_word, 0);
        EXPECT_EQ(stk(limit), 12345.0);
    }
}

TEST(SparseGatewaySum, ComplexOperandsMergePartByPart) {
    const Mat a = cmat(1, 3, {1, E, 3}, {E, E, 5});
    const Mat b = mat(1, 3, {2, 4, E});
    Stack st;
    push_sparse(st, sparse_of(a));
    push_sparse(st, sparse_of(b));
    ASSERT_EQ(st.run(impspops_, 6, 2), 0);
    // Each part takes its own maximum and a missing part counts as -inf: column 1 gives max(1, 2)
    // = 2 with an imaginary part of -inf, column 2 comes from b alone and column 3 keeps (3, 5)
    // from a.
    EXPECT_TRUE(same_sparse(top_sparse(), sparse_of(cmat(1, 3, {2, 4, 3}, {E, E, 5}))));
}

// ---- products ---------------------------------------------------------------

TEST(SparseGatewayProduct, SparseTimesSparseEqualsTheFullProduct) {
    std::mt19937 g(11);
    const struct {
        int m, k, n;
        double density;
    } shapes[] = {{1, 1, 1, 1.0}, {4, 5, 3, 0.4}, {7, 3, 9, 0.2}, {6, 6, 6, 0.0}, {5, 8, 2, 0.9}};
    for (const auto &sh : shapes) {
        const Mat a = random_dense(g, sh.m, sh.k, sh.density);
        const Mat b = random_dense(g, sh.k, sh.n, sh.density);
        Stack st;
        push_sparse(st, sparse_of(a));
        push_sparse(st, sparse_of(b));
        ASSERT_EQ(st.run(impspops_, 7, 2), 0);
        const Sp c = top_sparse();
        EXPECT_EQ(c.type, 261);
        // Compared in dense form, so this checks values only; a stored -inf would look like a
        // missing entry.
        EXPECT_TRUE(equal(dense_of(c), mp_product(a, b))) << sh.m << "x" << sh.k << "x" << sh.n;
        // k is the offset of the first entry of row i. Columns must rise strictly within a row,
        // which also rules out duplicates.
        for (int i = 0, k = 0; i < c.m; k += c.counts[size_t(i)], ++i)
            for (int e = 1; e < c.counts[size_t(i)]; ++e)
                EXPECT_LT(c.cols[size_t(k + e - 1)], c.cols[size_t(k + e)]) << "row " << i + 1;
    }
}

TEST(SparseGatewayProduct, MixedOperandsGiveTheFullProduct) {
    std::mt19937 g(12);
    const Mat s = random_dense(g, 4, 5, 0.4);
    const Mat f = random_dense(g, 5, 3, 0.8);
    const Mat h = random_dense(g, 2, 4, 0.8);
    {
        Stack st; // S * A
        push_sparse(st, sparse_of(s));
        st.push(f);
        ASSERT_EQ(st.run(impspops_, 7, 2), 0);
        EXPECT_TRUE(equal(st.top(), mp_product(s, f)));
    }
    {
        Stack st; // A * S, with a plain A: still a max-plus result
        Mat plain = h;
        plain.type = 1;
        st.push(plain);
        push_sparse(st, sparse_of(s));
        ASSERT_EQ(st.run(impspops_, 7, 2), 0);
        EXPECT_TRUE(equal(st.top(), mp_product(h, s)));
    }
}

TEST(SparseGatewayProduct, SizesAndEmptyOperands) {
    {
        Stack st;
        push_sparse(st, sparse_of(mat(2, 3, {1, 2, 3, 4, 5, 6})));
        push_sparse(st, sparse_of(mat(2, 3, {1, 2, 3, 4, 5, 6})));
        // The inner sizes 3 and 2 differ. A product reports 10 here, where a sum of unequal shapes
        // reports 8.
        EXPECT_EQ(st.run(impspops_, 7, 2), 10);
    }
    {
        Stack st;
        push_sparse(st, sparse_of(mat(2, 3, {1, 2, 3, 4, 5, 6})));
        // The sizes 2 x 3 and 0 x 0 do not conform either, but an empty operand makes the result
        // empty instead of an error.
        push_sparse(st, sparse_of(mat(0, 0, {})));
        ASSERT_EQ(st.run(impspops_, 7, 2), 0);
        EXPECT_TRUE(equal(st.top(), empty()));
    }
}

TEST(SparseGatewayProduct, CapacityOfTheSparseProductIsNotEnoughMemory) {
    // A column times a row: 30 x 30 entries from 60.
    Stack st(1 << 14);
    push_sparse(st, sparse_of(mat(30, 1, std::vector<double>(30, 1.0))));
    push_sparse(st, sparse_of(mat(1, 30, std::vector<double>(30, 2.0))));
    const int limit = variable_start(3) + 200;
    st.set_limit(limit);
    stk(limit) = 777.0;
    // Lack of room is reported here as 9999 with a message, while the sum reports it as 17.
    EXPECT_EQ(st.run(impspops_, 7, 2), 9999);
    EXPECT_EQ(st.message(), "not enough memory");
    EXPECT_EQ(stk(limit), 777.0);
}

TEST(SparseGatewayScaling, OneElementOperandScalesEveryStoredValue) {
    // Max-plus multiplication adds, so a factor 3 turns the stored 1, 0, 3 into 4, 3, 6, and the
    // stored 0 is an ordinary value. identity(2) counts as the one-element value 2.
    const Mat a = mat(2, 3, {1, E, E, 0, 3, E});
    const Sp s = sparse_of(a);
    struct Case {
        const char *what;
        Mat other;
        bool other_first;
        // The complex factor (1, 2) adds each of its parts to the real value: the stored 1 becomes
        // (2, 3). A factor of epsilon leaves no entries at all, rather than stored -inf values.
        Sp want;
    } cases[] = {
        {"S * 3", scalar(3), false, sparse_of(mat(2, 3, {4, E, E, 3, 6, E}))},
        {"3 * S", scalar(3), true, sparse_of(mat(2, 3, {4, E, E, 3, 6, E}))},
        {"S * eye(2)", identity(2), false, sparse_of(mat(2, 3, {3, E, E, 2, 5, E}))},
        {"S * epsilon: no entries", scalar(E), false, sparse_of(mat(2, 3, {E, E, E, E, E, E}))},
        {"S * (1, 2) complex", cmat(1, 1, {1}, {2}), false,
         sparse_of(cmat(2, 3, {2, E, E, 1, 4, E}, {3, E, E, 2, 5, E}))},
    };
    for (const Case &c : cases) {
        Stack st;
        if (c.other_first) {
            st.push(c.other);
            push_sparse(st, s);
        } else {
            push_sparse(st, s);
            st.push(c.other);
        }
        ASSERT_EQ(st.run(impspops_, 7, 2), 0) << c.what;
        EXPECT_TRUE(same_sparse(top_sparse(), c.want)) << c.what;
    }
}

TEST(SparseGatewayScaling, StoredEpsilonStaysStoredAndEmptyScalarIsEpsilon) {
    // A stored 0 times a sparse 1 x 1 without entries: the structure goes.
    {
        Stack st;
        push_sparse(st, sparse_of(mat(1, 2, {0, 5})));
        // As matrices, 1 x 2 and 1 x 1 would not conform; the 1 x 1 operand is a factor, and
        // without an entry its value is epsilon.
        push_sparse(st, sparse_of(mat(1, 1, {E})));
        ASSERT_EQ(st.run(impspops_, 7, 2), 0);
        EXPECT_TRUE(same_sparse(top_sparse(), sparse_of(mat(1, 2, {E, E}))));
    }
    // A sparse 1 x 1 without entries times a full B: all epsilon, full.
    {
        Stack st;
        push_sparse(st, sparse_of(mat(1, 1, {E})));
        st.push(mat(2, 2, {1, 2, 3, 4}));
        ASSERT_EQ(st.run(impspops_, 7, 2), 0);
        EXPECT_TRUE(equal(st.top(), mat(2, 2, {E, E, E, E})));
    }
}

// ---- the product with maximising entries (code 36) ---------------------------

TEST(SparseGatewayMaxProduct, ValuesPositionsAndWinningEntries) {
    // Row 2 is empty; row 3 ties (first maximum wins).
    const Mat a = mat(3, 3, {1, E, 0, 5, E, 2, E, E, 1});
    // Row 1: max(1 + 2, 5 + 0) = 5 at column 2. Row 3: 0 + 2, 2 + 0 and 1 + 1 are all 2, so column
    // 1 wins.
    const Mat x = mat(3, 1, {2, 0, 1});
    Stack st;
    push_sparse(st, sparse_of(a));
    st.push(x);
    ASSERT_EQ(st.run(impspops_, 36, 2, 3), 0);
    ASSERT_EQ(vstk_.stack_top, 3);
    EXPECT_TRUE(equal(read_full(variable_start(1)), mat(3, 1, {5, E, 2})));
    // The second result has type 5 and holds one 1 per row, in the winning column. The empty row 2
    // gets one as well, in column 1, so the row counts are 1, 1, 1.
    Sp p;
    p.type = 5;
    p.m = 3;
    p.n = 3;
    p.counts = {1, 1, 1};
    p.cols = {2, 1, 1};
    p.re = {1, 1, 1};
    EXPECT_TRUE(same_sparse(read_sparse(variable_start(2)), p));
    // The winning entries of the matrix itself, before x is added: 5 and 0 for rows 1 and 3,
    // epsilon for the empty row. This result has type 1.
    Mat w = mat(3, 1, {5, E, 0});
    w.type = 1;
    EXPECT_TRUE(equal(st.top(), w));
}

TEST(SparseGatewayMaxProduct, OneResultEmptyAndErrors) {
    {
        Stack st;
        push_sparse(st, sparse_of(mat(2, 2, {1, E, E, 2})));
        st.push(mat(2, 1, {0, 0}));
        ASSERT_EQ(st.run(impspops_, 36, 2, 1), 0);
        EXPECT_EQ(vstk_.stack_top, 1);
        EXPECT_TRUE(equal(st.top(), mat(2, 1, {1, 2})));
    }
    // sparse_x lays x as a sparse variable, which is refused with 42. Asking for four results
    // gives 39, a wrong row count 10, and a second column 9999.
    struct Case {
        const char *what;
        Mat x;
        int rhs, lhs, code;
        bool sparse_x;
    } cases[] = {
        {"four outputs", mat(2, 1, {0, 0}), 2, 4, 39, false},
        {"x sparse", mat(2, 1, {0, 0}), 2, 1, 42, true},
        {"x of three rows", mat(3, 1, {0, 0, 0}), 2, 1, 10, false},
        {"x of two columns", mat(2, 2, {0, 0, 0, 0}), 2, 1, 9999, false},
    };
    for (const Case &c : cases) {
        Stack st;
        push_sparse(st, sparse_of(mat(2, 2, {1, E, E, 2})));
        if (c.sparse_x)
            push_sparse(st, sparse_of(c.x));
        else
            st.push(c.x);
        EXPECT_EQ(st.run(impspops_, 36, c.rhs, c.lhs), c.code) << c.what;
    }
    Stack st; // A empty: the one empty result
    push_sparse(st, sparse_of(mat(0, 3, {})));
    st.push(mat(3, 1, {0, 0, 0}));
    ASSERT_EQ(st.run(impspops_, 36, 2, 3), 0);
    EXPECT_EQ(vstk_.stack_top, 1);
    EXPECT_TRUE(equal(st.top(), empty()));
}

} // namespace

namespace {

// Operands held by reference (named variables) are only read, also by
// the operations that rewrite values where they lie.
TEST(SparseGatewayReferences, NamedOperandsAreOnlyRead) {
    const Sp s = sparse_of(mat(2, 3, {1, E, E, 0, 3, E}));
    const Sp t = sparse_of(mat(2, 3, {2, 2, E, E, E, 9}));
    struct Case {
        const char *what;
        int code;
        bool second_sparse;
        Mat second;
    } cases[] = {
        {"S * 3", 7, false, scalar(3)},
        {"S * (1, 2)", 7, false, cmat(1, 1, {1}, {2})},
        {"S + T", 6, true, Mat{}},
        {"[S, T]", 1, true, Mat{}},
        {"S == T", 8, true, Mat{}},
    };
    for (const Case &c : cases) {
        Stack st;
        // k numbers the named variable behind the reference. The result takes the reference's
        // place in the first slot, so s must still be found unchanged at variable_start(k).
        const int k = push_sparse_reference(st, s);
        if (c.second_sparse)
            push_sparse(st, t);
        else
            st.push(c.second);
        ASSERT_EQ(st.run(impspops_, c.code, 2), 0) << c.what;
        EXPECT_EQ(vstk_.stack_top, 1) << c.what;
        EXPECT_TRUE(same_sparse(read_sparse(variable_start(k)), s)) << c.what;
    }
}

} // namespace

namespace {

// The full max-plus product of the dense forms, by the full gateway (its
// complex kernel traces: the trace is not shown).
Mat full_product(const Mat &a, const Mat &b) {
    Stack st;
    st.push(a);
    st.push(b);
    testing::internal::CaptureStdout();
    // The 8 is a code of the full gateway's op, not of impspops_, where 8 is a comparison.
    EXPECT_EQ(st.op(8, 2), 0);
    testing::internal::GetCapturedStdout();
    return st.top();
}

TEST(SparseGatewayProduct, ComplexMixedProductsEqualTheFullProduct) {
    std::mt19937 g(14);
    const Mat s = random_dense(g, 3, 4, 0.5, true);
    const Mat f = random_dense(g, 4, 2, 0.9, true), r = random_dense(g, 2, 3, 0.9);
    const struct {
        const char *what;
        Mat a, b;
        bool a_sparse;
    } cases[] = {
        {"complex S * complex A", s, f, true},
        {"real A * complex S", r, s, false},
        {"complex S * real A", s, random_dense(g, 4, 2, 0.9), true},
    };
    for (const auto &c : cases) {
        Stack st;
        if (c.a_sparse) {
            push_sparse(st, sparse_of(c.a));
            st.push(c.b);
        } else {
            st.push(c.a);
            push_sparse(st, sparse_of(c.b));
        }
        ASSERT_EQ(st.run(impspops_, 7, 2), 0) << c.what;
        EXPECT_TRUE(equal(st.top(), full_product(c.a, c.b))) << c.what;
    }
}

} // namespace

namespace {

// Every code of an operation's row in the table does what its first code
// does.
TEST(SparseGatewayCodes, EveryCodeOfARowReachesItsOperation) {
    const Sp s = sparse_of(mat(2, 2, {1, E, 3, 4}));
    const Sp t = sparse_of(mat(2, 2, {E, 2, 3, E}));
    // Each row starts with the code that serves as reference; the others must give the same sparse
    // result, down to type, row counts and columns. Two 2 x 2 operands suit every operation
    // listed.
    const std::vector<std::vector<int>> rows = {{6, 10, 11, 14, 15},      {7, 12, 13, 16, 17},
                                                {1, 28, 29, 30, 31},      {4, 32, 33, 34, 35},
                                                {8, 20, 21, 24, 25},      {9, 22, 23, 26, 27}};
    for (const auto &codes : rows) {
        Sp first;
        for (int code : codes) {
            Stack st;
            push_sparse(st, s);
            push_sparse(st, t);
            ASSERT_EQ(st.run(impspops_, code, 2), 0) << code;
            const Sp got = top_sparse();
            if (code == codes.front())
                first = got;
            else
                EXPECT_TRUE(same_sparse(got, first)) << code;
        }
    }
    // The operands are the row 2, the column 1, the value 7 and last the matrix, held by
    // reference. s stores nothing at (2, 1), so the call has to add an entry: the row counts go
    // from 2, 1 to 2, 2.
    for (int code : {2, 18, 19}) { // S(2, 1) = 7
        Stack st;
        st.push(mat(1, 1, {2}, 1));
        st.push(mat(1, 1, {1}, 1));
        st.push(scalar(7));
        push_sparse_reference(st, s);
        ASSERT_EQ(st.run(impspops_, code, 4), 0) << code;
        EXPECT_TRUE(same_sparse(top_sparse(), sparse_of(mat(2, 2, {1, 7, 3, 4})))) << code;
    }
}

} // namespace
