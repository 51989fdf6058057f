// Sparse max-plus kernels against dense references: sums, products,
// conversion to full form and the product with maximising entries.
#include "sparse_kernels_fixture.h"

#include <map>

using namespace spk;

namespace {

// Dense max-plus product through the dense kernel (epsilon where nothing
// is stored).
std::vector<double> dense_product(const Dense &a, const Dense &b) {
    std::vector<double> c(size_t(a.m) * b.n, 0.0);
    if (a.m == 0 || b.n == 0)
        return c;
    int lda = std::max(a.m, 1), ldb = std::max(b.m, 1), ldc = a.m;
    int l = a.m, m = a.n, n = b.n;
    mpdmmul_(const_cast<double *>(a.v.data()), &lda, const_cast<double *>(b.v.data()), &ldb,
             c.data(), &ldc, &l, &m, &n);
    return c;
}

// The positions a sparse product reaches: some l with A(i, l) and B(l, j)
// both stored.
std::vector<char> reached(const Dense &a, const Dense &b) {
    std::vector<char> r(size_t(a.m) * b.n, 0);
    for (int i = 0; i < a.m; ++i)
        for (int l = 0; l < a.n; ++l)
            if (a.is_stored(i, l))
                for (int j = 0; j < b.n; ++j)
                    if (b.is_stored(l, j))
                        r[i + size_t(j) * a.m] = 1;
    return r;
}

struct Product {
    Sparse c;
    int ierr = -1;
};

Product sparse_product(Sparse &a, Sparse &b, int cap) {
    Product p;
    p.c = room(a.m, b.n, cap);
    std::vector<int> rb(b.m + 1), rc(a.m + 1), mark(std::max(b.n, 1));
    std::vector<double> x(std::max(b.n, 1));
    int ma = a.m, na = a.n, nb = b.n, nela = a.nel(), nelb = b.nel(), nelc = cap;
    mpdspmsp_(&ma, &na, &nb, a.v.data(), &nela, a.index(), b.v.data(), &nelb, b.index(),
              p.c.v.data(), &nelc, p.c.index(), rb.data(), rc.data(), x.data(), mark.data(),
              &p.ierr);
    if (p.ierr == 0) {
        p.c.v.resize(nelc);
        p.c.ind.resize(size_t(a.m) + nelc);
    }
    return p;
}

Sparse sparse_sum(Sparse &a, Sparse &b, int cap, int &ierr) {
    Sparse c = room(a.m, a.n, cap);
    int m = a.m, n = a.n, nela = a.nel(), nelb = b.nel(), nelc = cap;
    mpdspasp_(&m, &n, a.v.data(), &nela, a.index(), b.v.data(), &nelb, b.index(), c.v.data(),
              &nelc, c.index(), &ierr);
    if (ierr == 0) {
        c.v.resize(nelc);
        c.ind.resize(size_t(m) + nelc);
    }
    return c;
}

struct Shape {
    int m, n, k;         // A m x n, B n x k (sum: both m x n)
    double da, db, eps;  // densities and share of stored epsilon
};

const Shape kShapes[] = {
    {0, 4, 3, 0.5, 0.5, 0.0},   // no rows
    {3, 4, 5, 0.0, 0.0, 0.0},   // nothing stored
    {4, 3, 4, 1.0, 1.0, 1.0},   // every entry a stored epsilon
    {1, 30, 1, 0.5, 0.5, 0.1},  // a row times a column
    {7, 9, 6, 0.3, 0.4, 0.2},
    {40, 25, 35, 0.1, 0.15, 0.05},
    {25, 1, 25, 0.8, 0.8, 0.0}, // an outer product
};

} // namespace

TEST(SparseSum, EqualsElementwiseMaximumWithUnionStructure) {
    std::mt19937 rng(11);
    for (const Shape &s : kShapes) {
        Dense da = random_dense(rng, s.m, s.n, s.da, s.eps);
        Dense db = random_dense(rng, s.m, s.n, s.db, s.eps);
        Sparse a = to_sparse(da), b = to_sparse(db);
        int ierr = -1;
        Sparse c = sparse_sum(a, b, a.nel() + b.nel(), ierr);
        ASSERT_EQ(ierr, 0);
        Dense dc = from_sparse(c, c.nel());
        for (size_t k = 0; k < dc.v.size(); ++k) {
            ASSERT_EQ(dc.stored[k], da.stored[k] || db.stored[k]) << s.m << "x" << s.n;
            ASSERT_EQ(dc.v[k], std::max(da.v[k], db.v[k]));
        }
        // A (+) A is A, structure and values.
        Sparse aa = sparse_sum(a, a, a.nel(), ierr);
        ASSERT_EQ(ierr, 0);
        EXPECT_EQ(aa.ind, a.ind);
        expect_values(aa.v, a.v, "A (+) A");
    }
}

TEST(SparseSum, MergesColumnsOfOneRowInOrder) {
    // A row: (2, 5), (5, 1); B row: (1, 3), (2, 7), (4, 0), (6, -1).
    Sparse a{1, 6, {2, 2, 5}, {5, 1}, {}}, b{1, 6, {4, 1, 2, 4, 6}, {3, 7, 0, -1}, {}};
    int ierr = -1;
    Sparse c = sparse_sum(a, b, 10, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(c.ind, (std::vector<int>{5, 1, 2, 4, 5, 6}));
    expect_values(c.v, {3, 7, 0, 1, -1}, "merged row");
}

TEST(SparseSum, CapacityExactlyEnoughAndOneShort) {
    std::mt19937 rng(5);
    Sparse a = to_sparse(random_dense(rng, 6, 8, 0.4)), b = to_sparse(random_dense(rng, 6, 8, 0.4));
    int ierr = -1;
    const int need = sparse_sum(a, b, 48, ierr).nel();
    ASSERT_GT(need, 2);
    sparse_sum(a, b, need, ierr);
    EXPECT_EQ(ierr, 0);
    // One short: refused, and nothing written past the capacity.
    Sparse c = room(6, 8, need + 4);
    int m = 6, n = 8, nela = a.nel(), nelb = b.nel(), nelc = need - 1;
    mpdspasp_(&m, &n, a.v.data(), &nela, a.index(), b.v.data(), &nelb, b.index(), c.v.data(),
              &nelc, c.index(), &ierr);
    EXPECT_EQ(ierr, 1);
    for (int k = need - 1; k < need + 4; ++k) {
        EXPECT_EQ(c.v[k], 99.0);
        EXPECT_EQ(c.ind[6 + k], -7);
    }
}

TEST(SparseProduct, EqualsDenseProductWithReachedStructure) {
    std::mt19937 rng(3);
    for (const Shape &s : kShapes) {
        Dense da = random_dense(rng, s.m, s.n, s.da, s.eps);
        Dense db = random_dense(rng, s.n, s.k, s.db, s.eps);
        Sparse a = to_sparse(da), b = to_sparse(db);
        Product p = sparse_product(a, b, s.m * s.k + 1);
        ASSERT_EQ(p.ierr, 0);
        Dense dc = from_sparse(p.c, p.c.nel());
        EXPECT_EQ(dc.stored, reached(da, db)) << s.m << "x" << s.n << "x" << s.k;
        expect_values(dc.v, dense_product(da, db), "sparse product");
    }
}

TEST(SparseProduct, WideResultsAgreeWithAnOrderedReference) {
    // Wider than the dense accumulator's limit: rows of few products use
    // the hashed table; a row meeting a large part of B falls back to the
    // dense one; clustered columns collide in the table.
    const int na = 300, nb = 200000;
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> col(1, nb), val(-50, 50);
    Sparse b{na, nb, std::vector<int>(na, 0), {}, {}};
    std::vector<std::vector<std::pair<int, double>>> brows(na);
    for (int l = 0; l < na; ++l) {
        std::map<int, double> row;
        // A few long rows make one row of A meet a large part of B.
        const int count = l % 7 == 0 ? 0 : l % 5 == 1 ? 400 : 1 + l % 40;
        const int base = col(rng);
        for (int e = 0; e < count; ++e) {
            const int j = l % 3 == 0 ? std::min(nb, base + e) : col(rng); // clustered or spread
            row[j] = l % 11 == 0 ? kEps : val(rng);
        }
        for (auto [j, v] : row) {
            b.ind.push_back(j);
            b.v.push_back(v);
            brows[l].push_back({j, v});
        }
        b.ind[l] = int(row.size());
    }
    // Move the columns behind the row counts.
    std::vector<int> cols(b.ind.begin() + na, b.ind.end());
    b.ind.resize(na);
    b.ind.insert(b.ind.end(), cols.begin(), cols.end());

    const int ma = 60;
    Sparse a{ma, na, std::vector<int>(ma, 0), {}, {}};
    std::vector<int> acols;
    for (int i = 0; i < ma; ++i) {
        std::map<int, double> row;
        const int count = i == 5 ? na : i % 9; // row 6 meets every row of B
        for (int e = 0; e < count; ++e)
            row[i == 5 ? e + 1 : 1 + int(rng() % na)] = i % 13 == 0 ? kEps : val(rng);
        for (auto [l, v] : row) {
            acols.push_back(l);
            a.v.push_back(v);
        }
        a.ind[i] = int(row.size());
    }
    a.ind.insert(a.ind.end(), acols.begin(), acols.end());

    Product p = sparse_product(a, b, 400000);
    ASSERT_EQ(p.ierr, 0);
    int k = 0, ka = 0;
    for (int i = 0; i < ma; ++i) {
        std::map<int, double> want;
        for (int e = 0; e < a.ind[i]; ++e, ++ka) {
            const double va = a.v[ka];
            for (auto [j, vb] : brows[a.ind[ma + ka] - 1]) {
                const double t = (va == kEps || vb == kEps) ? kEps : va + vb;
                auto [it, fresh] = want.insert({j, t});
                if (!fresh)
                    it->second = std::max(it->second, t);
            }
        }
        ASSERT_EQ(p.c.ind[i], int(want.size())) << "row " << i + 1;
        for (auto [j, v] : want) {
            ASSERT_EQ(p.c.ind[ma + k], j) << "row " << i + 1;
            ASSERT_EQ(p.c.v[k], v) << "row " << i + 1 << " column " << j;
            ++k;
        }
    }
    EXPECT_EQ(k, p.c.nel());
}

TEST(SparseProduct, SortsColumnsMetInDecreasingOrderAndKeepsStoredEpsilon) {
    // A = [eps 2] (eps stored), B rows: (1: col 5 = 1), (2: cols 1 = 4, 3 = 6).
    Sparse a{1, 2, {2, 1, 2}, {kEps, 2}, {}};
    Sparse b{2, 5, {1, 2, 5, 1, 3}, {1, 4, 6}, {}};
    Product p = sparse_product(a, b, 3);
    ASSERT_EQ(p.ierr, 0);
    EXPECT_EQ(p.c.ind, (std::vector<int>{3, 1, 3, 5}));
    expect_values(p.c.v, {6, 8, kEps}, "row of the product");
}

TEST(SparseProduct, CapacityExactlyEnoughAndOneShort) {
    std::mt19937 rng(8);
    Sparse a = to_sparse(random_dense(rng, 9, 7, 0.3)), b = to_sparse(random_dense(rng, 7, 8, 0.3));
    const int need = sparse_product(a, b, 72).c.nel();
    ASSERT_GT(need, 3);
    EXPECT_EQ(sparse_product(a, b, need).ierr, 0);
    EXPECT_EQ(sparse_product(a, b, need - 1).ierr, 1);
    EXPECT_EQ(sparse_product(a, b, 0).ierr, 1);
}

TEST(SparseFullProducts, MatchDenseProductFromEveryStart) {
    std::mt19937 rng(21);
    for (const Shape &s : kShapes)
        for (double z : {kEps, 4.0}) {
            Dense da = random_dense(rng, s.m, s.n, s.da, s.eps);
            Dense db = random_dense(rng, s.n, s.k, s.db, s.eps);
            std::vector<double> want = dense_product(da, db);
            for (double &w : want)
                w = std::max(w, z);
            int ma = s.m, na = s.n, nb = s.k, ldc = s.m + 2, lda = std::max(s.m, 1),
                ldb = std::max(s.n, 1);
            auto strip = [&](const std::vector<double> &c) { // drop the two spare rows
                std::vector<double> r;
                for (int j = 0; j < nb; ++j)
                    for (int i = 0; i < ma; ++i)
                        r.push_back(c[i + size_t(j) * ldc]);
                return r;
            };
            // Full A times sparse B.
            Sparse b = to_sparse(db);
            std::vector<double> c(size_t(ldc) * nb + 1, 77.0);
            int nelb = b.nel();
            mpdsmsp_(&ma, &na, &nb, da.v.data(), &lda, b.v.data(), &nelb, b.index(), c.data(),
                     &ldc, &z);
            expect_values(strip(c), want, "full times sparse");
            // Sparse A times full B.
            Sparse a = to_sparse(da);
            std::fill(c.begin(), c.end(), 77.0);
            int nela = a.nel();
            mpdspms_(&ma, &na, &nb, a.v.data(), &nela, a.index(), db.v.data(), &ldb, c.data(),
                     &ldc, &z);
            expect_values(strip(c), want, "sparse times full");
        }
}

TEST(SparseFullProducts, InfinitiesAndNaNFollowTheScalarRulesInStorageOrder) {
    // x = [+inf, NaN, 2]; each row's products combine in storage order,
    // c kept when c >= t: a NaN product is kept only when nothing follows.
    std::vector<double> x = {kTop, NAN, 2};
    Sparse a{5, 3, {1, 1, 2, 2, 2, 1, 2, 3, 2, 2, 3, 1, 3},
             {kEps, kEps, 5, 1, 1, 5, 1, 0}, {}};
    struct Case {
        double z;
        std::vector<double> want;
    };
    // Rows: eps * +inf; eps * NaN; 5 + 2 then 1 + NaN; 1 + NaN then 5 + 2;
    // 1 + inf then 0 + 2.
    for (const Case &c : {Case{kEps, {kEps, kEps, NAN, 7, kTop}},
                          Case{NAN, {kEps, kEps, NAN, 7, kTop}},
                          Case{9, {9, 9, NAN, 7, kTop}}}) {
        int ma = 5, na = 3, nb = 1, nela = 8, ldb = 3, ldc = 5;
        double z = c.z;
        std::vector<double> y(5, 77.0);
        mpdspms_(&ma, &na, &nb, a.v.data(), &nela, a.index(), x.data(), &ldb, y.data(), &ldc, &z);
        expect_values(y, c.want, "sparse times a vector with infinities and NaN");
    }
}

TEST(SparseFullProducts, DualProductTakesMinimumOverStoredEntries) {
    // A = [1 2; 3 eps], B sparse 2 x 3 with (1,1) = 5, (2,1) = 1, (2,2) = 0.
    std::vector<double> a = {1, 3, 2, kEps};
    Sparse b{2, 3, {1, 2, 1, 1, 2}, {5, 1, 0}, {}};
    int ma = 2, na = 2, nb = 3, lda = 2, ldc = 2, nelb = 3;
    double z = kTop;
    std::vector<double> c(6);
    mndsmsp_(&ma, &na, &nb, a.data(), &lda, b.v.data(), &nelb, b.index(), c.data(), &ldc, &z);
    // C(1,1) = min(1+5, 2+1); C(2,1) = min(3+5, eps); column 3 has no entry.
    expect_values(c, {3, kEps, 2, kEps, kTop, kTop}, "dual product");
}

TEST(SparseResiduation, GreatestSolutionOfXTimesBBelowA) {
    std::mt19937 rng(4);
    Dense da = random_dense(rng, 5, 6, 0.7), db = random_dense(rng, 4, 6, 0.5);
    for (double &v : da.v) // unstored A entries are epsilon, stored ones finite
        (void)v;
    Sparse a = to_sparse(da), b = to_sparse(db);
    const std::vector<double> b_before = b.v;
    int ma = 5, na = 6, nb = 4, nela = a.nel(), nelb = b.nel(), ldc = 5;
    std::vector<int> w1(na + 1), w2(na), indbt(na + nelb);
    std::vector<double> bt(nelb), af(size_t(ma) * na), c(size_t(ma) * nb);
    double z = kTop;
    mpdspdrsp_(&ma, &na, &nb, a.v.data(), &nela, a.index(), b.v.data(), &nelb, b.index(),
               w1.data(), bt.data(), w2.data(), indbt.data(), af.data(), c.data(), &ldc, &z);
    expect_values(b.v, b_before, "B after the call");
    for (int i = 0; i < ma; ++i)
        for (int j = 0; j < nb; ++j) {
            double want = kTop;
            for (int l = 0; l < na; ++l)
                if (db.is_stored(j, l)) {
                    const double t = da.at(i, l) == kEps ? kEps : da.at(i, l) - db.at(j, l);
                    want = std::min(want, t);
                }
            ASSERT_EQ(c[i + j * ma], want) << i << "," << j;
        }
    // The certificate: X (x) B <= A.
    Dense x = dense(ma, nb);
    x.v = c;
    std::vector<double> xb = dense_product(x, db);
    for (size_t k = 0; k < xb.size(); ++k)
        EXPECT_LE(xb[k], da.v[k]);
}

TEST(SparseToFull, PlacesEntriesAfterEmptyRowsAndFillsEpsilon) {
    // Rows 1 and 2 empty, row 3: (3, 1) = 4, (3, 4) = eps stored; row 4: (4, 2) = 1.
    Sparse a{4, 4, {0, 0, 2, 1, 1, 4, 2}, {4, kEps, 1}, {-1, 2, kEps}};
    int m = 4, n = 4, nel = 3;
    std::vector<double> r(16, 5.0), rs(16, 5.0);
    mpdspful_(&m, &n, a.v.data(), &nel, a.index(), r.data());
    std::vector<double> want(16, kEps);
    want[2] = 4, want[7] = 1;
    expect_values(r, want, "real full form");
    std::fill(r.begin(), r.end(), 5.0);
    mpwspful_(&m, &n, a.v.data(), a.s.data(), &nel, a.index(), r.data(), rs.data());
    expect_values(r, want, "first parts");
    std::vector<double> want_s(16, kEps);
    want_s[2] = -1, want_s[7] = kEps, want_s[14] = 2;
    expect_values(rs, want_s, "second parts");
}

TEST(SparseMaximisingProduct, FirstMaximumWinsAndEmptyRowsGiveTheStart) {
    // Row 1: (1, 1) = 2, (1, 3) = 0 with x = [1, 9, 3]: sums 3, 3: column 1.
    // Row 2: empty.  Row 3: (3, 2) = -4, (3, 3) = eps stored: sums 5, -inf.
    Sparse a{3, 3, {2, 0, 2, 1, 3, 2, 3}, {2, 0, -4, kEps}, {}};
    std::vector<double> x = {1, 9, 3}, y(3), p(3), w(3);
    std::vector<int> indp(6);
    int m = 3, n = 3, nel = 4;
    double z = -100;
    mpdspmas_(&m, &n, a.v.data(), &nel, a.index(), x.data(), y.data(), &z, p.data(),
              indp.data(), w.data());
    expect_values(y, {3, -100, 5}, "y");
    expect_values(w, {2, kEps, -4}, "w");
    EXPECT_EQ(indp, (std::vector<int>{1, 1, 1, 1, 1, 2}));
    expect_values(p, {1, 1, 1}, "marker values");
}
