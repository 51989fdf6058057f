// Plain insertions written into the matrix itself must give what the
// general insertion gives, and must leave every case that grows, deletes,
// changes the kind or fails to the general rules with the matrix intact.
#include "vembra/lang/indexing.h"

#include <gtest/gtest.h>

using namespace vembra;
using namespace vembra::lang;

namespace {

Value real(int m, int n, std::vector<double> re) {
    Value v = Value::matrix(m, n);
    v.re.assign(re.begin(), re.end());
    return v;
}

// Builds a 1-by-n index as the insertion functions take it, with the largest position worked out
// along the way: at({9, 1, 5}) has cols 3 and largest 9. The move comes last because the loop and
// the size still need pos.
Index at(std::vector<std::int64_t> pos) {
    Index ix;
    ix.rows = 1;
    ix.cols = int(pos.size());
    for (std::int64_t p : pos)
        ix.largest = std::max(ix.largest, p);
    ix.pos = std::move(pos);
    return ix;
}

// Nine different values, so an element written to the wrong place shows up. Each case works on a
// copy.
const Value kA = real(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});

TEST(PlainInPlace, WritesWhatTheGeneralInsertionGives) {
    struct Case {
        const char *name;
        std::vector<Index> idx;
        Value b;
    };
    // The repeated row in {1, 1} makes two values compete for each target, so both routes must let
    // the same one win.
    const Case cases[] = {
        {"one element", {at({2}), at({3})}, Value::scalar(-1)},
        {"a column", {all_index(), at({2})}, real(3, 1, {10, 20, 30})},
        {"a row of a scalar", {at({3}), all_index()}, Value::scalar(0)},
        {"a block, positions repeated", {at({1, 1}), at({3, 2})}, real(2, 2, {1, 2, 3, 4})},
        {"linear positions", {at({9, 1, 5})}, real(1, 3, {7, 8, 9})},
        {"linear whole range, one value", {all_index()}, Value::scalar(4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Value in_place = kA;
        // The address is kept to show afterwards that the elements were written into the existing
        // buffer and not into a new one.
        const double *buffer = in_place.re.data();
        ASSERT_TRUE(insert_in_place(in_place, c.idx, c.b));
        const Value general = insert(kA, c.idx, c.b);
        EXPECT_EQ(in_place.rows, general.rows);
        EXPECT_EQ(in_place.cols, general.cols);
        EXPECT_EQ(in_place.re, general.re);
        EXPECT_EQ(in_place.re.data(), buffer);
    }
}

TEST(PlainInPlace, LeavesGrowthDeletionKindsAndErrorsAlone) {
    Value complex_b = Value::complex_scalar(1, 2);
    Value strings = Value::string("s");
    struct Case {
        const char *name;
        std::vector<Index> idx;
        Value b;
    };
    // A false result is no error but leaves the decision to the general insertion. Position 4
    // exceeds 3 rows and position 10 exceeds 9 elements. The 2x2 value has as many elements as the
    // four linear positions, yet its shape alone rules it out.
    const Case cases[] = {
        {"grows the rows", {at({4}), at({1})}, Value::scalar(1)},
        {"grows linearly", {at({10})}, Value::scalar(1)},
        {"deletes", {at({1}), all_index()}, Value::empty()},
        {"complex value", {at({1}), at({1})}, complex_b},
        {"string value", {at({1}), at({1})}, strings},
        {"shape mismatch", {all_index(), at({1})}, real(2, 1, {1, 2})},
        {"matrix into linear positions", {at({1, 2, 3, 4})}, real(2, 2, {1, 2, 3, 4})},
        {"both whole ranges", {all_index(), all_index()}, Value::scalar(1)},
        {"no positions", {at({}), at({1})}, Value::scalar(1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Value a = kA;
        EXPECT_FALSE(insert_in_place(a, c.idx, c.b));
        EXPECT_EQ(a.re, kA.re);
        EXPECT_EQ(a.rows, 3);
    }
    // Again the count fits, two values for two positions, but the orientation differs from the
    // row's.
    Value row = real(1, 3, {1, 2, 3});
    EXPECT_FALSE(insert_in_place(row, {at({1, 2})}, real(2, 1, {5, 6})))
        << "a column into a row: the general rules decide";
    EXPECT_EQ(row.re, (std::vector<double>{1, 2, 3}));
}

} // namespace
