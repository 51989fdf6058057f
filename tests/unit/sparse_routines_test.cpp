// The host's sparse routines: max-plus complex sums and products against
// the dense complex kernel, the integer sort and value permutation, and
// the builds from full data and triplets with their errors.
#include "sparse_kernels_fixture.h"

#include "host/vembra_numerics.h"

#include <algorithm>
#include <climits>
#include <numeric>

using namespace spk;

namespace {

// (ar, as) (x) (br, bs) with the scalar rules, as the dense kernel
// computes it.
std::pair<double, double> times(double ar, double as, double br, double bs) {
    // The test for kEps comes before the addition so that epsilon absorbs whatever the other
    // operand holds. With NaN on the other side, a plain sum would give NaN, where the rule gives
    // epsilon.
    auto t = [](double a, double b) { return (a == kEps || b == kEps) ? kEps : a + b; };
    // With (1, 5) and (1, eps), the first part is max(1 + 1, eps) = 2 and the second is max(eps, 5
    // + 1) = 6.
    return {std::max(t(ar, br), t(as, bs)), std::max(t(ar, bs), t(as, br))};
}

// The dense complex product through the dense kernel.
void dense_complex_product(const Dense &a, const Dense &b, std::vector<double> &cr,
                           std::vector<double> &cs) {
    cr.assign(size_t(a.m) * b.n, 0.0);
    cs.assign(size_t(a.m) * b.n, 0.0);
    // An empty result leaves nothing to compute, and a.m = 0 would hand the kernel a leading
    // dimension of zero. An inner size of zero is not caught here: 3 x 0 times 0 x 3 still has
    // nine elements for the kernel to fill.
    if (a.m == 0 || b.n == 0)
        return;
    // b.m is zero when the inner size is zero, so ldb is raised to 1.
    int lda = a.m, ldb = std::max(b.m, 1), ldc = a.m, l = a.m, m = a.n, n = b.n;
    mpwmmul_(const_cast<double *>(a.v.data()), const_cast<double *>(a.s.data()), &lda,
             const_cast<double *>(b.v.data()), const_cast<double *>(b.s.data()), &ldb, cr.data(),
             cs.data(), &ldc, &l, &m, &n);
}

// A real operand's second parts as the routines must see them: epsilon;
// the array handed over holds NaN to show it is not read.
Dense as_complex(const Dense &d) {
    // The copy keeps d's stored pattern and first parts; only the second parts are replaced. The
    // reference computation can then treat both operands as complex, whatever their flags.
    Dense c = d;
    c.s.assign(d.v.size(), kEps);
    return c;
}

} // namespace

// Each case computes one dense reference, wr and ws, and holds three sparse products against it.
// The sum has its own element-wise reference. All operands come from one generator, so adding or
// moving a random_dense call changes the matrices of everything after it.
TEST(ComplexSparseArithmetic, SumAndProductsEqualDenseComplexResults) {
    std::mt19937 rng(9);
    struct Case {
        int m, n, k;
        // The flags are 1 for a complex operand and 0 for a real one, and go to the routines by
        // address.
        int ita, itb;
    };
    // The cases cover both operands complex, only A, only B, a single-row A, and an inner size of
    // zero.
    for (Case s : {Case{4, 5, 3, 1, 1}, Case{6, 3, 7, 1, 0}, Case{5, 6, 2, 0, 1},
                   Case{1, 8, 1, 1, 1}, Case{3, 0, 3, 1, 1}}) {
        Dense da = random_dense(rng, s.m, s.n, 0.5, 0.1, s.ita);
        Dense db = random_dense(rng, s.n, s.k, 0.5, 0.1, s.itb);
        // ca and cb feed only the reference results. The sparse routines get da and db, with NaN
        // as second parts where the flag is 0, so any read of those parts would spoil a maximum or
        // a sum.
        Dense ca = s.ita ? da : as_complex(da), cb = s.itb ? db : as_complex(db);
        Sparse a = to_sparse(da), b = to_sparse(db);
        // The extra element keeps the arrays from being empty when an operand stores nothing.
        std::vector<double> nan_a(a.nel() + 1, NAN), nan_b(b.nel() + 1, NAN);
        double *as = s.ita ? a.s.data() : nan_a.data(), *bs = s.itb ? b.s.data() : nan_b.data();
        int ma = s.m, na = s.n, nb = s.k, nela = a.nel(), nelb = b.nel();
        std::vector<double> wr, ws;
        dense_complex_product(ca, cb, wr, ws);
        double z = kEps;

        // Sparse times sparse: the reached structure, the dense values.
        {
            // cap goes in as the room available and comes back as the number of entries stored. A
            // product has at most ma * nb entries, so the first call cannot run out of room.
            int cap = ma * nb + 1, ierr = -1;
            Sparse c = room(ma, nb, cap, true);
            std::vector<int> rb(nb + na + 1), rc(ma + 1), mark(nb + 1);
            std::vector<double> xr(nb + 1), xi(nb + 1);
            wspmsp_(&ma, &na, &nb, a.v.data(), as, &nela, a.index(), b.v.data(), bs, &nelb,
                    b.index(), c.v.data(), c.s.data(), &cap, c.index(), rb.data(), rc.data(),
                    xr.data(), xi.data(), mark.data(), &s.ita, &s.itb, &ierr);
            ASSERT_EQ(ierr, 0);
            // Room beyond the returned count holds no result, so it is cut off before the
            // conversion.
            c.v.resize(cap);
            c.s.resize(cap);
            Dense dc = from_sparse(c, cap, true);
            for (int i = 0; i < ma; ++i)
                for (int j = 0; j < nb; ++j) {
                    // A position is stored when some l has both A(i, l) and B(l, j) stored,
                    // whatever their values; a result equal to epsilon still counts. With na = 0
                    // the loop never runs and nothing may be stored.
                    bool any = false;
                    for (int l = 0; l < na; ++l)
                        any = any || (da.is_stored(i, l) && db.is_stored(l, j));
                    ASSERT_EQ(dc.is_stored(i, j), any);
                }
            expect_values(dc.v, wr, "sparse product, first parts");
            expect_values(dc.s, ws, "sparse product, second parts");
            // One entry short of the need.
            if (cap > 0) {
                // cap now holds the exact need, so one less must fail. The guard above skips the 3
                // x 0 case, whose product has no entries and would give a capacity of -1.
                int short_cap = cap - 1;
                wspmsp_(&ma, &na, &nb, a.v.data(), as, &nela, a.index(), b.v.data(), bs, &nelb,
                        b.index(), c.v.data(), c.s.data(), &short_cap, c.index(), rb.data(),
                        rc.data(), xr.data(), xi.data(), mark.data(), &s.ita, &s.itb, &ierr);
                EXPECT_EQ(ierr, 1);
            }
        }
        // Full times sparse and sparse times full.
        {
            // One spare element avoids empty arrays; the resize after the call restores the exact
            // size for the comparison with wr and ws.
            std::vector<double> cr(size_t(ma) * nb + 1), cs(size_t(ma) * nb + 1);
            // na is 0 in the last case, so the leading dimensions are held at 1 or more.
            int lda = std::max(ma, 1), ldb = std::max(na, 1), ldc = std::max(ma, 1);
            // One NaN array serves for either operand, so it takes the longer of the two lengths.
            const std::vector<double> nans(std::max(da.v.size(), db.v.size()) + 1, NAN);
            std::vector<double> dar = da.v, das = s.ita ? da.s : nans;
            wsmsp_(&ma, &na, &nb, dar.data(), das.data(), &lda, b.v.data(), bs, &nelb, b.index(),
                   cr.data(), cs.data(), &ldc, &z, &s.ita, &s.itb);
            cr.resize(size_t(ma) * nb);
            cs.resize(size_t(ma) * nb);
            expect_values(cr, wr, "full times sparse, first parts");
            expect_values(cs, ws, "full times sparse, second parts");
            std::vector<double> dbr = db.v, dbs = s.itb ? db.s : nans;
            // The 7.0 would survive, or win a maximum, if the routine added to the old contents
            // instead of overwriting them.
            cr.assign(cr.size(), 7.0);
            wspms_(&ma, &na, &nb, a.v.data(), as, &nela, a.index(), dbr.data(), dbs.data(), &ldb,
                   cr.data(), cs.data(), &ldc, &z, &s.ita, &s.itb);
            expect_values(cr, wr, "sparse times full, first parts");
            expect_values(cs, ws, "sparse times full, second parts");
        }
        // Sum of A with a random A-shaped matrix of the other flag.
        {
            // This matrix has A's shape but B's flag, so the mixed cases also add a real operand
            // to a complex one.
            Dense de = random_dense(rng, s.m, s.n, 0.5, 0.1, s.itb);
            Dense ce = s.itb ? de : as_complex(de);
            Sparse e = to_sparse(de);
            std::vector<double> nan_e(e.nel() + 1, NAN);
            double *es = s.itb ? e.s.data() : nan_e.data();
            int m = s.m, n = s.n, nele = e.nel(), cap = m * n + 1, ierr = -1;
            Sparse c = room(m, n, cap, true);
            wspasp_(&m, &n, a.v.data(), as, &nela, a.index(), e.v.data(), es, &nele, e.index(),
                    c.v.data(), c.s.data(), &cap, c.index(), &s.ita, &s.itb, &ierr);
            ASSERT_EQ(ierr, 0);
            c.v.resize(cap);
            c.s.resize(cap);
            Dense dc = from_sparse(c, cap, true);
            for (size_t k = 0; k < dc.v.size(); ++k) {
                // The sum stores the union of both structures, including positions where the
                // stored value is epsilon.
                ASSERT_EQ(dc.stored[k], da.stored[k] || de.stored[k]);
                // The sum is the maximum taken separately in each part. ca and ce supply epsilon
                // as the second part of a real operand, so the other operand's second part comes
                // through unchanged.
                ASSERT_EQ(dc.v[k], std::max(ca.v[k], ce.v[k]));
                ASSERT_EQ(dc.s[k], std::max(ca.s[k], ce.s[k]));
            }
            if (cap > 0) {
                // The returned count is the exact need here too, so one entry less must be
                // reported as ierr 1.
                int short_cap = cap - 1;
                wspasp_(&m, &n, a.v.data(), as, &nela, a.index(), e.v.data(), es, &nele,
                        e.index(), c.v.data(), c.s.data(), &short_cap, c.index(), &s.ita, &s.itb,
                        &ierr);
                EXPECT_EQ(ierr, 1);
            }
        }
    }
}

TEST(ComplexSparseArithmetic, ScalingIsTheComplexProductAlongTheStride) {
    std::vector<double> xr = {1, kEps, 4, 0, -2, 9}, xi = {kEps, 3, 2, 0, kEps, 9};
    const std::vector<double> r0 = xr, i0 = xi;
    // Three elements at a stride of 2 lie at indices 0, 2 and 4, whichever end the negative stride
    // starts from. The odd indices must stay as they were.
    int n = 3, inc = -2;
    double sr = 2, si = kEps;
    wscal_(&n, &sr, &si, xr.data(), xi.data(), &inc);
    for (int k = 0; k < 6; ++k) {
        // At k = 2 the scalar (2, eps) times (4, 2) gives (6, 4); at k = 1 the original pair is
        // expected.
        auto [r, s] = k % 2 == 0 ? times(sr, si, r0[k], i0[k]) : std::pair{r0[k], i0[k]};
        EXPECT_EQ(xr[k], r) << k;
        EXPECT_EQ(xi[k], s) << k;
    }
    // Now both parts of the scalar are finite, so the crossed terms count: (1, 5) times (eps, 3)
    // gives (8, 4).
    sr = 1, si = 5, inc = 1, n = 6;
    std::vector<double> yr = r0, yi = i0;
    wscal_(&n, &sr, &si, yr.data(), yi.data(), &inc);
    for (int k = 0; k < 6; ++k) {
        auto [r, s] = times(sr, si, r0[k], i0[k]);
        EXPECT_EQ(yr[k], r) << k;
        EXPECT_EQ(yi[k], s) << k;
    }
}

TEST(SortAndPermute, StableSortWithPermutationAppliedToValues) {
    std::mt19937 rng(2);
    for (int n : {1, 2, 7, 100, 1000}) {
        std::vector<int> a(n);
        for (int &v : a)
            v = int(rng() % 10) - 3; // many ties
        std::vector<int> sorted = a, perm(n, 0);
        std::vector<double> x(n);
        // x[k] starts as k + 0.5, so each value tells which position it came from.
        std::iota(x.begin(), x.end(), 0.5);
        const std::vector<int> original = a;
        int count = n, one = 1;
        isort1_(sorted.data(), &count, perm.data(), &one);
        ASSERT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
        for (int k = 0; k < n; ++k) {
            // perm is 1-based and gives, for each sorted place, the position the value had before
            // the sort.
            ASSERT_EQ(sorted[k], original[perm[k] - 1]);
            if (k > 0 && sorted[k] == sorted[k - 1]) {
                ASSERT_LT(perm[k - 1], perm[k]) << "ties keep their order";
            }
        }
        // A copy is kept because dperm_ must hand the permutation back unchanged, even if it marks
        // visited places while it works.
        const std::vector<int> perm_before = perm;
        dperm_(x.data(), &count, perm.data());
        EXPECT_EQ(perm, perm_before);
        // Place k receives the old element perm[k], which held perm[k] - 1 + 0.5. For perm[k] = 3
        // that is 2.5.
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(x[k], perm[k] - 0.5);
    }
}

TEST(FullToSparse, StoresWhatDiffersFromTheZeroRowByRow) {
    // 3 x 3 column-major with a stored 0.0, a NaN and an empty middle row.
    std::vector<double> a = {kEps, kEps, 5, 0, kEps, kEps, kEps, kEps, NAN};
    // The index array holds one count per row followed by the 1-based columns, so 3 + 9 is enough
    // even for a full matrix.
    std::vector<int> ind(3 + 9, -1);
    std::vector<double> r(9, 7.0);
    int m = 3, n = 3, nel = -1;
    // The zero to leave out is an argument. With epsilon given, 0.0 is an ordinary value and is
    // stored; NaN is stored as well, since it differs from everything.
    double zero = kEps;
    dful2sp_(&m, &n, a.data(), &nel, ind.data(), r.data(), &zero);
    ASSERT_EQ(nel, 3);
    // The counts 1, 0, 2 come first. Then follow column 2 for row 1, and columns 1 and 3 for row
    // 3.
    EXPECT_EQ(std::vector<int>(ind.begin(), ind.begin() + 6), (std::vector<int>{1, 0, 2, 2, 1, 3}));
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 5);
    EXPECT_TRUE(std::isnan(r[2]));
    // Back to full: the same matrix.
    std::vector<double> back(9);
    mpdspful_(&m, &n, r.data(), &nel, ind.data(), back.data());
    expect_values(back, a, "round trip");

    // Complex: left out only where both parts are the zero.
    std::vector<double> ar = {kEps, 1, kEps, kEps}, ai = {kEps, kEps, 2, kEps};
    std::vector<double> rr(4), ri(4);
    m = 2, n = 2;
    wful2sp_(&m, &n, ar.data(), ai.data(), &nel, ind.data(), rr.data(), ri.data(), &zero, &zero);
    ASSERT_EQ(nel, 2);
    // (1, 2) = (eps, 2) and (2, 1) = (1, eps) stay because one part differs from the zero. The
    // other two positions are epsilon in both parts.
    EXPECT_EQ(std::vector<int>(ind.begin(), ind.begin() + 4), (std::vector<int>{1, 1, 2, 1}));
    EXPECT_EQ(rr[0], kEps);
    EXPECT_EQ(ri[0], 2);
    EXPECT_EQ(rr[1], 1);
    EXPECT_EQ(ri[1], kEps);
}

namespace {

// These are the arguments as dij2sp_ leaves them. After success ind and v are cut to the used
// length; after a failure they keep their full size, so a test can look for stray writes.
struct Built {
    int m, n, nel, ierr;
    std::vector<int> ind;
    std::vector<double> v;
};

// dij2sp_ on rows, columns and values given as doubles (through entier_).
Built triplets(std::vector<double> rows, std::vector<double> cols, std::vector<double> v, int m,
               int n, int work = -1) {
    const int nel = int(v.size());
    std::vector<double> ij = rows;
    ij.insert(ij.end(), cols.begin(), cols.end());
    int count = 2 * nel;
    // The conversion is done in place: the integers end up in the front half of the doubles' own
    // storage, rows first and then columns.
    entier_(&count, ij.data(), reinterpret_cast<int *>(ij.data()));
    // The -9 fill is neither a valid count nor a valid column, so an element that was never
    // written can be recognised.
    Built b{m, n, nel, -1, std::vector<int>(100, -9), v};
    // A given work only lowers the length announced to the routine; iw itself always has 100
    // elements.
    int lw = work >= 0 ? work : 100;
    std::vector<int> iw(100);
    dij2sp_(&b.m, &b.n, &b.nel, reinterpret_cast<int *>(ij.data()), b.v.data(), b.ind.data(), &lw,
            iw.data(), &b.ierr);
    // After a refusal b.m may still be -1, which is no length to resize to.
    if (b.ierr == 0) {
        b.ind.resize(size_t(b.m) + b.nel);
        b.v.resize(b.nel);
    }
    return b;
}

} // namespace

TEST(TripletBuild, RepeatedPositionsTakeTheMaximumAndEveryValueIsKept) {
    // (2,3)=1, (1,2)=eps, (2,3)=4, (2,1)=0, (2,3)=-5, (1,2)=eps
    Built b = triplets({2, 1, 2, 2, 2, 1}, {3, 2, 3, 1, 3, 2}, {1, kEps, 4, 0, -5, kEps}, -1, -1);
    ASSERT_EQ(b.ierr, 0);
    EXPECT_EQ(b.m, 2);
    EXPECT_EQ(b.n, 3);
    // The sizes of -1 were replaced by the largest row and column, 2 and 3. Row 1 keeps column 2,
    // and row 2 keeps columns 1 and 3, so six triplets become three entries.
    EXPECT_EQ(b.ind, (std::vector<int>{1, 2, 2, 1, 3}));
    expect_values(b.v, {kEps, 0, 4}, "values in storage order");

    // A NaN among repeated values wins; a given size stays.
    b = triplets({1, 1}, {1, 1}, {3, NAN}, 4, 5);
    ASSERT_EQ(b.ierr, 0);
    EXPECT_EQ(b.m, 4);
    EXPECT_EQ(b.n, 5);
    // An ordinary comparison with NaN is false, so a plain maximum could return 3 here, depending
    // on the order of its operands.
    EXPECT_TRUE(std::isnan(b.v[0]));
    EXPECT_EQ(b.ind, (std::vector<int>{1, 0, 0, 0, 1}));

    // No triplets: 0 x 0, or the given size without entries.
    b = triplets({}, {}, {}, -1, -1);
    EXPECT_EQ(b.ierr, 0);
    EXPECT_EQ(b.m, 0);
    EXPECT_EQ(b.n, 0);
    b = triplets({}, {}, {}, 2, 3);
    EXPECT_EQ(b.ierr, 0);
    // The index array is cut to m + nel = 2 + 0, which leaves just the two zero row counts.
    EXPECT_EQ(b.ind, (std::vector<int>{0, 0}));
}

TEST(TripletBuild, BadPositionsAndShortWorkAreRefusedWithoutWriting) {
    struct Case {
        const char *what;
        std::vector<double> rows, cols;
        // A size or work of -1 means not given. The expected codes are 1 for a bad position, 2 for
        // too little work and 3 for an index array too long for 32 bits.
        int m, n, work, ierr;
    };
    // Fractions, NaN, infinity and 2^31 reach the build as INT_MIN from entier_, so they fail as
    // negative positions. In the work case m = 5 and nel = 2 need 7, one more than given. In the
    // last case m + nel passes INT_MAX.
    const Case cases[] = {
        {"zero row", {1, 0}, {1, 1}, -1, -1, -1, 1},
        {"negative column", {1, 2}, {-3, 1}, -1, -1, -1, 1},
        {"fractional row", {1.5, 2}, {1, 1}, -1, -1, -1, 1},
        {"NaN column", {1, 2}, {NAN, 1}, -1, -1, -1, 1},
        {"infinite row", {kTop, 2}, {1, 1}, -1, -1, -1, 1},
        {"row of 2^31", {2147483648.0, 1}, {1, 1}, -1, -1, -1, 1},
        {"row beyond the given size", {3, 1}, {1, 1}, 2, 2, -1, 1},
        {"column beyond the given size", {1, 1}, {1, 3}, 2, 2, -1, 1},
        {"work below m + nel", {1, 5}, {1, 1}, -1, -1, 6, 2},
        {"index array beyond 32 bits", {2147483647.0, 1}, {1, 1}, -1, -1, -1, 3},
    };
    for (const Case &c : cases) {
        Built b = triplets(c.rows, c.cols, {1, 2}, c.m, c.n, c.work);
        EXPECT_EQ(b.ierr, c.ierr) << c.what;
        // The size must come back as it was passed, even when that is -1.
        EXPECT_EQ(b.m, c.m) << c.what;
        EXPECT_EQ(b.nel, 2) << c.what;
        EXPECT_TRUE(std::all_of(b.ind.begin(), b.ind.end(), [](int x) { return x == -9; }))
            << c.what;
        expect_values(b.v, {1, 2}, c.what);
    }
    // Exactly m + nel of work is enough.
    EXPECT_EQ(triplets({1, 5}, {1, 1}, {1, 2}, -1, -1, 7).ierr, 0);
}

TEST(TripletBuild, ComplexCombinesPartsAndBooleanLeavesOutFalse) {
    std::vector<int> ij = {2, 1, 2, 3, 1, 3}; // (2,3), (1,1), (2,3)
    std::vector<double> vr = {1, 5, 2}, vi = {7, kEps, 0};
    std::vector<int> ind(10, -9), iw(10);
    int m = -1, n = -1, nel = 3, lw = 10, ierr = -1;
    wij2sp_(&m, &n, &nel, ij.data(), vr.data(), vi.data(), ind.data(), &lw, iw.data(), &ierr);
    ASSERT_EQ(ierr, 0);
    ASSERT_EQ(nel, 2);
    // Rows 1 and 2 hold one entry each, in columns 1 and 3. The triplets arrived in the other
    // order, so the values are sorted along with them.
    EXPECT_EQ(std::vector<int>(ind.begin(), ind.begin() + 4), (std::vector<int>{1, 1, 1, 3}));
    EXPECT_EQ(vr[0], 5);
    EXPECT_EQ(vi[0], kEps);
    // The maxima are taken part by part over (1, 7) and (2, 0). The result (2, 7) therefore mixes
    // parts of two triplets.
    EXPECT_EQ(vr[1], 2);
    EXPECT_EQ(vi[1], 7);

    // Boolean: (1,2) false, (2,1) true, (2,1) false, (1,1) false.
    std::vector<int> lij = {1, 2, 2, 1, 2, 1, 1, 1}, lv = {0, 1, 0, 0};
    m = -1, n = -1, nel = 4;
    lij2sp_(&m, &n, &nel, lij.data(), lv.data(), ind.data(), &lw, iw.data(), &ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(m, 2); // the size counts every position, true or false
    EXPECT_EQ(n, 2);
    // Repeated booleans combine as "or": true and false at (2, 1) leave one true entry. The
    // positions that are only false vanish after they have counted for the size.
    ASSERT_EQ(nel, 1);
    EXPECT_EQ(std::vector<int>(ind.begin(), ind.begin() + 3), (std::vector<int>{0, 1, 1}));
}

TEST(NumberConversions, WholeNumbersPackInPlaceAndWidenBack) {
    std::vector<double> d = {3, -7, 0, 2147483647.0, -2147483647.0, 2.5, NAN, kTop,
                             2147483648.0, -2147483648.0};
    // INT_MIN marks what cannot be converted: a fraction, NaN, infinity or a value out of range.
    // -2147483648.0 gives the same number, so it cannot be told apart from the mark.
    const std::vector<int> want = {3, -7, 0, INT_MAX, -INT_MAX, INT_MIN, INT_MIN, INT_MIN,
                                   INT_MIN, INT_MIN};
    int n = int(d.size());
    // s and d share the same storage, so d's doubles are gone once entier_ has run.
    int *s = reinterpret_cast<int *>(d.data());
    entier_(&n, d.data(), s);
    EXPECT_EQ(std::vector<int>(s, s + n), want);
    // Widened in place again.
    int one = 1;
    // Widening in place has to run from the last element to the first. Writing d[0] first would
    // overwrite s[0] and s[1] before s[1] was read.
    int2db_(&n, s, &one, d.data(), &one);
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(d[k], double(want[k])) << k;
    // Strides, the far end first for a negative one.
    std::vector<int> x = {1, 2, 3};
    std::vector<double> y(5, 0.0);
    int three = 3, two = 2, minus = -1;
    // The stride of -1 starts at x[2], so 3, 2, 1 go to y[0], y[2] and y[4]. The gaps keep their
    // 0.0.
    int2db_(&three, x.data(), &minus, y.data(), &two);
    EXPECT_EQ(y, (std::vector<double>{3, 0, 2, 0, 1}));
}
