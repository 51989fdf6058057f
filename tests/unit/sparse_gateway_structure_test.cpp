// impspops_ through its C export: transposition, concatenation,
// comparisons, extraction and insertion, checked against the dense forms.
#include "tests/unit/sparse_gateway_fixture.h"

namespace {

using namespace mptest;
using namespace sptest;

// The max-plus epsilon: an absent entry reads as this value in the full form, so 0 is an ordinary
// value that differs from an absent one.
constexpr double E = -kInf;

// Takes the matrix by value, so the caller's matrix keeps its own type while the copy gets type 1,
// which the index lists, the colon and the empty index below are pushed with.
Mat plain(Mat x) {
    x.type = 1;
    return x;
}

// Both parts of a complex matrix move together.
Mat transposed(const Mat &a) {
    // The real part gets its full size up front because the loop below writes it out of order. The
    // imaginary part takes the size of a's, so it stays empty for a real matrix.
    Mat t = mat(a.n, a.m, std::vector<double>(a.re.size()));
    t.im.resize(a.im.size());
    for (int i = 0; i < a.m; ++i)
        for (int j = 0; j < a.n; ++j) {
            // Data is held column by column, so entry (i, j) moves from i + j * a.m to j + i *
            // a.n. In a 2 x 3 matrix the entry (0, 2) moves from offset 4 to offset 2.
            t.re[size_t(j + i * a.n)] = a.re[size_t(i + j * a.m)];
            if (a.complex())
                t.im[size_t(j + i * a.n)] = a.im[size_t(i + j * a.m)];
        }
    return t;
}

// a(rows, cols), 1-based lists.
Mat block(const Mat &a, const std::vector<int> &rows, const std::vector<int> &cols) {
    // The result starts without data and is filled by appending, so columns must be the outer loop
    // and rows the inner one. Lists may repeat or reorder numbers: rows {6, 1, 1} give three rows,
    // the last two equal. Numbers are not checked, so each must lie within a.
    Mat b = mat(int(rows.size()), int(cols.size()), {});
    for (int c : cols)
        for (int r : rows) {
            // With six rows, row 4 of column 5 is read at offset 3 + 4 * 6 = 27.
            b.re.push_back(a.re[size_t(r - 1 + (c - 1) * a.m)]);
            if (a.complex())
                b.im.push_back(a.im[size_t(r - 1 + (c - 1) * a.m)]);
        }
    return b;
}

// Index lists go onto the stack as rows of doubles, so the integers are converted first.
Mat index_of(const std::vector<int> &v) {
    std::vector<double> d(v.begin(), v.end());
    return plain(row(d));
}
// Stands for "all rows" or "all columns" when pushed in an index position, as in S(:, 2), A(:) and
// S(:, :) below.
const Mat kColon = plain(identity(1));

// ---- transposition -----------------------------------------------------------

TEST(SparseGatewayTranspose, EqualsTheDenseTransposeAndTwiceIsTheIdentity) {
    // A fixed seed gives the same matrices on each run, so a failure can be repeated.
    std::mt19937 g(21);
    for (int trial = 0; trial < 4; ++trial) {
        // The four trials have the shapes 3 x 5, 4 x 4, 5 x 3 and 6 x 2, so wide, square and tall
        // matrices all occur.
        const Mat a = random_dense(g, 3 + trial, 5 - trial, 0.4);
        Stack st;
        push_sparse(st, sparse_of(a));
        ASSERT_EQ(st.run(impspops_, 5, 1), 0);
        const Sp t = top_sparse();
        EXPECT_TRUE(equal(dense_of(t), transposed(a)));
        // The operand is now the result that the first call left on the stack, so this transposes
        // back.
        ASSERT_EQ(st.run(impspops_, 5, 1), 0);
        EXPECT_TRUE(same_sparse(top_sparse(), sparse_of(a)));
    }
}

TEST(SparseGatewayTranspose, WithoutEntriesTheRowCountsFollowTheNewShape) {
    Stack st;
    // A matrix of nothing but epsilon has a shape but no stored entry, which leaves the row counts
    // as the only structure to get right.
    push_sparse(st, sparse_of(mat(3, 2, std::vector<double>(6, E))));
    ASSERT_EQ(st.run(impspops_, 5, 1), 0);
    const Sp t = top_sparse();
    EXPECT_EQ(t.m, 2);
    EXPECT_EQ(t.n, 3);
    // There is one count per row: the 3 x 2 operand has three, the 2 x 3 result must have two.
    // Keeping the old length would shift whatever follows the counts.
    EXPECT_EQ(t.counts, (std::vector<int>{0, 0}));
}

TEST(SparseGatewayTranspose, AReferencedMatrixIsOnlyRead) {
    const Sp s = sparse_of(mat(2, 3, {1, E, E, 2, 3, E}));
    Stack st;
    const int k = push_sparse_reference(st, s);
    ASSERT_EQ(st.run(impspops_, 5, 1), 0);
    EXPECT_TRUE(equal(dense_of(top_sparse()), transposed(dense_of(s))));
    // Reads the operand again at its own position k, apart from the result on top, and compares it
    // with what was pushed.
    EXPECT_TRUE(same_sparse(read_sparse(variable_start(k)), s));
}

// ---- concatenation -------------------------------------------------------------

TEST(SparseGatewayConcat, SideBySideAndOneAboveTheOther) {
    std::mt19937 g(22);
    // The operand shapes fit the two joins: b shares the three rows of a, and c shares its four
    // columns.
    const Mat a = random_dense(g, 3, 4, 0.5), b = random_dense(g, 3, 2, 0.5);
    const Mat c = random_dense(g, 2, 4, 0.5);
    {
        Stack st;
        push_sparse(st, sparse_of(a));
        push_sparse(st, sparse_of(b));
        // Code 1 joins side by side and code 4 further down puts the second operand below the
        // first; the last argument is the number of operands.
        ASSERT_EQ(st.run(impspops_, 1, 2), 0);
        Mat want = a;
        want.n = 6;
        // With data held by columns, joining side by side is just appending the data of b, giving
        // 4 + 2 = 6 columns.
        want.re.insert(want.re.end(), b.re.begin(), b.re.end());
        EXPECT_TRUE(same_sparse(top_sparse(), sparse_of(want)));
    }
    {
        Stack st;
        push_sparse(st, sparse_of(a));
        push_sparse(st, sparse_of(c));
        ASSERT_EQ(st.run(impspops_, 4, 2), 0);
        const Sp r = top_sparse();
        EXPECT_EQ(r.m, 5);
        // Stacking neither merges nor drops entries, so the counts of stored entries add up.
        EXPECT_EQ(r.nel(), sparse_of(a).nel() + sparse_of(c).nel());
        std::vector<double> v; // each column: A's, then C's
        // Appending c's data as a whole would be wrong here, because each column of the result
        // needs three values of a followed by two of c.
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 3; ++i)
                v.push_back(a.re[size_t(i + j * 3)]);
            for (int i = 0; i < 2; ++i)
                v.push_back(c.re[size_t(i + j * 2)]);
        }
        EXPECT_TRUE(equal(dense_of(r), mat(5, 4, v)));
    }
}

TEST(SparseGatewayConcat, EmptyOperandsAndShapeErrors) {
    const Sp s = sparse_of(mat(2, 2, {1, E, E, 2}));
    // The 0 x 0 sparse matrix acts as the neutral operand, on either side of a join.
    const Sp none = sparse_of(mat(0, 0, {}));
    struct Case {
        const char *what;
        int code;
        Sp a, b;
        // The expected return value: 0 for success, where the result must be S itself, otherwise
        // the error number.
        int error;
    } cases[] = {
        {"[S, []] is S", 1, s, none, 0},
        {"[[], S] is S", 1, none, s, 0},
        {"[S; []] is S", 4, s, none, 0},
        {"[S, T] rows differ", 1, s, sparse_of(mat(3, 1, {1, 2, 3})), 5},
        {"[S; T] columns differ", 4, s, sparse_of(mat(1, 3, {1, 2, 3})), 6},
    };
    for (const Case &c : cases) {
        Stack st;
        push_sparse(st, c.a);
        push_sparse(st, c.b);
        ASSERT_EQ(st.run(impspops_, c.code, 2), c.error) << c.what;
        if (c.error == 0) {
            EXPECT_TRUE(same_sparse(top_sparse(), s)) << c.what;
        }
    }
    Stack st;
    push_sparse(st, s);
    // An identity(0) operand is refused with error 14, unlike the 0 x 0 sparse matrix in the cases
    // above, which is accepted.
    st.push(identity(0));
    EXPECT_EQ(st.run(impspops_, 1, 2), 14);
}

// ---- comparisons ---------------------------------------------------------------

// The positions where the dense forms agree (equality) or differ.
Sp compared(const Mat &a, const Mat &b, bool equality) {
    // Builds the expected boolean by marking each position that meets the test with 1 and the
    // others with epsilon, so that the sparse form keeps just the marked ones. The shape comes
    // from a, so a must not be the 1 x 1 operand when the other is larger.
    Mat t = mat(a.m, a.n, {});
    // A 1 x 1 b is compared with every element of a. Epsilon equals epsilon, so a position absent
    // from both operands counts as equal and is stored in the result.
    for (size_t k = 0; k < a.re.size(); ++k)
        t.re.push_back((a.re[k] == b.re[b.re.size() == 1 ? 0 : k]) == equality ? 1.0 : E);
    Sp s = sparse_of(t, 6);
    // A sparse boolean is described by its positions alone, so the ones used to build it are
    // dropped before comparing.
    s.re.clear();
    return s;
}

TEST(SparseGatewayCompare, EqualToTheComparisonOfTheFullForms) {
    // The pairs cover equal values, an entry present only in b, one present only in a, a position
    // absent from both, and 0 against 0. Equality holds at four positions and fails at the second
    // and third.
    const Mat a = mat(2, 3, {1, E, 2, 5, E, 0});
    const Mat b = mat(2, 3, {1, 4, E, 5, E, 0});
    for (bool equality : {true, false})
        for (int form = 0; form < 3; ++form) {
            Stack st; // sparse-sparse, sparse-full, full-sparse
            if (form == 2)
                st.push(a);
            else
                push_sparse(st, sparse_of(a));
            if (form == 1)
                st.push(b);
            else
                push_sparse(st, sparse_of(b));
            // Code 8 asks for equality and 9 for inequality. Between them they must mark each of
            // the six positions exactly once.
            ASSERT_EQ(st.run(impspops_, equality ? 8 : 9, 2), 0) << form;
            EXPECT_TRUE(same_sparse(top_sparse(), compared(a, b, equality))) << equality << form;
        }
}

TEST(SparseGatewayCompare, EmptyAndMismatchedShapesGiveOneBoolean) {
    struct Case {
        Mat a, b;
        int code;
        // The value of the single boolean. Two 0 x 0 matrices are equal, and matrices of different
        // shapes are unequal rather than an error.
        int want;
    } cases[] = {
        {mat(0, 0, {}), mat(0, 0, {}), 8, 1},
        {mat(0, 0, {}), mat(0, 0, {}), 9, 0},
        {mat(2, 2, {1, 2, 3, 4}), mat(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), 8, 0},
        {mat(2, 2, {1, 2, 3, 4}), mat(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), 9, 1},
    };
    for (const Case &c : cases) {
        Stack st;
        push_sparse(st, sparse_of(c.a));
        push_sparse(st, sparse_of(c.b));
        ASSERT_EQ(st.run(impspops_, c.code, 2), 0);
        // The result is a full boolean here, not a sparse one, so its integers are read directly:
        // type 4, one row, one column, then the value.
        const int il = iadr(variable_start(1));
        EXPECT_EQ(istk(il), 4);
        EXPECT_EQ(istk(il + 1), 1);
        EXPECT_EQ(istk(il + 2), 1);
        EXPECT_EQ(istk(il + 3), c.want);
        // The four integers at il to il + 3 are the whole variable, so the next one has to start
        // at the first double address after them.
        EXPECT_EQ(variable_start(2), sadr(il + 4));
    }
}

// ---- extraction ----------------------------------------------------------------

TEST(SparseGatewayExtract, BlocksEqualTheBlocksOfTheFullForm) {
    std::mt19937 g(23);
    const Mat a = random_dense(g, 6, 5, 0.4);
    // The lists cover increasing numbers, a repeated and unordered row list, every row, and the
    // columns in reverse. Column numbers in the result must follow the order of the list, not that
    // of the stored entries.
    const struct {
        std::vector<int> rows, cols;
    } cases[] = {{{2, 4}, {1, 5}}, {{6, 1, 1}, {3}}, {{1, 2, 3, 4, 5, 6}, {2, 4}}, {{5}, {5, 4, 3, 2, 1}}};
    for (const auto &c : cases) {
        Stack st;
        // The order on the stack is fixed: row index, column index, then the matrix last. The
        // count passed to the call includes the matrix.
        st.push(index_of(c.rows));
        st.push(index_of(c.cols));
        push_sparse_reference(st, sparse_of(a));
        ASSERT_EQ(st.run(impspops_, 3, 3), 0);
        // The result must take the place of all three operands, leaving one variable.
        EXPECT_EQ(vstk_.stack_top, 1);
        EXPECT_TRUE(equal(dense_of(top_sparse()), block(a, c.rows, c.cols)));
    }
    Stack st; // S(:, 2)
    st.push(kColon);
    st.push(index_of({2}));
    push_sparse_reference(st, sparse_of(a));
    ASSERT_EQ(st.run(impspops_, 3, 3), 0);
    EXPECT_TRUE(equal(dense_of(top_sparse()), block(a, {1, 2, 3, 4, 5, 6}, {2})));
}

TEST(SparseGatewayExtract, OneIndexOnVectorsAndTheWholeMatrix) {
    const Mat a = mat(2, 3, {1, E, E, 2, 3, E});
    {
        Stack st; // A(:) is one column, in the order of the full form
        st.push(kColon);
        push_sparse_reference(st, sparse_of(a));
        ASSERT_EQ(st.run(impspops_, 3, 2), 0);
        // Only the shape changes for the expected column: the data already runs column by column,
        // so 2 x 3 becomes 6 x 1 without moving a value.
        Mat col = a;
        col.m = 6;
        col.n = 1;
        EXPECT_TRUE(same_sparse(top_sparse(), sparse_of(col)));
    }
    {
        Stack st; // a row keeps its orientation
        st.push(index_of({3, 1}));
        // Indices 3 and 1 pick 7 and then the absent entry, so the result is a row in list order.
        push_sparse_reference(st, sparse_of(row({E, 4, 7})));
        ASSERT_EQ(st.run(impspops_, 3, 2), 0);
        EXPECT_TRUE(equal(dense_of(top_sparse()), row({7, E})));
    }
    {
        Stack st; // a 1 x 1 matrix takes the index's shape
        // Each of the four indices is 1, so the single value 5 is repeated over the 2 x 2 shape of
        // the index.
        st.push(plain(mat(2, 2, {1, 1, 1, 1})));
        push_sparse_reference(st, sparse_of(scalar(5)));
        ASSERT_EQ(st.run(impspops_, 3, 2), 0);
        EXPECT_TRUE(equal(dense_of(top_sparse()), mat(2, 2, {5, 5, 5, 5})));
    }
    {
        Stack st; // a matrix with an ordinary index is the host's
        st.push(index_of({2}));
        push_sparse_reference(st, sparse_of(a));
        // The call returns 0 without computing anything: it sets the function number to -3 and
        // leaves both operands in place. A zero return alone therefore does not mean that a result
        // is on the stack.
        EXPECT_EQ(st.run(impspops_, 3, 2), 0);
        EXPECT_EQ(com_.function_number, -3);
        EXPECT_EQ(vstk_.stack_top, 2);
    }
}

TEST(SparseGatewayExtract, Errors) {
    const Sp s = sparse_of(mat(2, 2, {1, E, E, 2}));
    struct Case {
        const char *what;
        std::vector<Mat> indices;
        int code;
    } cases[] = {
        {"row beyond", {index_of({3}), index_of({1})}, 21},
        {"column beyond", {index_of({1}), index_of({3})}, 21},
        {"index 0", {index_of({0}), index_of({1})}, 21},
        {"fractional index", {plain(row({1.5})), index_of({1})}, 21},
        {"three indices", {index_of({1}), index_of({1}), index_of({1})}, 36},
        {"no index", {}, 227},
    };
    for (const Case &c : cases) {
        Stack st;
        for (const Mat &i : c.indices)
            st.push(i);
        push_sparse_reference(st, s);
        // The matrix is counted along with its indices, so the case without an index passes 1 and
        // the case with three passes 4.
        EXPECT_EQ(st.run(impspops_, 3, int(c.indices.size()) + 1), c.code) << c.what;
    }
    Stack st; // an empty index list: the empty max-plus matrix
    st.push(plain(empty()));
    st.push(index_of({1}));
    push_sparse_reference(st, s);
    ASSERT_EQ(st.run(impspops_, 3, 3), 0);
    // The result is read as a full matrix, because extracting nothing gives the full empty matrix
    // and not a sparse one.
    EXPECT_TRUE(equal(st.top(), empty()));
}

// ---- complex data ----------------------------------------------------------------

TEST(SparseGatewayComplex, BothPartsMoveInEveryRearrangement) {
    std::mt19937 g(26);
    const Mat a = random_dense(g, 4, 5, 0.5, true);
    const Sp s = sparse_of(a);
    {
        Stack st;
        push_sparse(st, s);
        ASSERT_EQ(st.run(impspops_, 5, 1), 0);
        EXPECT_TRUE(equal(dense_of(top_sparse()), transposed(a)));
    }
    {
        Stack st;
        st.push(index_of({4, 1}));
        st.push(index_of({5, 2, 3}));
        push_sparse_reference(st, s);
        ASSERT_EQ(st.run(impspops_, 3, 3), 0);
        EXPECT_TRUE(equal(dense_of(top_sparse()), block(a, {4, 1}, {5, 2, 3})));
    }
    {
        Stack st; // [S; S]
        push_sparse(st, s);
        push_sparse(st, s);
        ASSERT_EQ(st.run(impspops_, 4, 2), 0);
        // Listing the rows 1 to 4 twice makes the dense block equal to S stacked on itself.
        EXPECT_TRUE(equal(dense_of(top_sparse()), block(a, {1, 2, 3, 4, 1, 2, 3, 4}, {1, 2, 3, 4, 5})));
    }
    {
        Stack st; // a complex block into a real matrix, and a real one into S
        const Mat r = random_dense(g, 4, 5, 0.5);
        // Each of the two values has epsilon in one part and a number in the other, so an entry
        // must survive even if only one part holds something.
        const Mat b = cmat(1, 2, {1, E}, {E, 2});
        st.push(index_of({3}));
        st.push(index_of({2, 4}));
        st.push(b);
        push_sparse_reference(st, sparse_of(r));
        ASSERT_EQ(st.run(impspops_, 2, 4), 0);
        Mat want = r;
        // Inserting a complex block makes the whole result complex. The entries that were real get
        // epsilon, not 0, as their second part.
        want.im.assign(want.re.size(), E);
        // Row 3 is offset 2 within a column. With four rows, column 2 starts at 4 and column 4 at
        // 12.
        want.re[2 + 4] = 1, want.im[2 + 4] = E;
        want.re[2 + 12] = E, want.im[2 + 12] = 2;
        EXPECT_TRUE(equal(dense_of(top_sparse()), want));
    }
}

// ---- insertion -------------------------------------------------------------------

// Runs S(i, j) = B (or S(i) = B without j) with S by reference.
int insert(Stack &st, const Sp &s, const Mat &i, const Mat *j, const Mat &b) {
    // The operands must go on in this order, with the target matrix last. The operand count, 4 or
    // 3, is what tells the two-index form from the one-index form, and the error number is
    // returned to the caller.
    st.push(i);
    if (j)
        st.push(*j);
    st.push(b);
    push_sparse_reference(st, s);
    return st.run(impspops_, 2, j ? 4 : 3);
}

TEST(SparseGatewayInsert, BlockAssignmentEqualsTheFullForm) {
    std::mt19937 g(24);
    const Mat a = random_dense(g, 4, 5, 0.5);
    const Mat i = index_of({2, 4}), j = index_of({1, 3, 5});
    const Mat b = mat(2, 3, {7, E, 0, 8, E, 9});
    Stack st;
    ASSERT_EQ(insert(st, sparse_of(a), i, &j, b), 0);
    Mat want = a;
    const int rows[] = {2, 4}, cols[] = {1, 3, 5};
    for (int q = 0; q < 3; ++q)
        for (int p = 0; p < 2; ++p)
            want.re[size_t(rows[p] - 1 + (cols[q] - 1) * 4)] = b.re[size_t(p + q * 2)];
    // Epsilon entries of B remove what was stored: the result is exactly
    // the sparse form of the full result.
    EXPECT_TRUE(same_sparse(top_sparse(), sparse_of(want)));
}

TEST(SparseGatewayInsert, ReassigningABlockLeavesTheMatrixAndEpsilonRemoves) {
    std::mt19937 g(25);
    const Mat a = random_dense(g, 5, 4, 0.6);
    const Sp s = sparse_of(a);
    {
        Stack st;
        const Mat j = index_of({2, 4});
        // The block written is the one already there, so a changed result would mean that entries
        // were doubled, lost or put out of order.
        ASSERT_EQ(insert(st, s, index_of({1, 3}), &j, block(a, {1, 3}, {2, 4})), 0);
        EXPECT_TRUE(same_sparse(top_sparse(), s));
    }
    {
        Mat full = mat(2, 2, {1, 2, 3, 4});
        Stack st;
        const Mat one = index_of({1});
        ASSERT_EQ(insert(st, sparse_of(full), one, &one, scalar(E)), 0);
        const Sp r = top_sparse();
        // One of the four stored entries was overwritten with epsilon. It must disappear from the
        // structure, not stay as a stored epsilon.
        EXPECT_EQ(r.nel(), 3);
        EXPECT_TRUE(equal(dense_of(r), mat(2, 2, {E, 2, 3, 4})));
    }
}

TEST(SparseGatewayInsert, GrowthBroadcastAndColons) {
    const Sp s = sparse_of(mat(2, 2, {1, E, E, 2}));
    {
        Stack st; // a new row and column beyond the matrix
        const Mat j = index_of({4});
        // Assigning at (3, 4) enlarges the 2 x 2 matrix to 3 x 4. The cells between the old matrix
        // and the new value are epsilon.
        ASSERT_EQ(insert(st, s, index_of({3}), &j, scalar(6)), 0);
        EXPECT_TRUE(equal(dense_of(top_sparse()),
                          mat(3, 4, {1, E, E, E, 2, E, E, E, E, E, E, 6})));
    }
    {
        Stack st; // one value for a whole block
        const Mat j = index_of({2});
        // The value 0 fills both rows of column 2, replacing a stored 2 and adding an entry where
        // there was none.
        ASSERT_EQ(insert(st, s, kColon, &j, scalar(0)), 0);
        EXPECT_TRUE(equal(dense_of(top_sparse()), mat(2, 2, {1, E, 0, 0})));
    }
    {
        Stack st; // S(:, :) = B replaces everything
        ASSERT_EQ(insert(st, s, kColon, &kColon, mat(2, 2, {E, 5, 6, E})), 0);
        EXPECT_TRUE(same_sparse(top_sparse(), sparse_of(mat(2, 2, {E, 5, 6, E}))));
    }
}

TEST(SparseGatewayInsert, DeletionOfRowsAndColumns) {
    const Mat a = mat(3, 3, {1, E, 3, E, 5, E, 7, 8, E});
    {
        Stack st; // S(2, :) = []
        // A full empty matrix as B means deletion, with a colon in the other index position. The
        // remaining rows 1 and 3 move together and are renumbered.
        ASSERT_EQ(insert(st, sparse_of(a), index_of({2}), &kColon, empty()), 0);
        EXPECT_TRUE(same_sparse(top_sparse(), sparse_of(block(a, {1, 3}, {1, 2, 3}))));
    }
    {
        Stack st; // S(:, [3 1]) = []
        // The columns to delete are given in decreasing order, which must not matter: only column
        // 2 remains.
        const Mat j = index_of({3, 1});
        ASSERT_EQ(insert(st, sparse_of(a), kColon, &j, empty()), 0);
        EXPECT_TRUE(same_sparse(top_sparse(), sparse_of(block(a, {1, 2, 3}, {2}))));
    }
    {
        Stack st; // a column loses two rows; then all of them
        const Sp col = sparse_of(mat(3, 1, {4, E, 6}));
        ASSERT_EQ(insert(st, col, index_of({1, 2}), nullptr, empty()), 0);
        EXPECT_TRUE(same_sparse(top_sparse(), sparse_of(mat(1, 1, {6}))));
        Stack st2;
        ASSERT_EQ(insert(st2, col, index_of({1, 2, 3}), nullptr, empty()), 0);
        // Once no row is left, the result is the full empty matrix, so it is not read as a sparse
        // one.
        EXPECT_TRUE(equal(st2.top(), empty()));
    }
}

TEST(SparseGatewayInsert, OneIndexOnVectors) {
    {
        Stack st; // a column grows
        // Values follow the order of the index list: 9 goes to position 4 and 8 to position 2.
        // Position 3 is new and was not assigned, so it stays epsilon.
        ASSERT_EQ(insert(st, sparse_of(mat(2, 1, {1, E})), index_of({4, 2}), nullptr,
                         mat(2, 1, {9, 8})),
                  0);
        EXPECT_TRUE(equal(dense_of(top_sparse()), mat(4, 1, {1, 8, E, 9})));
    }
    {
        Stack st; // a row, a broadcast value
        ASSERT_EQ(insert(st, sparse_of(row({1, E, 3})), index_of({1, 2}), nullptr, scalar(0)), 0);
        EXPECT_TRUE(equal(dense_of(top_sparse()), row({0, 0, 3})));
    }
}

TEST(SparseGatewayInsert, Errors) {
    const Sp s = sparse_of(mat(2, 2, {1, E, E, 2}));
    const Mat one = index_of({1}), two = index_of({1, 2});
    struct Case {
        const char *what;
        Mat i;
        // Points to an index declared before the table, or is null for the form with one index.
        const Mat *j;
        Mat b;
        int code;
    } cases[] = {
        {"three rows of B for two indices", two, &one, mat(3, 1, {1, 2, 3}), 15},
        {"deletion without a colon", one, &one, empty(), 15},
        {"colon with B of another height", kColon, &one, mat(3, 1, {1, 2, 3}), 15},
        {"negative index", index_of({-1}), &one, scalar(1), 21},
        {"index 0", index_of({0}), &one, scalar(1), 21},
        {"fractional index", plain(row({1.5})), &one, scalar(1), 21},
        {"NaN index", plain(row({NAN})), &one, scalar(1), 21},
        {"index beyond 2^31", plain(row({3e9})), &one, scalar(1), 21},
        {"complex index", cmat(1, 1, {1}, {1}, 1), &one, scalar(1), 21},
        {"one index into a matrix", one, nullptr, scalar(1), 43},
    };
    for (const Case &c : cases) {
        Stack st;
        EXPECT_EQ(insert(st, s, c.i, c.j, c.b), c.code) << c.what;
    }
    Stack st; // a growth that does not fit: error 17, the target untouched
    st.push(index_of({2000}));
    st.push(index_of({2000}));
    st.push(scalar(1));
    // The limit is set once the three operands are in place, since the start of variable 4 depends
    // on them. The small allowance takes the 2 x 2 target, but a result of 2000 rows needs 2000
    // row counts before any entry.
    st.set_limit(variable_start(4) + 2 + 50);
    const int k = push_sparse_reference(st, s);
    EXPECT_EQ(st.run(impspops_, 2, 4), 17);
    EXPECT_TRUE(same_sparse(read_sparse(variable_start(k)), s));
}

} // namespace

namespace {

TEST(SparseGatewayInsert, SparseBlocksStoreTheirEntriesAndRemoveTheRest) {
    std::mt19937 g(27);
    // The high density makes it likely that the cells which B sets to epsilon were filled, so that
    // there is something to remove.
    const Mat a = random_dense(g, 4, 4, 0.8);
    const Mat b = mat(2, 2, {5, E, E, 6});
    Mat want = a;
    const int rows[] = {1, 3}, cols[] = {2, 4};
    for (int q = 0; q < 2; ++q)
        for (int p = 0; p < 2; ++p)
            want.re[size_t(rows[p] - 1 + (cols[q] - 1) * 4)] = b.re[size_t(p + q * 2)];
    {
        Stack st; // S([1 3], [2 4]) = sparse B
        st.push(index_of({1, 3}));
        st.push(index_of({2, 4}));
        push_sparse(st, sparse_of(b));
        push_sparse_reference(st, sparse_of(a));
        ASSERT_EQ(st.run(impspops_, 2, 4), 0);
        EXPECT_TRUE(same_sparse(top_sparse(), sparse_of(want)));
    }
    {
        Stack st; // v([2 3]) = sparse column
        st.push(index_of({2, 3}));
        push_sparse(st, sparse_of(mat(2, 1, {E, 4})));
        push_sparse_reference(st, sparse_of(mat(3, 1, {1, 2, 3})));
        ASSERT_EQ(st.run(impspops_, 2, 3), 0);
        // The absent first entry of B removes the 2 at position 2, and its second entry replaces 3
        // by 4.
        EXPECT_TRUE(same_sparse(top_sparse(), sparse_of(mat(3, 1, {1, E, 4}))));
    }
}

TEST(SparseGatewayCompare, ComplexValuesCompareBothParts) {
    const Mat a = cmat(1, 3, {1, 2, E}, {0, 5, E});
    // The second entries agree in the first part and differ in the second, 5 against 4, so a
    // comparison of first parts alone would wrongly call them equal.
    const Mat b = cmat(1, 3, {1, 2, E}, {0, 4, E});
    Stack st;
    push_sparse(st, sparse_of(a));
    push_sparse(st, sparse_of(b));
    ASSERT_EQ(st.run(impspops_, 8, 2), 0);
    // Positions 1 and 3 are equal, the third because it is epsilon in both parts of both operands.
    Sp want = sparse_of(mat(1, 3, {1, E, 1}), 6);
    want.re.clear();
    EXPECT_TRUE(same_sparse(top_sparse(), want));
}

} // namespace
