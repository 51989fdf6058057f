// Insertion kernels: R <- A with a block assigned from a full B, against
// the same assignment done on the dense matrix.
#include "sparse_kernels_fixture.h"

#include "stdout_capture.h"

#include <algorithm>

using namespace spk;

namespace {

// Any negative count selects everything, whereas a count of 0 is an empty list that assigns
// nothing.
constexpr int kAll = -1;

struct Block {
    std::vector<int> rows, cols; // empty with count kAll: all
    // The counts are kept apart from the vectors because an empty vector alone could mean either
    // all or none. A count that is not negative must not exceed the length of its list.
    int ni = kAll, nj = kAll;
};

// A repeated number takes its last position: repeated assignments.
int last_position(const std::vector<int> &list, int n, int x) {
    // Searching from the end finds the assignment that wins. In {5, 1, 0, 5, 3} the number 5 gives
    // position 4; the result is 1-based so that 0 can mean "not in the list".
    for (int k = n; k > 0; --k)
        if (list[k - 1] == x)
            return k;
    return 0;
}

// The assignment on the dense form: stored where the new value is not
// epsilon, A's structure elsewhere.
Dense assign_dense(const Dense &a, const Block &blk, const Dense &b) {
    const bool all_rows = blk.ni < 0, all_cols = blk.nj < 0;
    // The result grows to the largest listed number: with A of 6 x 5, rows {4, 9} and columns {7,
    // 2} give 9 x 7. The loops below do not run for a count of kAll.
    int mr = a.m, nr = a.n;
    for (int k = 0; k < blk.ni; ++k)
        mr = std::max(mr, blk.rows[k]);
    for (int k = 0; k < blk.nj; ++k)
        nr = std::max(nr, blk.cols[k]);
    const long block = long(all_rows ? a.m : blk.ni) * (all_cols ? a.n : blk.nj);
    // A 1 x 1 B counts as a broadcast only if the block has more than one cell. For a single cell
    // it is an ordinary assignment with the same value.
    const bool broadcast = b.m == 1 && b.n == 1 && block > 1;
    Dense r = dense(mr, nr);
    for (int i = 0; i < a.m; ++i)
        for (int j = 0; j < a.n; ++j) {
            r.at(i, j) = a.at(i, j);
            // The stored flag is copied along with the value, so an epsilon that A stores
            // explicitly stays stored outside the block. The offset uses mr, since the result may
            // have more rows than A.
            r.stored[i + size_t(j) * mr] = a.is_stored(i, j);
        }
    for (int i = 1; i <= mr; ++i) {
        // p is the row of B that feeds row i, or 0 if the row is not assigned. As i starts at 1, a
        // 0 in the list never matches and is thereby ignored.
        const int p = all_rows ? (i <= a.m ? i : 0) : last_position(blk.rows, blk.ni, i);
        for (int j = 1; p && j <= nr; ++j) {
            const int q = all_cols ? (j <= a.n ? j : 0) : last_position(blk.cols, blk.nj, j);
            if (!q)
                continue;
            const double v = broadcast ? b.v[0] : b.at(p - 1, q - 1);
            r.at(i - 1, j - 1) = v;
            r.stored[(i - 1) + size_t(j - 1) * mr] = v != kEps;
        }
    }
    if (all_rows && all_cols && !broadcast) // B replaces A whole
        for (size_t k = 0; k < r.v.size(); ++k)
            r.stored[k] = r.v[k] != kEps;
    return r;
}

struct Result {
    Sparse r;
    // Starting from -1 keeps an error code that was never written from passing as success.
    int mr = 0, nr = 0, ierr = -1;
};

// The block is taken by value because its lists are extended before the call. The capacity limits
// the number of stored entries, and the return code is passed on unchecked so that tests can
// expect failures.
Result insert(Sparse &a, Block blk, Dense &b, int cap) {
    Result out;
    out.r = room(0, 0, cap);
    // This array holds one count per row followed by one column number per entry. The number of
    // rows is known only after the call, hence the extra space beyond the capacity.
    out.r.ind.assign(size_t(cap) + 1000, -7); // room for any growth of mr
    // nelr goes in as the capacity and comes out as the number of entries.
    int ma = a.m, na = a.n, nela = a.nel(), mb = b.m, nb = b.n, nelr = cap;
    // The added 0 gives data() an element to point to. The counts ni and nj stay as they were, so
    // it is not part of either list.
    blk.rows.push_back(0), blk.cols.push_back(0); // never empty arrays
    capture::printed([&] {
        mpdspis_(&ma, &na, a.v.data(), &nela, a.index(), blk.rows.data(), &blk.ni,
                 blk.cols.data(), &blk.nj, &mb, &nb, b.v.data(), &out.mr, &out.nr,
                 out.r.v.data(), &nelr, out.r.index(), &out.ierr);
    });
    out.r.m = out.mr;
    out.r.n = out.nr;
    // The arrays are cut to the reported sizes only on success; after a failure they keep their
    // full length and hold no result to compare.
    if (out.ierr == 0) {
        out.r.v.resize(nelr);
        out.r.ind.resize(size_t(out.mr) + nelr);
    }
    return out;
}

} // namespace

TEST(SparseInsert, EveryFormOfBlockMatchesTheDenseAssignment) {
    std::mt19937 rng(31);
    struct Lists {
        const char *what;
        std::vector<int> list; // for a 6 x 5 A
        int n;
    };
    const Lists row_lists[] = {
        {"all rows", {}, kAll},
        {"increasing rows", {2, 3, 5}, 3},
        {"shuffled rows, one twice, a zero", {5, 1, 0, 5, 3}, 5},
        {"rows beyond A", {4, 9}, 2},
        {"no rows", {}, 0},
    };
    const Lists col_lists[] = {
        {"all columns", {}, kAll},
        {"increasing columns", {1, 4}, 2},
        {"shuffled columns, one twice", {5, 2, 5, 3}, 4},
        {"columns beyond A", {7, 2}, 2},
    };
    for (const Lists &rl : row_lists)
        for (const Lists &cl : col_lists)
            for (bool scalar : {false, true})
                for (double eps_share : {0.0, 0.4}) {
                    Dense da = random_dense(rng, 6, 5, 0.5, 0.1);
                    Block blk{rl.list, cl.list, rl.n, cl.n};
                    // B has one row per list position, including repeated numbers and the 0, so
                    // the list with five positions needs five rows. An empty list gives a B
                    // without rows.
                    const int mb = scalar ? 1 : (rl.n < 0 ? 6 : rl.n);
                    const int nb = scalar ? 1 : (cl.n < 0 ? 5 : cl.n);
                    Dense db = random_dense(rng, mb, nb, 1.0, eps_share);
                    Sparse a = to_sparse(da);
                    // The largest result is 9 x 7, or 63 entries, so a capacity of 200 keeps the
                    // space tests out of this comparison.
                    Result got = insert(a, blk, db, 200);
                    const std::string what = std::string(rl.what) + ", " + cl.what +
                                             (scalar ? ", 1 x 1 B" : "") +
                                             (eps_share > 0 ? ", epsilon in B" : "");
                    ASSERT_EQ(got.ierr, 0) << what;
                    Dense want = assign_dense(da, blk, db);
                    ASSERT_EQ(got.mr, want.m) << what;
                    ASSERT_EQ(got.nr, want.n) << what;
                    Dense have = from_sparse(got.r, got.r.nel());
                    // Structure is compared apart from the values, because a stored epsilon and an
                    // absent entry read as the same value.
                    EXPECT_EQ(have.stored, want.stored) << what;
                    expect_values(have.v, want.v, what.c_str());
                }
}

TEST(SparseInsert, EpsilonRemovesAnEntryAndZeroIsStored) {
    // A = [1 2 3] stored; A(1, [2 3]) = [-inf 0].
    Sparse a{1, 3, {3, 1, 2, 3}, {1, 2, 3}, {}};
    Dense b = dense(1, 2);
    b.v = {kEps, 0.0};
    Result got = insert(a, Block{{1}, {2, 3}, 1, 2}, b, 10);
    ASSERT_EQ(got.ierr, 0);
    // The count falls from 3 to 2 and column 2 is gone, while column 3 keeps its place with the
    // value 0.
    EXPECT_EQ(got.r.ind, (std::vector<int>{2, 1, 3}));
    expect_values(got.r.v, {1, 0}, "row");
}

TEST(SparseInsert, CapacityTestsOfEachKindOfStore) {
    // Two rows without entries: the index array is just the two zero counts, so the space needed
    // comes from B alone.
    Sparse empty{2, 4, {0, 0}, {}, {}};
    Dense row = dense(1, 4);
    row.v = {1, 2, 3, 4};
    struct Case {
        const char *what;
        Block blk;
        int cap, ierr;
    };
    const Case cases[] = {
        // Single stores keep one slot spare: 4 entries need 5.
        {"single stores, one spare", {{1}, {1, 2, 3, 4}, 1, 4}, 5, 0},
        {"single stores, exactly the count", {{1}, {1, 2, 3, 4}, 1, 4}, 4, 1},
        // A listed row of all columns: its width + 1.
        {"whole row, width + 1", {{2}, {}, 1, kAll}, 5, 0},
        {"whole row, width", {{2}, {}, 1, kAll}, 4, 1},
        {"no room at all", {{2}, {}, 1, kAll}, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(insert(empty, c.blk, row, c.cap).ierr, c.ierr) << c.what;
    // The whole matrix at once: exactly its size.
    Sparse full{1, 4, {0}, {}, {}};
    // With both counts kAll no spare slot is asked for: four values fit a capacity of 4 and fail
    // with 3.
    EXPECT_EQ(insert(full, Block{{}, {}, kAll, kAll}, row, 4).ierr, 0);
    EXPECT_EQ(insert(full, Block{{}, {}, kAll, kAll}, row, 3).ierr, 1);
}

TEST(SparseInsert, WritesThePczeroRecordAtEveryCall) {
    Sparse a{1, 1, {0}, {}, {}};
    std::vector<double> b = {3};
    std::vector<int> list = {1};
    // A capacity of 0 makes the call fail with 1, which shows that the line is printed on the
    // failing path as well.
    for (int cap : {10, 0}) {
        int ma = 1, na = 1, nela = 0, ni = 1, nj = 1, mb = 1, nb = 1, mr, nr, nelr = cap,
            ierr = -1;
        std::vector<double> r(11);
        std::vector<int> indr(12);
        const std::string out = capture::printed([&] {
            mpdspis_(&ma, &na, a.v.data(), &nela, a.index(), list.data(), &ni, list.data(), &nj,
                     &mb, &nb, b.data(), &mr, &nr, r.data(), &nelr, indr.data(), &ierr);
        });
        EXPECT_EQ(out, " PCZERO in mpdspis= -Infinity\n") << "capacity " << cap;
        EXPECT_EQ(ierr, cap ? 0 : 1);
    }
}

TEST(SparseInsertComplex, StoringRulesAndSecondParts) {
    // A: real 1 x 3, (1,1) = 1 and (1,3) = 3; its second-part array holds
    // NaN to show a real A is not read.
    std::vector<int> inda = {2, 1, 3};
    std::vector<double> ar = {1, 3}, nan2 = {NAN, NAN};
    struct Case {
        const char *what;
        std::vector<int> cols;
        // itb tells whether B is complex. The expected index array and both value arrays follow
        // for each case.
        int nj, itb;
        std::vector<double> br, bs;
        std::vector<int> ind;
        std::vector<double> rr, rs;
    };
    const Case cases[] = {
        {"real B, listed: epsilon removes", {1, 2}, 2, 0, {kEps, 5}, {}, {2, 2, 3}, {5, 3},
         {kEps, kEps}},
        {"real B, whole: every value stored", {}, kAll, 0, {kEps, 5, 6}, {}, {3, 1, 2, 3},
         {kEps, 5, 6}, {kEps, kEps, kEps}},
        {"complex B, listed: stored whatever it holds", {3}, 1, 1, {kEps}, {kEps}, {2, 1, 3},
         {1, kEps}, {kEps, kEps}},
        {"complex B, whole 1 x 1 epsilon: nothing", {}, kAll, 1, {kEps}, {kEps}, {0}, {}, {}},
        {"complex B, whole 1 x 1 with a second part", {}, kAll, 1, {kEps}, {4}, {3, 1, 2, 3},
         {kEps, kEps, kEps}, {4, 4, 4}},
    };
    for (const Case &c : cases) {
        // A has a single row and all rows are selected, so nj alone decides between a listed block
        // and the whole matrix.
        int ma = 1, na = 3, nela = 2, ni = kAll, nj = c.nj, ita = 0, itb = c.itb;
        int mb = 1, nb = int(c.br.size());
        std::vector<int> rows = {0}, cols = c.cols;
        cols.push_back(0);
        // A real B gets NaN as its second part. Had the kernel read it, NaN would show up in the
        // results, where epsilon is expected.
        std::vector<double> br = c.br, bs = c.itb ? c.bs : std::vector<double>(br.size(), NAN);
        int mr = 0, nr = 0, nelr = 10, ierr = -1;
        std::vector<double> rr(10), rs(10);
        std::vector<int> indr(11);
        mpwspis_(&ma, &na, ar.data(), nan2.data(), &nela, inda.data(), rows.data(), &ni,
                 cols.data(), &nj, &mb, &nb, br.data(), bs.data(), &mr, &nr, rr.data(), rs.data(),
                 &nelr, indr.data(), &ierr, &ita, &itb);
        ASSERT_EQ(ierr, 0) << c.what;
        // One row count plus nelr column numbers are compared; for an empty result that is just
        // the count 0.
        EXPECT_EQ(std::vector<int>(indr.begin(), indr.begin() + 1 + nelr), c.ind) << c.what;
        rr.resize(nelr);
        rs.resize(nelr);
        expect_values(rr, c.rr, c.what);
        expect_values(rs, c.rs, c.what);
    }
    // A complex: its copied entries keep their second parts.
    std::vector<double> as = {4, kEps}, br = {5}, nan1 = {NAN};
    std::vector<int> rows = {0}, cols = {2};
    int ma = 1, na = 3, nela = 2, ni = kAll, nj = 1, mb = 1, nb = 1, mr, nr, nelr = 10, ierr = -1,
        ita = 1, itb = 0;
    std::vector<double> rr(10), rs(10);
    std::vector<int> indr(11);
    mpwspis_(&ma, &na, ar.data(), as.data(), &nela, inda.data(), rows.data(), &ni, cols.data(), &nj,
             &mb, &nb, br.data(), nan1.data(), &mr, &nr, rr.data(), rs.data(), &nelr, indr.data(),
             &ierr, &ita, &itb);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(std::vector<int>(indr.begin(), indr.begin() + 4), (std::vector<int>{3, 1, 2, 3}));
    expect_values({rr.begin(), rr.begin() + 3}, {1, 5, 3}, "complex A, first parts");
    expect_values({rs.begin(), rs.begin() + 3}, {4, kEps, kEps}, "complex A, second parts");
}
