// impspelm_ through its C export: building sparse max-plus matrices from
// full data and from triplets, taking them apart, and making them full.
#include "tests/unit/sparse_gateway_fixture.h"

#include "host/vembra_numerics.h"

#include <climits>
#include <cstdlib>
#include <functional>

#include <unistd.h>

namespace {

using namespace mptest;
using namespace sptest;

// Exercises the conversions by laying operands on a fresh Stack, running one function number and
// comparing what is left there with matrices built by the fixture. Functions 1, 2 and 3 build a
// sparse matrix, split one into triplets and make it full; 4 and 5 write to and read from an open
// unit. A call replaces its operands by its results, so a test that chains calls must read a
// result before the next call overwrites it. The last parts compare displayed text and take
// matrices through a temporary file.
constexpr double E = -kInf;

int spelm(Stack &st, int function, int rhs, int lhs = 1) { return st.run(impspelm_, function, rhs, lhs); }

// Takes its argument by value, so the caller's matrix keeps its type; type 1 marks positions and
// sizes, which the gateway also returns with that type.
Mat plain(Mat x) {
    x.type = 1;
    return x;
}

TEST(SparseConvert, FullToSparseAndBackKeepsEveryMatrix) {
    std::mt19937 g(3);
    // mat lists elements column by column, so the first case has the rows (1, 0, epsilon) and
    // (epsilon, epsilon, 7): row counts 2 and 1, columns 1, 2, 3.
    std::vector<Mat> cases = {
        mat(2, 3, {1, E, 0, E, E, 7}), // a stored 0, epsilon left out
        mat(3, 2, {E, E, E, E, E, E}), // nothing stored, all rows empty
        mat(1, 1, {4}),
        random_dense(g, 9, 7, 0.3),
        random_dense(g, 5, 6, 0.4, true), // complex
        cmat(1, 3, {E, 2, E}, {1, E, E}),   // one part finite is stored
    };
    for (const Mat &a : cases) {
        Stack st;
        st.push(a);
        ASSERT_EQ(spelm(st, 1, 1), 0);
        const Sp s = top_sparse();
        EXPECT_TRUE(same_sparse(s, sparse_of(a)));
        ASSERT_EQ(spelm(st, 3, 1), 0);
        EXPECT_TRUE(equal(st.top(), a));
    }
}

TEST(SparseConvert, WhatIsAlreadySparseOrEmptyIsKept) {
    const Sp s = sparse_of(mat(2, 2, {1, E, E, 2}));
    {
        Stack st;
        push_sparse(st, s);
        ASSERT_EQ(spelm(st, 1, 1), 0);
        EXPECT_TRUE(same_sparse(top_sparse(), s));
    }
    {
        Stack st; // through a reference: copied into the slot, the named one unchanged
        // k numbers the named variable, not the stack slot, so variable_start(k) still finds the
        // original after the slot has been replaced.
        const int k = push_sparse_reference(st, s);
        ASSERT_EQ(spelm(st, 1, 1), 0);
        EXPECT_TRUE(same_sparse(top_sparse(), s));
        EXPECT_TRUE(same_sparse(read_sparse(variable_start(k)), s));
    }
    {
        Stack st;
        st.push(empty());
        ASSERT_EQ(spelm(st, 1, 1), 0);
        EXPECT_TRUE(equal(st.top(), empty()));
    }
    {
        Stack st; // a string is no matrix
        st.push(mat(1, 1, {0}, 10));
        EXPECT_EQ(spelm(st, 1, 1), 9999);
        EXPECT_EQ(st.message(), "we should not be here in intmpsparse");
    }
}

// A wrong number of operands gives 39, too many results 41. Only one variable is laid out although
// up to four are announced, so the counts alone must cause the refusal.
TEST(SparseConvert, ArgumentCountsAreChecked) {
    Stack st;
    st.push(mat(1, 1, {1}));
    EXPECT_EQ(spelm(st, 1, 1, 2), 41);
    EXPECT_EQ(spelm(st, 1, 4), 39);
    EXPECT_EQ(spelm(st, 2, 2), 39);
    EXPECT_EQ(spelm(st, 2, 1, 4), 41);
    EXPECT_EQ(spelm(st, 3, 2), 39);
    EXPECT_EQ(spelm(st, 3, 1, 2), 41);
}

TEST(SparseConvert, TripletsOfAMatrix) {
    // The 2 x 3 matrix with entries (1, 3) and (2, 1).
    const Sp s = sparse_of(mat(2, 3, {E, 5, E, E, 4, E}));
    Stack st;
    push_sparse(st, s);
    ASSERT_EQ(spelm(st, 2, 1, 3), 0);
    ASSERT_EQ(vstk_.stack_top, 3);
    // Entries come row by row, so the 4 at (1, 3) precedes the 5 at (2, 1); ij holds the rows 1, 2
    // in its first column and the columns 3, 1 in its second.
    EXPECT_TRUE(equal(read_full(variable_start(1)), plain(mat(2, 2, {1, 2, 3, 1}))));
    EXPECT_TRUE(equal(read_full(variable_start(2)), mat(2, 1, {4, 5})));
    EXPECT_TRUE(equal(st.top(), plain(row({2, 3}))));
}

// With no positions to infer it from, the 2 x 4 shape survives only in the third result; the empty
// ij is still of type 1.
TEST(SparseConvert, TripletsOfAMatrixWithoutEntries) {
    Stack st;
    push_sparse(st, sparse_of(mat(2, 4, std::vector<double>(8, E))));
    ASSERT_EQ(spelm(st, 2, 1, 3), 0);
    EXPECT_TRUE(equal(read_full(variable_start(1)), plain(empty())));
    EXPECT_TRUE(equal(read_full(variable_start(2)), empty()));
    EXPECT_TRUE(equal(st.top(), plain(row({2, 4}))));
}

TEST(SparseConvert, TripletsAreRefusedForAFullMatrixBeforeAnythingIsWritten) {
    Stack st;
    st.push(mat(1, 2, {1, 2}));
    EXPECT_EQ(spelm(st, 2, 1, 1), 9999);
    EXPECT_EQ(st.message(), "we should not be here in intmpspget");
    EXPECT_TRUE(equal(st.top(), mat(1, 2, {1, 2})));
}

TEST(SparseConvert, BuildFromTripletsRoundTrips) {
    std::mt19937 g(8);
    const Mat a = random_dense(g, 6, 5, 0.4);
    const Sp s = sparse_of(a);
    Stack st;
    push_sparse(st, s);
    ASSERT_EQ(spelm(st, 2, 1, 3), 0);
    // ij, v, [m n] are on the stack as spget left them.
    ASSERT_EQ(spelm(st, 1, 3), 0);
    EXPECT_EQ(vstk_.stack_top, 1);
    EXPECT_TRUE(same_sparse(top_sparse(), s));
}

TEST(SparseConvert, BuildFromTripletsInEitherOrientationAndWithDuplicates) {
    // ij as two rows (one position per column) and as two columns; the
    // repeated position (1, 2) keeps the larger value.
    const Sp want = sparse_of(mat(2, 2, {E, 3, 7, E}));
    for (bool rows : {true, false}) {
        Stack st;
        // Both layouts name the positions (1, 2), (2, 1), (1, 2) in that order, so the values 7,
        // 3, 6 give max(7, 6) = 7 at (1, 2) and 3 at (2, 1).
        st.push(rows ? plain(mat(2, 3, {1, 2, 2, 1, 1, 2})) : plain(mat(3, 2, {1, 2, 1, 2, 1, 2})));
        st.push(mat(3, 1, {7, 3, 6}));
        st.push(plain(row({2, 2})));
        ASSERT_EQ(spelm(st, 1, 3), 0) << rows;
        EXPECT_TRUE(same_sparse(top_sparse(), want)) << rows;
    }
}

TEST(SparseConvert, BuildFromTripletsRefusesBadInput) {
    struct Case {
        const char *what;
        Mat ij, v, size;
        // error_word is the number of the operand at fault, 1 for ij, 2 for v, 3 for the size; -1
        // means the case leaves it unchecked. rhs 2 is the form without a size.
        int rhs, code, error_word;
    } cases[] = {
        {"size not real", plain(mat(1, 2, {1, 1})), scalar(1), cmat(1, 2, {2, 2}, {0, 0}), 3, 52, 3},
        {"size of three", plain(mat(1, 2, {1, 1})), scalar(1), plain(row({2, 2, 2})), 3, 60, 3},
        {"negative size", plain(mat(1, 2, {1, 1})), scalar(1), plain(row({-1, 2})), 3, 60, -1},
        {"NaN size", plain(mat(1, 2, {1, 1})), scalar(1), plain(row({NAN, 2})), 3, 60, -1},
        {"size beyond 32 bits", plain(mat(1, 2, {1, 1})), scalar(1), plain(row({1e10, 2})), 3, 60, -1},
        {"ij of three columns", plain(mat(1, 3, {1, 1, 1})), scalar(1), plain(row({2, 2})), 3, 60, 1},
        {"ij complex", cmat(1, 2, {1, 1}, {1, 0}, 1), scalar(1), plain(row({2, 2})), 3, 52, 1},
        {"v a string", plain(mat(1, 2, {1, 1})), mat(1, 1, {0}, 10), plain(row({2, 2})), 3, 52, 2},
        {"more values than positions", plain(mat(1, 2, {1, 1})), row({1, 2}), plain(row({2, 2})), 3,
         60, 2},
        {"positions but no values", plain(mat(1, 2, {1, 1})), empty(), empty(), 2, 60, 2},
        {"position 0", plain(mat(1, 2, {0, 1})), scalar(1), plain(row({2, 2})), 3, 42, -1},
        {"negative position", plain(mat(1, 2, {1, -1})), scalar(1), plain(row({2, 2})), 3, 42, -1},
        {"fractional position", plain(mat(1, 2, {1.5, 1})), scalar(1), plain(row({2, 2})), 3, 42, -1},
        {"NaN position", plain(mat(1, 2, {NAN, 1})), scalar(1), empty(), 2, 42, -1},
        {"position beyond the size", plain(mat(1, 2, {3, 1})), scalar(1), plain(row({2, 2})), 3, 42,
         -1},
        {"position beyond 2^31", plain(mat(1, 2, {4294967297.0, 1})), scalar(1), empty(), 2, 42, -1},
    };
    for (const Case &c : cases) {
        Stack st;
        st.push(c.ij);
        st.push(c.v);
        if (c.rhs == 3)
            st.push(c.size);
        const int top = vstk_.stack_top;
        // The end of the last operand; together with stack_top it shows whether a refused call
        // moved anything.
        const int end = variable_start(top + 1);
        EXPECT_EQ(spelm(st, 1, c.rhs), c.code) << c.what;
        if (c.error_word >= 0) {
            EXPECT_EQ(iop_.error_word, c.error_word) << c.what;
        }
        // Nothing was consumed or moved.
        EXPECT_EQ(vstk_.stack_top, top) << c.what;
        EXPECT_EQ(variable_start(top + 1), end) << c.what;
    }
}

// A size with a zero dimension takes precedence over the positions: (1, 1) lies outside 0 x 5, yet
// the call succeeds instead of giving 42, and the result is a full empty variable, not a sparse
// one with zero rows.
TEST(SparseConvert, EmptySizeGivesTheEmptyFullMatrix) {
    Stack st;
    st.push(plain(mat(1, 2, {1, 1})));
    st.push(scalar(1));
    st.push(plain(row({0, 5})));
    ASSERT_EQ(spelm(st, 1, 3), 0);
    EXPECT_EQ(vstk_.stack_top, 1);
    EXPECT_TRUE(equal(st.top(), empty()));
}

TEST(SparseConvert, FullOfASparseMatrixWithoutEntries) {
    for (bool complex : {false, true}) {
        Sp s = sparse_of(mat(2, 3, std::vector<double>(6, E)));
        Stack st;
        if (complex) {
            const int k = ++vstk_.stack_top; // complex flag set, nothing stored
            variable_start(k + 1) = write_sparse(variable_start(k), s);
            // write_sparse takes the flag from the imaginary values, and without entries there are
            // none, so it is set by hand. The end of the variable stays right, since zero entries
            // need no value words in either form.
            istk(iadr(variable_start(k)) + 3) = 1;
        } else {
            push_sparse(st, s);
        }
        ASSERT_EQ(spelm(st, 3, 1), 0);
        const Mat want = complex ? cmat(2, 3, std::vector<double>(6, E), std::vector<double>(6, E))
                                 : mat(2, 3, std::vector<double>(6, E));
        EXPECT_TRUE(equal(st.top(), want)) << complex;
    }
}

TEST(SparseConvert, FullThroughAReferenceLeavesTheNamedMatrix) {
    const Sp s = sparse_of(mat(3, 3, {1, E, E, E, 2, E, E, E, 3}));
    Stack st;
    const int k = push_sparse_reference(st, s);
    ASSERT_EQ(spelm(st, 3, 1), 0);
    EXPECT_TRUE(equal(st.top(), mat(3, 3, {1, E, E, E, 2, E, E, E, 3})));
    EXPECT_TRUE(same_sparse(read_sparse(variable_start(k)), s));
}

TEST(SparseConvert, ResultsThatDoNotFitAreErrorSeventeen) {
    std::mt19937 g(4);
    const Mat a = random_dense(g, 20, 20, 0.5);
    {
        Stack st(1 << 14);
        st.push(a);
        // Leaves 100 free doubles after the operand. The marker written at the limit shows whether
        // the conversion wrote beyond them before it gave up.
        const int limit = variable_start(2) + 100;
        st.set_limit(limit);
        stk(limit) = 1.5;
        EXPECT_EQ(spelm(st, 1, 1), 17);
        EXPECT_EQ(stk(limit), 1.5);
    }
    {
        Stack st(1 << 14);
        push_sparse(st, sparse_of(a));
        const int limit = variable_start(2) + 100;
        st.set_limit(limit);
        stk(limit) = 2.5;
        EXPECT_EQ(spelm(st, 3, 1), 17);
        EXPECT_EQ(stk(limit), 2.5);
    }
    {
        Stack st; // a full form beyond any arena
        // Built by hand, since sparse_of would need a dense matrix of 2^30 elements. The sparse
        // variable itself is tiny: one row count and no entries.
        Sp wide;
        wide.m = 1;
        wide.n = 1 << 30;
        wide.counts = {0};
        push_sparse(st, wide);
        EXPECT_EQ(spelm(st, 3, 1), 17);
        EXPECT_EQ(iop_.error_word, INT_MAX);
    }
    {
        Stack st; // positions whose work would not fit 32 bits
        // 2e9 is below 2^31 - 1 = 2147483647, so the position itself is valid and error 17 is
        // expected, not the 42 given for 4294967297.
        st.push(plain(mat(1, 2, {2e9, 1})));
        st.push(scalar(1));
        EXPECT_EQ(spelm(st, 1, 2), 17);
    }
}

} // namespace

namespace {

// Runs the display on whatever `lay` puts on a fresh stack and returns the printed text. The
// display settings are the same for each call, so that texts can be compared character by
// character.
std::string shown(const std::function<void(Stack &)> &lay) {
    Stack st;
    iop_.display_maxc = 10;
    iop_.display_mode = 1;
    iop_.line_length = 80;
    iop_.display_lines = 0;
    lay(st);
    testing::internal::CaptureStdout();
    const int rc = st.run(impelm_, 39, 1);
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    return text;
}

// A sparse matrix is displayed exactly as its full form, epsilon as "-.".
TEST(SparseDisplay, ShowsTheFullForm) {
    std::mt19937 g(9);
    const Mat cases[] = {mat(2, 3, {1, E, E, 5, 3, E}), mat(3, 2, std::vector<double>(6, E)),
                         random_dense(g, 4, 30, 0.3), cmat(2, 2, {1, E, E, 3}, {2, E, E, 1})};
    for (const Mat &a : cases) {
        const std::string full = shown([&](Stack &st) { st.push(a); });
        EXPECT_EQ(shown([&](Stack &st) { push_sparse(st, sparse_of(a)); }), full);
        EXPECT_EQ(shown([&](Stack &st) { push_sparse_reference(st, sparse_of(a)); }), full);
    }
}

} // namespace

namespace {

// Saves `s` (function 4) to a fresh file and loads it back (function 5);
// returns the loaded top variable.
int save_and_load(const Sp &s, Sp &loaded, std::string &message) {
    // An array rather than a pointer to a literal, because mkstemp writes the chosen name over the
    // X's.
    char path[] = "/tmp/sparse_gateway_XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    // Only the unique name is needed: the file is opened again by path through the host's units.
    close(fd);
    int rc = 0;
    {
        Stack st;
        const int unit = vembra_unit_open(path, "wb");
        push_sparse(st, s);
        st.push(scalar(unit, 1));
        rc = spelm(st, 4, 2);
        vembra_unit_close(unit);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(vstk_.stack_top, 1);
    }
    {
        Stack st;
        const int unit = vembra_unit_open(path, "rb");
        st.push(scalar(unit, 1));
        // Replaces the code of the save, which was checked above, so the caller gets the result of
        // the load alone.
        rc = spelm(st, 5, 1);
        vembra_unit_close(unit);
        message = st.message();
        if (rc == 0)
            loaded = top_sparse();
    }
    unlink(path);
    return rc;
}

TEST(SparseFiles, SaveAndLoadKeepEveryBit) {
    std::mt19937 g(13);
    Mat a = random_dense(g, 5, 7, 0.4);
    // sparse_of leaves out only -inf, so the NaN and the +inf are both stored and go through the
    // file.
    a.re[3] = NAN;
    a.re[5] = kInf;
    const Sp cases[] = {sparse_of(a), sparse_of(random_dense(g, 3, 3, 0.5, true)),
                        sparse_of(mat(4, 2, std::vector<double>(8, E)))};
    for (const Sp &s : cases) {
        Sp loaded;
        std::string message;
        ASSERT_EQ(save_and_load(s, loaded, message), 0) << message;
        EXPECT_TRUE(same_sparse(loaded, s));
    }
    // A plain sparse record loads as a max-plus one; a boolean one has no
    // values to load and is refused.
    Sp plain_sparse = sparse_of(mat(1, 2, {0, 3}), 5), loaded;
    std::string message;
    ASSERT_EQ(save_and_load(plain_sparse, loaded, message), 0) << message;
    EXPECT_EQ(loaded.type, 261);
    Sp boolean = sparse_of(mat(1, 2, {0, E}), 6);
    // Type 6 is laid and read without values, so the 0 that sparse_of recorded is dropped.
    boolean.re.clear();
    // The save still has to succeed, as the helper checks; 9999 comes from the load.
    EXPECT_EQ(save_and_load(boolean, loaded, message), 9999);
    EXPECT_EQ(message, "load: the saved variable is not a sparse matrix of numbers");
}

} // namespace
