// The host's sparse structure routines through their C exports, against
// dense reference matrices: transpose, concatenations, A(:), extraction,
// insertion, findl_ and the comparisons.  An unstored position is minus
// infinity (the max-plus zero) in every exported routine.
#include "vembra/core/arena.h"

#include "host/libvembra.h"
#include "host/vembra_numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <limits>
#include <random>
#include <vector>

namespace {

// Infinity equals itself, so plain == and != are enough to recognise an unstored position.
const double E = -std::numeric_limits<double>::infinity();

// Dense column-major m x n matrix.
struct Dense {
    // Indices are 0-based here, while the kernels count from 1. A new matrix is all minus
    // infinity, that is, without any entry.
    int m = 0, n = 0;
    std::vector<double> v;
    Dense(int m_, int n_) : m(m_), n(n_), v(size_t(m_) * n_, E) {}
    double &at(int i, int j) { return v[size_t(j) * m + i]; }
    double at(int i, int j) const { return v[size_t(j) * m + i]; }
};

// Kernel form: every finite element is stored.
struct Sparse {
    // ind holds m row counts followed by nel 1-based columns, and v holds the values in the same
    // order. NaN is stored too, because it differs from E.
    int m = 0, n = 0, nel = 0;
    std::vector<int> ind;
    std::vector<double> v;
};

// The outer loop runs over rows, which gives the row-by-row order and the increasing columns the
// kernels work with. [1 2 .; . 3 4] becomes ind = {2, 2, 1, 2, 2, 3} and v = {1, 2, 3, 4}.
Sparse from_dense(const Dense &d) {
    Sparse s;
    s.m = d.m;
    s.n = d.n;
    s.ind.assign(size_t(d.m), 0);
    // The columns are gathered apart and appended at the end, since they have to follow the row
    // counts in ind.
    std::vector<int> cols;
    for (int i = 0; i < d.m; ++i)
        for (int j = 0; j < d.n; ++j)
            if (d.at(i, j) != E) {
                ++s.ind[size_t(i)];
                cols.push_back(j + 1);
                s.v.push_back(d.at(i, j));
            }
    s.nel = int(cols.size());
    s.ind.insert(s.ind.end(), cols.begin(), cols.end());
    return s;
}

// Dense form; also checks the structure (counts, increasing columns).
Dense to_dense(int m, int n, const int *ind, const double *v, int nel) {
    Dense d(m, n);
    // k runs on across the rows, because the columns and values of all rows lie one after another.
    int k = 0;
    for (int i = 0; i < m; ++i)
        for (int e = 0; e < ind[i]; ++e, ++k) {
            const int c = ind[m + k];
            EXPECT_GE(c, 1);
            EXPECT_LE(c, n);
            // The first entry of a row has no predecessor in that row. For the others a repeated
            // column fails as well, not only a descending one.
            if (e > 0) {
                EXPECT_GT(c, ind[m + k - 1]) << "row " << i + 1 << " not increasing";
            }
            // EXPECT_ does not stop the function, so a column outside the matrix must be kept from
            // writing outside d.
            if (c >= 1 && c <= n)
                d.at(i, c - 1) = v[k];
        }
    // The row counts have to add up to the number of entries the routine reported.
    EXPECT_EQ(k, nel);
    return d;
}

Dense random_dense(std::mt19937 &g, int m, int n, double density) {
    Dense d(m, n);
    // The values are whole numbers from -5 to 14, so results can be compared exactly. Zero is
    // among them and is stored like any other value.
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (double &x : d.v)
        if (u(g) < density)
            x = std::floor(u(g) * 20.0) - 5.0;
    return d;
}

void expect_same(const Dense &a, const Dense &b) {
    // The shapes are asserted first because the loop indexes both arrays by a's length. The
    // comparison uses ==, so a NaN would fail even against a NaN.
    ASSERT_EQ(a.m, b.m);
    ASSERT_EQ(a.n, b.n);
    for (size_t k = 0; k < a.v.size(); ++k)
        EXPECT_EQ(a.v[k], b.v[k]) << "element " << k;
}

// Random small matrices go through the routine in kernel form, come back through to_dense, and are
// compared with the dense definition. That way the order and the counts of the result are checked
// along with the values.
TEST(SparseStruct, TransposeAndConcatenationsMatchTheDenseForms) {
    std::mt19937 g(7);
    for (int trial = 0; trial < 40; ++trial) {
        const int m = 1 + int(g() % 6), n = 1 + int(g() % 6), mb = 1 + int(g() % 4);
        Dense da = random_dense(g, m, n, 0.4);
        Sparse a = from_dense(da);
        // Transpose.
        std::vector<int> ptr(size_t(m) + 1), work(size_t(n) + 1), indt(size_t(n + a.nel) + 1);
        // The spare element keeps the array from being empty when A stores nothing.
        std::vector<double> at(size_t(a.nel) + 1);
        dspt_(&a.m, &a.n, a.v.data(), &a.nel, a.ind.data(), ptr.data(), at.data(), work.data(),
              indt.data());
        // The transpose has n rows, so indt starts with n counts and its columns run up to m.
        Dense dt = to_dense(n, m, indt.data(), at.data(), a.nel);
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < n; ++j)
                EXPECT_EQ(dt.at(j, i), da.at(i, j));
        // [A, B] and [A; B].
        for (int dir = 0; dir < 2; ++dir) {
            // For dir 0 B stands to the right and shares A's row count; for dir 1 it stands below
            // and shares the column count.
            Dense db = dir == 0 ? random_dense(g, m, mb, 0.5) : random_dense(g, mb, n, 0.5);
            Sparse b = from_dense(db);
            const int rm = dir == 0 ? m : m + mb, rn = dir == 0 ? n + mb : n;
            std::vector<int> indc(size_t(rm + a.nel + b.nel));
            std::vector<double> c(size_t(a.nel + b.nel) + 1);
            int nelc = -1;
            dspcsp_(&dir, &a.m, &a.n, a.v.data(), &a.nel, a.ind.data(), &b.m, &b.n, b.v.data(),
                    &b.nel, b.ind.data(), c.data(), &nelc, indc.data());
            // The blocks do not overlap, so no entry may be lost, merged or added.
            ASSERT_EQ(nelc, a.nel + b.nel);
            Dense dc = to_dense(rm, rn, indc.data(), c.data(), nelc);
            for (int i = 0; i < rm; ++i)
                for (int j = 0; j < rn; ++j) {
                    // Outside A, the position belongs to B after subtracting A's extent: n columns
                    // for dir 0, m rows for dir 1.
                    const bool in_a = i < m && j < n;
                    const double want = in_a ? da.at(i, j)
                                             : dir == 0 ? db.at(i, j - n) : db.at(i - m, j);
                    EXPECT_EQ(dc.at(i, j), want);
                }
        }
    }
}

TEST(SparseStruct, ComplexFormsGiveRealOperandsMinusInfinitySecondParts) {
    // A = [1 .; . 2] with second parts [5 .; . 6]; B real [3; .].
    int m = 2, n = 2, nel = 2, mb = 2, nb = 1, nelb = 1, one = 1, zero = 0, dir = 0;
    std::vector<int> ind{1, 1, 1, 2}, indb{1, 0, 1};
    std::vector<double> ar{1, 2}, ai{5, 6}, br{3}, bi{99};
    std::vector<int> ptr(3), work(3), indt(4);
    std::vector<double> tr(2), ti(2);
    wspt_(&m, &n, ar.data(), ai.data(), &nel, ind.data(), ptr.data(), tr.data(), ti.data(),
          work.data(), indt.data());
    // Transposing a diagonal matrix leaves the order of its entries alone, so the second parts
    // come back as they were.
    EXPECT_EQ(ti, (std::vector<double>{5, 6}));
    std::vector<int> indc(5);
    std::vector<double> cr(3), ci(3);
    int nelc = 0;
    // The last two arguments are the complex flags of A and B: A has second parts, B has none.
    wspcsp_(&dir, &m, &n, ar.data(), ai.data(), &nel, ind.data(), &mb, &nb, br.data(), bi.data(),
            &nelb, indb.data(), cr.data(), ci.data(), &nelc, indc.data(), &one, &zero);
    EXPECT_EQ(nelc, 3);
    // Row 1 has two entries: A's column 1, and B's column 1 moved by A's two columns to 3. Row 2
    // has only A's column 2.
    EXPECT_EQ(indc, (std::vector<int>{2, 1, 1, 3, 2}));
    EXPECT_EQ(cr, (std::vector<double>{1, 3, 2}));
    EXPECT_EQ(ci, (std::vector<double>{5, E, 6})); // B's 99 is never read
}

TEST(SparseStruct, AsColumnPutsTheValuesInColumnOrder) {
    // [1 2 .; . 3 4] -> (:) = [1 . 2 3 . 4]'
    std::vector<double> d{1, E, 2, 3, E, 4};
    Dense da(2, 3);
    da.v = d;
    Sparse a = from_dense(da);
    // A(:) has m * n rows and one column; the caller passes that product in.
    int mn = 6;
    std::vector<int> indr(size_t(mn + a.nel)), work(size_t(3 * a.nel));
    // The values are put in order within a.v itself, so afterwards a.v belongs to the column and
    // no longer to the old structure.
    dspmat_(&a.m, &a.n, a.v.data(), &a.nel, a.ind.data(), &mn, indr.data(), work.data());
    Dense col = to_dense(6, 1, indr.data(), a.v.data(), a.nel);
    // The dense storage is column-major already, so d read from front to back is the expected
    // column.
    EXPECT_EQ(col.v, d);
    // A wrong m * n writes nothing.
    int bad = 7;
    // -5 is neither a count nor a column, so any write by the refused call would show.
    std::vector<int> untouched(size_t(bad + a.nel), -5);
    std::vector<double> values = a.v;
    dspmat_(&a.m, &a.n, values.data(), &a.nel, a.ind.data(), &bad, untouched.data(), work.data());
    EXPECT_EQ(untouched, std::vector<int>(size_t(bad + a.nel), -5));
    EXPECT_EQ(values, a.v);
}

// R = A(rows, cols) through dspe2_, checked against dense indexing.
void check_extract(const Dense &da, const std::vector<int> &rows, bool all_rows,
                   const std::vector<int> &cols, bool all_cols) {
    Sparse a = from_dense(da);
    const int mr = all_rows ? a.m : int(rows.size()), nr = all_cols ? a.n : int(cols.size());
    // A length of -1 asks for the whole dimension, and the list is then not needed. A length of 0
    // is a real, empty list.
    int ni = all_rows ? -1 : mr, nj = all_cols ? -1 : nr;
    // cap is the room on entry and the number of entries on return, which is why to_dense gets it
    // as nel below.
    int cap = mr * nr + 1, rm = 0, rn = 0, ierr = -1;
    std::vector<int> indr(size_t(mr + cap)), work(size_t(a.m + a.n + 2));
    std::vector<double> r(static_cast<size_t>(cap));
    std::vector<int> ir = rows, jc = cols;
    // The extra 0 gives empty lists an element to point to. The lengths in ni and nj do not count
    // it.
    ir.push_back(0);
    jc.push_back(0);
    dspe2_(&a.m, &a.n, a.v.data(), &a.nel, a.ind.data(), ir.data(), &ni, jc.data(), &nj, &rm, &rn,
           r.data(), &cap, indr.data(), work.data(), &ierr);
    ASSERT_EQ(ierr, 0);
    ASSERT_EQ(rm, mr);
    ASSERT_EQ(rn, nr);
    // to_dense insists on increasing columns, so an unordered column list must still give sorted
    // rows in R.
    Dense got = to_dense(mr, nr, indr.data(), r.data(), cap);
    // R(p, q) is A(rows[p], cols[q]). With rows {5, 1, 1} and columns {6, 2, 4}, R(1, 2) has to be
    // A(5, 2).
    for (int p = 0; p < mr; ++p)
        for (int q = 0; q < nr; ++q)
            EXPECT_EQ(got.at(p, q), da.at(all_rows ? p : rows[size_t(p)] - 1,
                                          all_cols ? q : cols[size_t(q)] - 1))
                << "R(" << p + 1 << ", " << q + 1 << ")";
}

TEST(SparseStruct, ExtractionWithEveryKindOfList) {
    std::mt19937 g(11);
    // The high density gives rows with several entries, so that picking and reordering columns has
    // something to work on.
    Dense da = random_dense(g, 5, 6, 0.8);
    struct Case {
        std::vector<int> rows;
        bool all_rows;
        std::vector<int> cols;
        bool all_cols;
    } cases[] = {
        {{}, true, {}, true},                  // A(:, :)
        {{2, 4}, false, {}, true},             // whole rows
        {{}, true, {1, 3, 6}, false},          // increasing columns
        {{}, true, {4}, false},                // one column: searched in long rows
        {{5, 1, 1}, false, {6, 2, 4}, false},  // unordered, rows repeated
        {{3}, false, {2, 2, 5, 2}, false},     // repeated columns
        {{1, 2, 3, 4, 5}, false, {}, false},   // no columns
    };
    for (const Case &c : cases)
        check_extract(da, c.rows, c.all_rows, c.cols, c.all_cols);
}

TEST(SparseStruct, ExtractionReportsAFullCapacityAndAnIndexOutsideA) {
    Dense da(2, 2);
    da.v = {1, 2, 3, 4};
    Sparse a = from_dense(da);
    std::vector<int> list{1, 2, 3}, indr(8), work(6);
    std::vector<double> r(4);
    int all = -1, two = 2, three = 3, rm, rn, ierr;
    int cap = 3; // four entries needed
    dspe2_(&a.m, &a.n, a.v.data(), &a.nel, a.ind.data(), list.data(), &all, list.data(), &all, &rm,
           &rn, r.data(), &cap, indr.data(), work.data(), &ierr);
    EXPECT_EQ(ierr, 1);
    // cap is set again because the routine uses it for its result as well.
    cap = 4;
    dspe2_(&a.m, &a.n, a.v.data(), &a.nel, a.ind.data(), list.data(), &all, list.data(), &all, &rm,
           &rn, r.data(), &cap, indr.data(), work.data(), &ierr);
    EXPECT_EQ(ierr, 0); // exactly the capacity
    EXPECT_EQ(cap, 4);
    // The lengths turn the one list into rows 1, 2, 3 and columns 1, 2. Only the third row index
    // lies outside A.
    dspe2_(&a.m, &a.n, a.v.data(), &a.nel, a.ind.data(), list.data(), &three, list.data(), &two,
           &rm, &rn, r.data(), &cap, indr.data(), work.data(), &ierr);
    EXPECT_EQ(ierr, 2); // row 3 of a 2 x 2 matrix
}

// R = A; R(rows, cols) = B through dspis_ (B full) and dspisp_ (B sparse),
// against the dense assignment; minus infinity removes an entry.
void check_insert(const Dense &da, const std::vector<int> &rows, bool all_rows,
                  const std::vector<int> &cols, bool all_cols, const Dense &db) {
    Sparse a = from_dense(da);
    // The result is as large as A or the largest index, whichever is greater: inserting at (6, 8)
    // into a 4 x 5 matrix gives 6 x 8.
    int mr = a.m, nr = a.n;
    for (int r : rows)
        mr = r > mr ? r : mr;
    for (int c : cols)
        nr = c > nr ? c : nr;
    // Everything starts as minus infinity, so positions gained by growth and not assigned are
    // expected to be unstored.
    Dense want(mr, nr);
    for (int i = 0; i < da.m; ++i)
        for (int j = 0; j < da.n; ++j)
            want.at(i, j) = da.at(i, j);
    const int bm = all_rows ? mr : int(rows.size()), bn = all_cols ? nr : int(cols.size());
    for (int q = 0; q < bn; ++q) // in order, so a repeated index ends with its last value
        for (int p = 0; p < bm; ++p)
            want.at(all_rows ? p : rows[size_t(p)] - 1, all_cols ? q : cols[size_t(q)] - 1) =
                db.v.size() == 1 ? db.v[0] : db.at(p, q);
    std::vector<int> ir = rows, jc = cols;
    ir.push_back(0);
    jc.push_back(0);
    int ni = all_rows ? -1 : int(rows.size()), nj = all_cols ? -1 : int(cols.size());
    for (int sparse_b = 0; sparse_b < 2; ++sparse_b) {
        // A single value for a larger block is only tried with a full B.
        if (sparse_b && db.v.size() == 1 && bm * bn != 1)
            continue; // a sparse B has the block's shape
        int cap = mr * nr + 1, ierr = -1, mb = db.m, nb = db.n;
        // Only dspisp_ takes the work array.
        std::vector<int> indr(size_t(mr + cap)), work(size_t(mr + nr + 2));
        std::vector<double> r(static_cast<size_t>(cap));
        // The conversion leaves out B's minus infinities, so in the sparse form it is a missing
        // entry of B that has to remove the entry of A.
        Sparse b = from_dense(db);
        std::vector<double> bv = db.v;
        if (sparse_b)
            dspisp_(&a.m, &a.n, a.v.data(), &a.nel, a.ind.data(), ir.data(), &ni, jc.data(), &nj,
                    &mb, &nb, b.v.data(), &b.nel, b.ind.data(), &mr, &nr, r.data(), &cap,
                    indr.data(), work.data(), &ierr);
        else
            dspis_(&a.m, &a.n, a.v.data(), &a.nel, a.ind.data(), ir.data(), &ni, jc.data(), &nj,
                   &mb, &nb, bv.data(), &mr, &nr, r.data(), &cap, indr.data(), &ierr);
        ASSERT_EQ(ierr, 0) << (sparse_b ? "dspisp_" : "dspis_");
        // One expected matrix serves both forms, so the full and the sparse B must lead to the
        // same result.
        expect_same(to_dense(mr, nr, indr.data(), r.data(), cap), want);
    }
}

TEST(SparseStruct, InsertionMatchesTheDenseAssignment) {
    std::mt19937 g(5);
    Dense da = random_dense(g, 4, 5, 0.5);
    // Each call draws from g. The elements of a braced list are evaluated from left to right, so
    // the blocks below are the same on every run.
    auto block = [&](int m, int n) { return random_dense(g, m, n, 0.6); };
    Dense one(1, 1);
    one.v = {E}; // removes
    Dense seven(1, 1);
    seven.v = {7};
    struct Case {
        std::vector<int> rows;
        bool all_rows;
        std::vector<int> cols;
        bool all_cols;
        Dense b;
    } cases[] = {
        {{2, 3}, false, {1, 4}, false, block(2, 2)},
        {{}, true, {5}, false, block(4, 1)},             // a whole column
        {{1}, false, {}, true, block(1, 5)},             // a whole row
        {{6}, false, {8}, false, seven},                 // grows to 6 x 8
        {{4, 1}, false, {5, 2, 3}, false, block(2, 3)},  // unordered lists
        {{2, 2}, false, {3, 3}, false, block(2, 2)},     // repeated: the last wins
        {{1, 2, 3, 4}, false, {1, 2, 3, 4, 5}, false, block(4, 5)},
        {{3}, false, {2}, false, one},                   // minus infinity removes
        {{1, 2}, false, {2, 4}, false, seven},           // one value over a block
    };
    for (const Case &c : cases)
        check_insert(da, c.rows, c.all_rows, c.cols, c.all_cols, c.b);
}

TEST(SparseStruct, InsertionRefusesWhatDoesNotFit) {
    Dense da(2, 2);
    da.v = {1, 2, 3, 4};
    Sparse a = from_dense(da);
    std::vector<int> list{1, 3}, indr(16);
    std::vector<double> r(8), b{5, 6, 7};
    // mr and nr give the size the result is meant to have; the caller decides it and the routine
    // checks it.
    int two = 2, one = 1, three = 3, mr = 2, nr = 2, cap = 8, ierr;
    // Row 3 beyond a 2 x 2 result.
    dspis_(&a.m, &a.n, a.v.data(), &a.nel, a.ind.data(), list.data(), &two, list.data(), &one,
           &two, &one, b.data(), &mr, &nr, r.data(), &cap, indr.data(), &ierr);
    EXPECT_EQ(ierr, 2);
    // Three values for a block of two.
    dspis_(&a.m, &a.n, a.v.data(), &a.nel, a.ind.data(), list.data(), &one, list.data(), &two,
           &one, &three, b.data(), &mr, &nr, r.data(), &cap, indr.data(), &ierr);
    EXPECT_EQ(ierr, 2);
    // A result smaller than A.
    int small = 1;
    // One row is asked for although A has two, so A's second row would have no place.
    dspis_(&a.m, &a.n, a.v.data(), &a.nel, a.ind.data(), list.data(), &one, list.data(), &one,
           &one, &one, b.data(), &small, &nr, r.data(), &cap, indr.data(), &ierr);
    EXPECT_EQ(ierr, 2);
    // Capacity: A keeps 4 entries and the new one makes 5.
    std::vector<int> at3{3};
    int rows3 = 3;
    cap = 4;
    // The value 5 goes to (3, 1) of a 3 x 2 result. Position and shape are accepted this time;
    // only the room is short, hence ierr 1 and not 2.
    dspis_(&a.m, &a.n, a.v.data(), &a.nel, a.ind.data(), at3.data(), &one, list.data(), &one,
           &one, &one, b.data(), &rows3, &nr, r.data(), &cap, indr.data(), &ierr);
    EXPECT_EQ(ierr, 1);
}

TEST(SparseStruct, FindlGivesTheLastOccurrence) {
    std::vector<int> list{4, 2, 4, 9};
    int count = 4, none = 0;
    struct Case {
        int number, want;
    } cases[] = {{4, 3}, {2, 2}, {9, 4}, {5, 0}};
    // Positions are 1-based and 0 means not found. The 4 stands at places 1 and 3, and 3 is
    // expected.
    for (Case c : cases)
        EXPECT_EQ(findl_(&c.number, list.data(), &count), c.want) << c.number;
    int four = 4;
    // With a count of zero the list must not be searched, although its first element would match.
    EXPECT_EQ(findl_(&four, list.data(), &none), 0);
}

// Every operand form (full-sparse, sparse-full, sparse-sparse) against the
// element-wise comparison of the dense forms, NaN included.
TEST(SparseStruct, ComparisonsMatchTheDenseComparison) {
    std::mt19937 g(3);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int trial = 0; trial < 30; ++trial) {
        const int m = 1 + int(g() % 4), n = 1 + int(g() % 4);
        // B starts as a copy of A, so many positions agree and both outcomes of each comparison
        // occur.
        Dense da = random_dense(g, m, n, 0.5), db = da;
        for (double &x : db.v) // B differs from A in a few places
            if (g() % 3 == 0)
                x = (g() % 2) ? E : double(g() % 4);
        // NaN differs from itself, so at this position equality must be false and inequality true,
        // even though both operands store it.
        if (trial == 0)
            da.at(0, 0) = db.at(0, 0) = nan;
        const Sparse sa = from_dense(da), sb = from_dense(db);
        // As the check below shows, 50 is equality and 119 is inequality.
        for (int op : {50, 119}) {
            for (int form = 0; form < 3; ++form) { // full-sparse, sparse-full, sparse-sparse
                // cap starts at m * n because equality can hold everywhere: two unstored positions
                // are equal as well. It returns as the number of true positions.
                int ma = m, na = n, mb = m, nb = n, cap = m * n, ierr = -1;
                std::vector<int> out(size_t(m + cap));
                Sparse a = sa, b = sb;
                std::vector<double> fa = da.v, fb = db.v;
                if (form == 0)
                    dsosp_(&op, &ma, &na, fa.data(), &mb, &nb, b.v.data(), &b.nel, b.ind.data(),
                           &cap, out.data(), &ierr);
                else if (form == 1)
                    dspos_(&op, &ma, &na, a.v.data(), &a.nel, a.ind.data(), &mb, &nb, fb.data(),
                           &cap, out.data(), &ierr);
                else
                    dsposp_(&op, &ma, &na, a.v.data(), &a.nel, a.ind.data(), &mb, &nb, b.v.data(),
                            &b.nel, b.ind.data(), &cap, out.data(), &ierr);
                ASSERT_EQ(ierr, 0);
                // A boolean result has a structure but no values. The ones let to_dense read it,
                // with 1.0 for true and minus infinity for false.
                std::vector<double> ones(size_t(cap), 1.0);
                Dense got = to_dense(m, n, out.data(), ones.data(), cap);
                for (int i = 0; i < m; ++i)
                    for (int j = 0; j < n; ++j) {
                        const bool eq = da.at(i, j) == db.at(i, j);
                        EXPECT_EQ(got.at(i, j) == 1.0, op == 50 ? eq : !eq)
                            << "op " << op << " form " << form << " at " << i << "," << j;
                    }
            }
        }
    }
}

TEST(SparseStruct, ComparisonWithOneElementAndItsErrors) {
    // S = [1 .; . 1] against the scalar: 1 is true at the diagonal,
    // minus infinity at the unstored positions.
    Dense ds(2, 2);
    ds.v = {1, E, E, 1};
    Sparse s = from_dense(ds);
    int one = 1, op = 50, cap = 4, ierr;
    std::vector<int> out(8);
    struct Case {
        double scalar;
        // The expected arrays list two row counts and then the columns. Minus infinity matches the
        // unstored (1, 2) and (2, 1), hence {1, 1, 2, 1}; 3 matches nothing.
        std::vector<int> want;
    } cases[] = {{1, {1, 1, 1, 2}}, {E, {1, 1, 2, 1}}, {3, {0, 0}}};
    for (const Case &c : cases) {
        double x = c.scalar;
        cap = 4;
        dsosp_(&op, &one, &one, &x, &s.m, &s.n, s.v.data(), &s.nel, s.ind.data(), &cap, out.data(),
               &ierr);
        ASSERT_EQ(ierr, 0);
        // Only the two counts and the cap returned columns are results; the rest of out may hold
        // leftovers from an earlier case.
        EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 2 + cap), c.want) << c.scalar;
    }
    // The inequality of two sparse matrices over their stored entries.
    op = 119;
    // One entry is exactly enough, since S and T differ in one place.
    cap = 1;
    Sparse t = s;
    t.v[1] = 2; // differs at (2, 2) only
    dsposp_(&op, &s.m, &s.n, s.v.data(), &s.nel, s.ind.data(), &t.m, &t.n, t.v.data(), &t.nel,
            t.ind.data(), &cap, out.data(), &ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 3), (std::vector<int>{0, 1, 2}));
    // Capacity too small, shapes that do not agree, an unknown operation.
    op = 50;
    // Equality of S and T is true at (1, 1), (1, 2) and (2, 1), so a capacity of 1 is too small.
    cap = 1;
    dsposp_(&op, &s.m, &s.n, s.v.data(), &s.nel, s.ind.data(), &t.m, &t.n, t.v.data(), &t.nel,
            t.ind.data(), &cap, out.data(), &ierr);
    EXPECT_EQ(ierr, 1);
    int three = 3;
    // The capacity is raised so that the refusal comes from the shapes, 2 x 2 against 3 x 2, and
    // not from a lack of room.
    cap = 9;
    dsposp_(&op, &s.m, &s.n, s.v.data(), &s.nel, s.ind.data(), &three, &s.n, t.v.data(), &t.nel,
            t.ind.data(), &cap, out.data(), &ierr);
    EXPECT_EQ(ierr, 2);
    // 51 is neither of the two operations used above and is refused with the same code as a bad
    // shape.
    op = 51;
    dsposp_(&op, &s.m, &s.n, s.v.data(), &s.nel, s.ind.data(), &t.m, &t.n, t.v.data(), &t.nel,
            t.ind.data(), &cap, out.data(), &ierr);
    EXPECT_EQ(ierr, 2);
}

// The complex forms carry the second parts along: extraction moves them,
// insertion of a real B gives minus infinity as second part and removes an
// entry only when both parts are minus infinity, comparison looks at both.
TEST(SparseStruct, ComplexFormsCarryTheSecondParts) {
    // A = [(1,5) . ; . (2,6)]
    int m = 2, n = 2, nel = 2, one = 1, zero = 0, all = -1, two = 2;
    std::vector<int> ind{1, 1, 1, 2}, work(6), indr(8);
    std::vector<double> ar{1, 2}, ai{5, 6}, rr(4), ri(4);
    std::vector<int> rows{2, 1};
    int cap = 4, rm, rn, ierr;
    // The columns have length -1, so the second rows.data() only fills the argument's place.
    wspe2_(&m, &n, ar.data(), ai.data(), &nel, ind.data(), rows.data(), &two, rows.data(), &all, &rm,
           &rn, rr.data(), ri.data(), &cap, indr.data(), work.data(), &ierr);
    ASSERT_EQ(ierr, 0);
    ASSERT_EQ(cap, 2); // A([2 1], :) = [. (2,6); (1,5) .]
    EXPECT_EQ(std::vector<int>(indr.begin(), indr.begin() + 4), (std::vector<int>{1, 1, 2, 1}));
    // The rows change places, and the second parts 5 and 6 must change places with them.
    EXPECT_EQ(std::vector<double>(ri.begin(), ri.begin() + 2), (std::vector<double>{6, 5}));

    // A(2, 2) = 7 (real B): (7, -inf).  A(1, 1) = -inf: removed.
    struct Case {
        int row, col;
        double value;
        std::vector<int> want_ind;
        std::vector<double> want_r, want_s;
    } cases[] = {{2, 2, 7, {1, 1, 1, 2}, {1, 7}, {5, E}}, {1, 1, E, {0, 1, 2}, {2}, {6}}};
    for (const Case &c : cases) {
        int r = c.row, k = c.col, mr = 2, nr = 2, mb = 1, nb = 1;
        // The flag passed for B is zero, so 99 must not turn up as a second part.
        double b = c.value, unread = 99;
        cap = 4;
        wspis_(&m, &n, ar.data(), ai.data(), &nel, ind.data(), &r, &one, &k, &one, &mb, &nb, &b, &unread,
               &mr, &nr, rr.data(), ri.data(), &cap, indr.data(), &ierr, &one, &zero);
        ASSERT_EQ(ierr, 0);
        EXPECT_EQ(std::vector<int>(indr.begin(), indr.begin() + 2 + cap), c.want_ind) << c.value;
        EXPECT_EQ(std::vector<double>(rr.begin(), rr.begin() + cap), c.want_r);
        EXPECT_EQ(std::vector<double>(ri.begin(), ri.begin() + cap), c.want_s);
    }
    // Equal first parts, different second parts: not equal.
    std::vector<double> bi{5, 0};
    int op = 50;
    cap = 4;
    std::vector<int> out(6);
    wsposp_(&op, &m, &n, ar.data(), ai.data(), &nel, ind.data(), &m, &n, ar.data(), bi.data(), &nel,
            ind.data(), &cap, out.data(), &ierr, &one, &one);
    ASSERT_EQ(ierr, 0);
    // True at (1, 1) and at the unstored (1, 2), (2, 1); false at (2, 2).
    EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 2 + cap), (std::vector<int>{2, 1, 1, 2, 1}));
}

// savesparse_ writes the variable (through a reference too) as one record;
// loadsparse_ gives it back word for word and refuses a record whose
// sparse structure is broken or that holds no sparse matrix.
TEST(SparseStruct, SaveAndLoadCheckTheSparseStructure) {
    vembra::reset_arena();
    vembra::Value v;
    v.kind = vembra::Kind::Sparse;
    v.type = 261;
    v.rows = 2;
    v.cols = 3;
    v.row_count = {2, 1};
    v.col_index = {1, 3, 2};
    // The -0.0 makes the later word comparison strict: it equals 0.0 as a number but has different
    // bits.
    v.re = {1.5, -0.0, 7};
    const int k = vembra::push_value(v);
    // il is the position of the variable's header in istk; both the saving and the comparison
    // start there.
    int il = vembra::header_of(k), ierr = -1;
    const std::string path = testing::TempDir() + "/sparse_struct_test.rec";
    auto save = [&](int at) {
        int unit = vembra_unit_open(path.c_str(), "wb");
        ASSERT_NE(unit, 0);
        savesparse_(&unit, &at, &ierr);
        ASSERT_EQ(vembra_unit_close(unit), 0);
    };
    save(il);
    ASSERT_EQ(ierr, 0);
    auto load = [&](int &size) {
        int unit = vembra_unit_open(path.c_str(), "rb");
        // The target is the first free place above the stack top, so the loaded copy does not
        // overwrite the original it is compared with.
        int to = iadr(variable_start(vstk_.stack_top + 1));
        size = -1;
        loadsparse_(&unit, &to, &size, &ierr);
        vembra_unit_close(unit);
        return to;
    };
    int size = 0;
    const int to = load(size);
    ASSERT_EQ(ierr, 0);
    // This makes 16 words; each of the three doubles takes two.
    const int words = 5 + 2 + 3 + 2 * 3; // header, counts, columns, values
    ASSERT_EQ(size, words);
    for (int w = 0; w < words; ++w)
        EXPECT_EQ(istk(to + w), istk(il + w)) << "word " << w;

    // Damaged records: columns out of order, a column beyond n, counts
    // that do not add up.
    std::ifstream in(path, std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t words_at = 16; // mark, byte order, size
    struct Case {
        int word, value;
    } cases[] = {{7, 3}, {8, 1}, {9, 4}, {5, 1}};
    // Words 5 and 6 are the row counts and 7 to 9 the columns 1, 3, 2. The changes give row 1 the
    // columns 3, 3 or 1, 1, give row 2 column 4 of 3, and make the counts add up to 2 instead of
    // 3.
    for (Case c : cases) {
        std::string bad = good;
        std::memcpy(&bad[words_at + 4 * size_t(c.word)], &c.value, 4);
        // The temporary stream closes at the end of the statement, so the whole record is on disk
        // before load opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
        load(size);
        EXPECT_NE(ierr, 0) << "word " << c.word << " = " << c.value;
        // size was set to -1 before the call, so 0 shows that the routine itself reported that
        // nothing was loaded.
        EXPECT_EQ(size, 0);
    }
    // A full matrix is not saved here.
    vembra::Value full;
    full.rows = full.cols = 1;
    full.re = {1};
    int f = vembra::header_of(vembra::push_value(full));
    save(f);
    EXPECT_NE(ierr, 0);
    // The arena is shared state; clearing it leaves none of these variables behind for other
    // tests.
    vembra::clear_arena();
}

} // namespace
