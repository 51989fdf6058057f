// Concatenation, extraction, insertion and deletion of the operator
// gateway, with the round trips that tie them together.
#include "mpmore_cases.h"
#include "mpmore_harness.h"

#include <gtest/gtest.h>

namespace {

using namespace mpt;

TEST(Concatenation, TableOfCases) {
    // b has the plain type, unlike the other operands by default, so the cases with an empty
    // operand can tell whose type the result takes.
    const Value b = mat(2, 1, {5, 6}, 1);
    // Joining columns appends one storage block to the other, but joining rows interleaves them:
    // [1 2] over [3 4] is stored as {1, 3, 2, 4}. When only one side is complex, the real side
    // gets epsilon imaginary parts. Unequal row counts are error 5, unequal column counts error 6,
    // and a colon as an operand is error 14.
    run_matop_cases({
        {"[1 2, 3]", 1, {row({1, 2}), scalar(3)}, 0, row({1, 2, 3})},
        {"[A, B] of columns", 23, {mat(2, 2, {1, 2, 3, 4}), col({5, 6})}, 0,
         mat(2, 3, {1, 2, 3, 4, 5, 6})},
        {"[[], B] keeps B's type", 1, {empty(), b}, 0, b},
        {"[A, []]", 24, {row({1, 2}), empty(1)}, 0, row({1, 2})},
        {"rows differ", 1, {row({1, 2}), col({1, 2})}, 5, Value()},
        {"identity-shaped", 1, {colon(), row({1})}, 14, Value()},
        {"complex with real", 1, {cmat(1, 1, {1}, {2}), scalar(3)}, 0,
         cmat(1, 2, {1, 3}, {2, kEps})},
        {"real with complex", 1, {scalar(3), cmat(1, 1, {1}, {2})}, 0,
         cmat(1, 2, {3, 1}, {kEps, 2})},
        {"[1 2; 3 4]", 4, {row({1, 2}), row({3, 4})}, 0, mat(2, 2, {1, 3, 2, 4})},
        {"[[1 2]; [3]]", 4, {row({1, 2}), scalar(3)}, 6, Value()},
        {"[A; B] of columns", 25, {col({1, 2}), col({3})}, 0, col({1, 2, 3})},
        {"[[]; B] keeps B's type", 26, {empty(), b}, 0, b},
        {"[A; B] complex", 4, {row({1, 2}), cmat(1, 2, {3, 4}, {5, 6})}, 0,
         cmat(2, 2, {1, 3, 2, 4}, {kEps, 5, kEps, 6})},
    });
}

TEST(Extraction, TableOfCases) {
    const Value a = mat(2, 2, {1, 2, 3, 4});
    // Indices come first and the source last. One index into a row gives a row and into a matrix a
    // column, except that a 1 x 1 source takes the shape of the index. For the 2 x 2 source stored
    // as {1, 2, 3, 4}, A(2, :) picks offsets 1 and 3, which is [2 4]. Positions beyond the source
    // are error 21, unlike in insertion, where they can grow the target; an empty source gives an
    // empty result.
    run_matop_cases({
        {"A([1 3]) of a row", 3, {row({1, 3}, 1), row({5, 6, 7})}, 0, row({5, 7})},
        {"A(4) beyond", 3, {scalar(4, 1), row({5, 6, 7})}, 21, Value()},
        {"A(:) of a 2 x 2", 3, {colon(), a}, 0, col({1, 2, 3, 4})},
        {"A([2 3]) of a matrix is a column", 3, {row({2, 3}, 1), a}, 0, col({2, 3})},
        {"scalar source keeps the index shape", 3, {mat(2, 2, {1, 1, 1, 1}, 1), scalar(9)}, 0,
         mat(2, 2, {9, 9, 9, 9})},
        {"empty source", 3, {scalar(1, 1), empty()}, 0, empty()},
        {"no index", 3, {empty(1), a}, 0, empty()},
        {"identity-shaped source", 3, {scalar(1, 1), colon()}, 14, Value()},
        {"non-integer index", 3, {scalar(1.5, 1), a}, 21, Value()},
        {"zero index", 3, {scalar(0, 1), a}, 21, Value()},
        {"A(2, :)", 3, {scalar(2, 1), colon(), a}, 0, row({2, 4})},
        {"A(:, [2 1])", 3, {colon(), row({2, 1}, 1), a}, 0, mat(2, 2, {3, 4, 1, 2})},
        {"A(3, 1) beyond", 3, {scalar(3, 1), scalar(1, 1), a}, 21, Value()},
        {"A(1, 3) beyond", 3, {scalar(1, 1), scalar(3, 1), a}, 21, Value()},
        {"complex element", 3, {scalar(2, 1), cmat(1, 2, {1, 2}, {3, 4})}, 0,
         cmat(1, 1, {2}, {4})},
        {"four operands", 3, {scalar(1, 1), scalar(1, 1), scalar(1, 1), a}, 36, Value()},
    });
}

TEST(Extraction, BooleanIndexNamingFewerPositionsThanItHas) {
    // A 1 x 1 source keeps the index's shape only when the shape holds
    // exactly the positions named.
    const Value mask = booleans(2, 1, {1, 0});
    Outcome r = matop(3, {mask, scalar(8)});
    ASSERT_EQ(r.error, 0);
    EXPECT_TRUE(same_value(r.value(), scalar(8))) << show(r.value());
}

// in_place states where the result is expected: in the target itself or in a new value. Neither it
// nor expected is read for a case with an error.
struct InsertCase {
    const char *what;
    Value a;
    std::vector<Value> operands; // indices, then the value
    int error;
    Value expected;
    bool in_place;
};

void run_inserts(const std::vector<InsertCase> &cases) {
    for (const InsertCase &c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = insert(c.a, c.operands);
        EXPECT_EQ(r.error, c.error);
        // After an error there is no result to fetch, so only the code is compared.
        if (c.error != 0)
            continue;
        EXPECT_EQ(r.in_place, c.in_place);
        // value() would look for a returned result, which an in-place insertion does not deliver;
        // its outcome is read from the target.
        const Value got = c.in_place ? r.target : r.value();
        EXPECT_TRUE(same_value(got, c.expected)) << show(got);
        // If a new value is returned, the old target must be left as it was, because the caller
        // may still hold it.
        if (!c.in_place) {
            EXPECT_TRUE(same_value(r.target, c.a)) << "target changed: " << show(r.target);
        }
    }
}

TEST(Insertion, TableOfCases) {
    // Two shapes serve most cases: a row, which one index may extend, and a 2 x 3 matrix, where
    // one index past the end is error 21.
    const Value a = row({1, 2, 3});
    const Value m = mat(2, 3, {1, 2, 3, 4, 5, 6});
    // An insertion is in place when shape and complexness stay the same, but A(:) = B returns a
    // new value even so. One index extends a row to a longer row and a 1 x 1 target to a column.
    // An empty value deletes, and with two indices one of them must cover its whole dimension:
    // A(2, [1 2 3]) = [] removes row 2 of the 2 x 3 matrix and leaves [1 3 5], whereas A(1, 2) =
    // [] is error 15. A(2, 2) = 0 writes offset 1 + 1 * 2 = 3.
    run_inserts({
        {"A(5) = 7 grows with epsilon", a, {scalar(5, 1), scalar(7)}, 0,
         row({1, 2, 3, kEps, 7}), false},
        {"A(2) = 9 in place", a, {scalar(2, 1), scalar(9)}, 0, row({1, 9, 3}), true},
        {"A(2, 3) = 1 on a scalar", scalar(4), {scalar(2, 1), scalar(3, 1), scalar(1)}, 0,
         mat(2, 3, {4, kEps, kEps, kEps, kEps, 1}), false},
        {"A([1 3]) = [8 9]", a, {row({1, 3}, 1), row({8, 9})}, 0, row({8, 2, 9}), true},
        {"A([1 3]) = one value", a, {row({1, 3}, 1), scalar(0)}, 0, row({0, 2, 0}), true},
        {"sizes disagree", a, {row({1, 3}, 1), row({1, 2, 3})}, 15, Value(), false},
        {"A(:) = B", a, {colon(), row({4, 5, 6})}, 0, row({4, 5, 6}), false},
        {"A(:) = scalar", a, {colon(), scalar(kEps)}, 0, row({kEps, kEps, kEps}), false},
        {"A(:) = wrong size", a, {colon(), row({4, 5})}, 15, Value(), false},
        {"matrix index beyond", m, {scalar(7, 1), scalar(0)}, 21, Value(), false},
        {"matrix by a matrix value", m, {row({1, 2, 3, 4}, 1), mat(2, 2, {1, 2, 3, 4})}, 15,
         Value(), false},
        {"real into complex", cmat(1, 2, {1, 2}, {3, 4}), {scalar(1, 1), scalar(9)}, 0,
         cmat(1, 2, {9, 2}, {kEps, 4}), true},
        {"complex grows a real scalar into a column", row({1}), {scalar(3, 1), cmat(1, 1, {5}, {6})},
         0, cmat(3, 1, {1, kEps, 5}, {kEps, kEps, 6}), false},
        {"complex grows a real row", row({1, 2}), {scalar(3, 1), cmat(1, 1, {5}, {6})}, 0,
         cmat(1, 3, {1, 2, 5}, {kEps, kEps, 6}), false},
        {"A(2) = [] deletes", a, {scalar(2, 1), empty()}, 0, row({1, 3}), false},
        {"A(:) = [] empties", a, {colon(), empty()}, 0, empty(), false},
        {"A([]) = [] keeps", a, {empty(1), empty()}, 0, a, false},
        {"A(:, 2) = []", m, {colon(), scalar(2, 1), empty()}, 0, mat(2, 2, {1, 2, 5, 6}), false},
        {"A(1, :) = []", m, {scalar(1, 1), colon(), empty()}, 0, row({2, 4, 6}), false},
        {"A(1, 2) = [] is not a whole row or column", m, {scalar(1, 1), scalar(2, 1), empty()},
         15, Value(), false},
        {"A(2, [1 2 3]) = [] removes a row", m, {scalar(2, 1), row({1, 2, 3}, 1), empty()}, 0,
         row({1, 3, 5}), false},
        {"A(2, 2) = 0 in place", m, {scalar(2, 1), scalar(2, 1), scalar(0)}, 0,
         mat(2, 3, {1, 2, 3, 0, 5, 6}), true},
        {"A(:, 4) = [7; 8] grows", m, {colon(), scalar(4, 1), col({7, 8})}, 0,
         mat(2, 4, {1, 2, 3, 4, 5, 6, 7, 8}), false},
        {"A([1 2], 1) = wrong shape", m, {row({1, 2}, 1), scalar(1, 1), row({7, 8})}, 15,
         Value(), false},
        {"identity value", a, {scalar(1, 1), colon()}, 14, Value(), false},
    });
}

// A single index runs through the matrix by columns, so 1 to 6 reach all of the 3 x 2 entries,
// including epsilon at 2 and the top element at 6.
TEST(RoundTrips, InsertingWhatWasExtractedChangesNothing) {
    const Value a = mat(3, 2, {1, kEps, 3, 4, 5, kTop});
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        Outcome got = matop(3, {scalar(i, 1), a});
        ASSERT_EQ(got.error, 0);
        Outcome put = insert(a, {scalar(i, 1), got.value()});
        ASSERT_EQ(put.error, 0);
        // Putting one existing element back changes neither shape nor type, so a returned copy
        // would be wrong here even if its values matched.
        EXPECT_TRUE(put.in_place);
        EXPECT_TRUE(same_value(put.target, a));
    }
}

// The first operand is complex and the second real, so the joined matrix is complex as a whole,
// with epsilon imaginary parts in b's three columns.
TEST(RoundTrips, LeadingColumnsOfAConcatenationAreTheFirstOperand) {
    const Value a = cmat(2, 2, {1, 2, 3, 4}, {kEps, 0, kEps, 1});
    const Value b = mat(2, 3, {5, 6, 7, 8, 9, 10});
    Outcome ab = matop(1, {a, b});
    ASSERT_EQ(ab.error, 0);
    // Columns 1 and 2 are the first four stored entries. The result must come back complex, with
    // the epsilon imaginary parts of a kept as they were.
    Outcome back = matop(3, {colon(), row({1, 2}, 1), ab.value()});
    ASSERT_EQ(back.error, 0);
    EXPECT_TRUE(same_value(back.value(), a)) << show(back.value());
}

} // namespace
