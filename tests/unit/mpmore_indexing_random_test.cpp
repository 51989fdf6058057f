// Two-index extraction and insertion on random matrices against a plain
// reference: A(i, j) picks a(i_p, j_q); A(i, j) = B grows A with
// epsilon to max(rows, largest i) x max(columns, largest j) and writes
// B's elements (or its only one) in order, later indices winning.
#include "mpmore_harness.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace mpt;

// Storage is column by column, so entry (p, q) sits at p + q * m. The generator is shared across
// trials: adding or dropping a draw here changes the data of each later trial.
Value random_value(std::mt19937 &gen, int m, int n, bool complex) {
    std::uniform_int_distribution<int> d(-5, 9);
    std::vector<double> re(size_t(m) * n), im;
    // Two draws per entry: the first makes it epsilon with chance 1 in 15, the second supplies the
    // number, which may itself be -5.
    for (double &x : re)
        x = d(gen) == -5 ? kEps : d(gen);
    if (!complex)
        return mat(m, n, re);
    // Imaginary parts are epsilon about a third of the time, since 5 of the 15 values are
    // negative.
    im.resize(re.size());
    for (double &x : im)
        x = d(gen) < 0 ? kEps : d(gen);
    return cmat(m, n, re, im);
}

// Indices are 1-based and drawn independently, so duplicates occur; largest must be at least 1 or
// the distribution has no valid range.
Value index_row(std::mt19937 &gen, int count, int largest) {
    std::uniform_int_distribution<int> d(1, largest);
    std::vector<double> v(static_cast<size_t>(count));
    for (double &x : v)
        x = d(gen);
    return row(v, 1);
}

// A real value counts as having epsilon imaginary parts, so v.im is read only when the value is
// complex.
double part(const Value &v, bool second, size_t k) {
    if (!second)
        return v.re[k];
    return v.complex ? v.im[k] : kEps;
}

TEST(RandomIndexing, TwoIndexExtractionPicksTheNamedElements) {
    std::mt19937 gen(17);
    for (int trial = 0; trial < 200; ++trial) {
        // The 16 shapes repeat every 16 trials and the 9 index lengths every 9, so 144 trials
        // already pair each shape with each length.
        const int m = 1 + trial % 4, n = 1 + (trial / 4) % 4;
        const Value a = random_value(gen, m, n, trial % 3 == 0);
        const int ri = 1 + trial % 3, ci = 1 + (trial / 3) % 3;
        // Indices stay within A, hence the demand for error 0 below.
        const Value i = index_row(gen, ri, m), j = index_row(gen, ci, n);
        Outcome r = matop(3, {i, j, a});
        ASSERT_EQ(r.error, 0);
        const Value got = r.value();
        ASSERT_EQ(got.rows, ri);
        ASSERT_EQ(got.cols, ci);
        ASSERT_EQ(got.complex, a.complex);
        for (int q = 0; q < ci; ++q)
            for (int p = 0; p < ri; ++p) {
                // With m = 3, i = 2 and j = 3 the offset is (2 - 1) + (3 - 1) * 3 = 7.
                const size_t at = size_t(i.re[size_t(p)] - 1) + size_t(j.re[size_t(q)] - 1) * m;
                const size_t k = size_t(p) + size_t(q) * ri;
                // Extraction copies and computes nothing, so the comparison is by bits and not
                // within a tolerance.
                EXPECT_TRUE(same_bits(got.re[k], a.re[at]));
                if (a.complex) {
                    EXPECT_TRUE(same_bits(got.im[k], a.im[at]));
                }
            }
    }
}

TEST(RandomIndexing, TwoIndexInsertionMatchesTheReference) {
    std::mt19937 gen(23);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        const int m = 1 + trial % 3, n = 1 + (trial / 3) % 3;
        const Value a = random_value(gen, m, n, trial % 4 == 0);
        const int ri = 1 + trial % 2, ci = 1 + (trial / 2) % 3;
        // Indices may reach past A, up to two rows and columns more.
        const Value i = index_row(gen, ri, m + 2), j = index_row(gen, ci, n + 2);
        const bool single = trial % 5 == 0;
        const Value b = single ? random_value(gen, 1, 1, trial % 7 == 0)
                               : random_value(gen, ri, ci, trial % 7 == 0);
        Outcome r = insert(a, {i, j, b});
        ASSERT_EQ(r.error, 0);
        // Reference.
        int rm = m, rn = n;
        // Starting from A's own size means small indices cannot shrink the result.
        for (double x : i.re)
            rm = std::max(rm, int(x));
        for (double x : j.re)
            rn = std::max(rn, int(x));
        const bool rc = a.complex || b.complex;
        std::vector<double> re(size_t(rm) * rn, kEps), im(rc ? re.size() : 0, kEps);
        // Growing the rows changes the column stride: with m = 2 and rm = 4, element (1, 2) moves
        // from offset 2 to offset 4.
        for (int q = 0; q < n; ++q)
            for (int p = 0; p < m; ++p) {
                re[size_t(p) + size_t(q) * rm] = a.re[size_t(p) + size_t(q) * m];
                if (rc)
                    im[size_t(p) + size_t(q) * rm] = part(a, true, size_t(p) + size_t(q) * m);
            }
        // Rows run inside columns, the storage order of B. For i = [2 2] and B = [5; 6], element 2
        // receives 5 and then 6, so 6 stays.
        for (int q = 0; q < ci; ++q)
            for (int p = 0; p < ri; ++p) {
                const size_t at = size_t(i.re[size_t(p)] - 1) + size_t(j.re[size_t(q)] - 1) * rm;
                const size_t k = single ? 0 : size_t(p) + size_t(q) * ri;
                re[at] = b.re[k];
                if (rc)
                    im[at] = part(b, true, k);
            }
        const Value expected = rc ? cmat(rm, rn, re, im) : mat(rm, rn, re);
        // The gateway can write into A itself only if neither the shape nor the complexness
        // changes; a real B put into a complex A still qualifies.
        const bool kept = rm == m && rn == n && rc == a.complex;
        EXPECT_EQ(r.in_place, kept);
        const Value got = kept ? r.target : r.value();
        EXPECT_TRUE(same_value(got, expected)) << show(got) << " expected " << show(expected);
    }
}

} // namespace
