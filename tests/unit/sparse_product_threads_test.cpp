// The sparse products mpdspmsp_ and mpdspms_ on several threads: every output array
// (values, columns, counts, row starts, entry count, error code) holds
// the bits of one thread, also when the capacity runs out and the result
// is left incomplete; small products and a failed scratch allocation stay
// on one thread and give the same bits.
#include "tavolib.h"
#include "linalg/fast/dense_kernels.h"
#include "mptype/sparse/kernels_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Restores the thread count of the process after a test.
struct SavedThreads {
    int saved = tavo_fast_threads();
    ~SavedThreads() { tavo_fast_set_threads(saved); }
};

// Restores the scratch allocator after a test.
struct SavedAllocator {
    void *(*saved)(std::size_t, std::size_t) = tavo::sparse::allocate_zeroed;
    ~SavedAllocator() { tavo::sparse::allocate_zeroed = saved; }
};

// Restores the workers' buffer size after a test.
struct SavedBuffer {
    tavo::sparse::ProductBuffer saved = tavo::sparse::product_buffer;
    ~SavedBuffer() { tavo::sparse::product_buffer = saved; }
};

const int kCounts[] = {2, 3, 7, 16};
// Products from which the kernel uses threads.
constexpr int kThreadProducts = 1 << 19;

// The kernel form: m row counts, then the columns; values in order.
struct Sparse {
    int m = 0, n = 0;
    std::vector<int> ind;
    std::vector<double> v;
    int nel() const { return int(v.size()); }
};

// Rows of `per_row(i)` distinct random columns; values mostly finite, some
// PCZERO, NaN or +Inf at the given rates.
template <class PerRow>
Sparse random_sparse(int m, int n, PerRow per_row, unsigned seed, double odd = 0.02) {
    Sparse s;
    s.m = m;
    s.n = n;
    s.ind.assign(m, 0);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> val(-50.0, 50.0), u(0.0, 1.0);
    std::vector<int> row;
    for (int i = 0; i < m; ++i) {
        const int count = std::min(per_row(i, rng), n);
        row.clear();
        while (int(row.size()) < count) {
            const int j = int(rng() % unsigned(n)) + 1;
            if (std::find(row.begin(), row.end(), j) == row.end())
                row.push_back(j);
        }
        std::sort(row.begin(), row.end());
        s.ind[i] = count;
        for (int j : row) {
            s.ind.push_back(j);
            const double p = u(rng);
            s.v.push_back(p < odd       ? -INFINITY
                          : p < 2 * odd ? NAN
                          : p < 3 * odd ? INFINITY
                                        : std::round(val(rng) * 4) / 4); // ties between sums
        }
    }
    return s;
}

// Everything the kernel writes, from output arrays filled beforehand with
// patterns it must overwrite or leave alone.
struct Outcome {
    std::vector<double> c;
    std::vector<int> indc, rb, rc, mark;
    int nelc = 0, ierr = -1;
};

Outcome product(const Sparse &a, const Sparse &b, int cap) {
    Outcome o;
    o.c.assign(std::size_t(std::max(cap, 1)), -12345.5);
    o.indc.assign(std::size_t(a.m) + std::size_t(std::max(cap, 1)), -7);
    o.rb.assign(std::size_t(b.m) + 1, -3);
    o.rc.assign(std::size_t(a.m) + 1, -5);
    o.mark.assign(std::size_t(std::max(b.n, 1)), 9);
    std::vector<double> x(std::size_t(std::max(b.n, 1)), 1.5);
    int ma = a.m, na = a.n, nb = b.n, nela = a.nel(), nelb = b.nel();
    o.nelc = cap;
    mpdspmsp_(&ma, &na, &nb, const_cast<double *>(a.v.data()), &nela,
              const_cast<int *>(a.ind.data()), const_cast<double *>(b.v.data()), &nelb,
              const_cast<int *>(b.ind.data()), o.c.data(), &o.nelc, o.indc.data(), o.rb.data(),
              o.rc.data(), x.data(), o.mark.data(), &o.ierr);
    return o;
}

template <class T> bool same_bits(const std::vector<T> &x, const std::vector<T> &y) {
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(T)) == 0;
}

// Index of the first element whose bits differ, -1 when none.
template <class T> long first_difference(const std::vector<T> &x, const std::vector<T> &y) {
    for (std::size_t k = 0; k < std::min(x.size(), y.size()); ++k)
        if (std::memcmp(&x[k], &y[k], sizeof(T)) != 0)
            return long(k);
    return x.size() == y.size() ? -1 : long(std::min(x.size(), y.size()));
}

void expect_same(const Outcome &got, const Outcome &want) {
    EXPECT_EQ(got.ierr, want.ierr);
    EXPECT_EQ(got.nelc, want.nelc);
    EXPECT_TRUE(same_bits(got.c, want.c)) << "values differ at " << first_difference(got.c, want.c);
    EXPECT_TRUE(same_bits(got.indc, want.indc))
        << "counts or columns differ at " << first_difference(got.indc, want.indc);
    EXPECT_TRUE(same_bits(got.rb, want.rb));
    EXPECT_TRUE(same_bits(got.rc, want.rc))
        << "row starts differ at " << first_difference(got.rc, want.rc);
    if (want.ierr == 0) { // the markers end all zero
        EXPECT_TRUE(same_bits(got.mark, want.mark));
    }
}

// At most this many entries in A (x) B: each row's products, at most B's
// width.
int products_bound(const Sparse &a, const Sparse &b) {
    std::vector<long> start(std::size_t(b.m) + 1, 0);
    for (int l = 0; l < b.m; ++l)
        start[std::size_t(l) + 1] = start[std::size_t(l)] + b.ind[std::size_t(l)];
    long total = 0, k = 0;
    for (int i = 0; i < a.m; ++i) {
        long row = 0;
        for (int e = 0; e < a.ind[std::size_t(i)]; ++e, ++k)
            row += b.ind[std::size_t(a.ind[std::size_t(a.m + k)] - 1)];
        total += std::min<long>(row, b.n);
    }
    return int(std::max<long>(total, 1));
}

struct Shape {
    const char *name;
    Sparse a, b;
};

auto fixed(int count) {
    return [count](int, std::mt19937_64 &) { return count; };
}

std::vector<Shape> shapes() {
    std::vector<Shape> s;
    // Random square, narrow enough for the dense accumulator.
    s.push_back({"6000 square, 10 a row", random_sparse(6000, 6000, fixed(10), 1),
                 random_sparse(6000, 6000, fixed(10), 2)});
    // B wider than the dense accumulator's limit: hashed tables per row.
    s.push_back({"wide B", random_sparse(6000, 3000, fixed(8), 3),
                 random_sparse(3000, 200000, fixed(12), 4)});
    // Mostly empty rows of A, among them a run of 50000, the rest dense-ish;
    // B's rows of varying length, some empty.
    s.push_back({"empty rows",
                 random_sparse(300000, 5000,
                               [](int i, std::mt19937_64 &) {
                                   return i % 53 == 0 && (i < 100000 || i >= 150000) ? 60 : 0;
                               },
                               5),
                 random_sparse(5000, 5000,
                               [](int, std::mt19937_64 &r) { return int(r() % 21); }, 6)});
    // One row of A meets every row of B: its result fills B's width, far
    // more than a worker's buffer, among short rows.
    s.push_back({"one huge row",
                 random_sparse(9000, 4000,
                               [](int i, std::mt19937_64 &) { return i == 2500 ? 4000 : 6; }, 7),
                 random_sparse(4000, 100000, fixed(10), 8)});
    // All products land in few columns: many ties, results shorter than
    // the bounds.
    s.push_back({"narrow result", random_sparse(20000, 2000, fixed(10), 9),
                 random_sparse(2000, 40, fixed(9), 10)});
    return s;
}

// Each shape with the workers' usual buffers, and with small ones: rows
// that overflow an empty buffer go straight into C, and a full buffer
// waits for the chunks in it to be placed.
TEST(SparseProductThreads, GiveTheBitsOfOneThread) {
    SavedThreads keep;
    SavedBuffer keep_buffer;
    mpconst_.pczero = -INFINITY;
    const tavo::sparse::ProductBuffer buffers[] = {keep_buffer.saved, {1 << 12, 1 << 8}};
    for (const Shape &s : shapes()) {
        tavo_fast_set_threads(1);
        // Room for every product first: it tells how much the product needs.
        const Outcome probe = product(s.a, s.b, products_bound(s.a, s.b));
        ASSERT_EQ(probe.ierr, 0) << s.name;
        const int need = probe.nelc;
        ASSERT_GE(products_bound(s.a, s.b), kThreadProducts)
            << s.name << ": too small to reach the threads";
        // Enough (exactly, and with room to spare), and short at the
        // start, at two places in the middle (the second within the huge
        // row), and by one entry at the end.
        for (int cap : {need, need + 1000, 1, need / 5 * 2, need / 2, need - 1}) {
            tavo_fast_set_threads(1);
            const Outcome want = product(s.a, s.b, cap);
            ASSERT_EQ(want.ierr, cap >= need ? 0 : 1);
            for (const tavo::sparse::ProductBuffer &buffer : buffers)
                for (int threads : kCounts) {
                    SCOPED_TRACE(std::string(s.name) + ", capacity " + std::to_string(cap) +
                                 ", buffer " + std::to_string(buffer.entries) + ", " +
                                 std::to_string(threads) + " threads");
                    tavo::sparse::product_buffer = buffer;
                    ASSERT_EQ(tavo_fast_set_threads(threads), threads);
                    expect_same(product(s.a, s.b, cap), want);
                }
        }
    }
}

// Counts the scratch requests, refusing them when asked to.
int g_requests = 0;
bool g_refuse = false;
void *counting_allocate(std::size_t count, std::size_t size) {
    ++g_requests;
    return g_refuse ? nullptr : std::calloc(count, size);
}

TEST(SparseProductThreads, SmallProductsAndRefusedScratchStayOnOneThread) {
    SavedThreads keep;
    SavedAllocator keep_allocator;
    mpconst_.pczero = -INFINITY;
    tavo::sparse::allocate_zeroed = counting_allocate;
    const Sparse big_a = random_sparse(6000, 6000, fixed(10), 11);
    const Sparse big_b = random_sparse(6000, 6000, fixed(10), 12);
    // 500 000 products, just under the threads' threshold.
    const Sparse small_a = random_sparse(5000, 5000, fixed(10), 13);
    const Sparse small_b = random_sparse(5000, 5000, fixed(10), 14);
    struct Case {
        const char *name;
        const Sparse &a, &b;
        bool refuse;
        int requests; // scratch requests on 16 threads
    };
    const Case cases[] = {{"small product", small_a, small_b, false, 0},
                          {"large product", big_a, big_b, false, 1},
                          {"large product, scratch refused", big_a, big_b, true, 1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        for (int cap : {1 << 20, 1000}) {
            tavo_fast_set_threads(1);
            g_refuse = false;
            g_requests = 0;
            const Outcome want = product(k.a, k.b, cap);
            EXPECT_EQ(g_requests, 0);
            tavo_fast_set_threads(16);
            g_refuse = k.refuse;
            expect_same(product(k.a, k.b, cap), want);
            EXPECT_EQ(g_requests, k.requests);
        }
    }
}

} // namespace

// Sparse times full (mpdspms_) on threads: slices of rows with about as
// many entries each; every element of C is the bits of one thread,
// including rows met by NaN, empty rows, one very long row, a leading
// dimension larger than the rows, and a start value that is not PCZERO.
namespace {

std::vector<double> sparse_times_full(const Sparse &a, const std::vector<double> &b, int nb, int ldc,
                                      double start) {
    std::vector<double> c(std::size_t(ldc) * nb, -777.25); // rows past m stay as they were
    int ma = a.m, na = a.n, nbb = nb, nela = a.nel(), ldb = a.n, ld = ldc;
    double z = start;
    mpdspms_(&ma, &na, &nbb, const_cast<double *>(a.v.data()), &nela, const_cast<int *>(a.ind.data()),
             const_cast<double *>(b.data()), &ldb, c.data(), &ld, &z);
    return c;
}

} // namespace

TEST(SparseProductThreads, SparseTimesFullGivesTheBitsOfOneThread) {
    SavedThreads keep;
    mpconst_.pczero = -INFINITY;
    struct Case {
        const char *name;
        Sparse a;
        int nb;
    } cases[] = {
        {"even rows", random_sparse(40000, 3000, [](int, auto &) { return 10; }, 11), 6},
        {"empty rows and one long row",
         random_sparse(30000, 5000, [](int i, auto &) { return i == 17 ? 4000 : i % 3 == 0 ? 0 : 12; }, 12), 10},
        {"one column of B", random_sparse(300000, 1000, [](int i, auto &) { return 1 + i % 13; }, 13), 1},
    };
    for (const Case &k : cases) {
        std::vector<double> b(std::size_t(k.a.n) * k.nb);
        std::mt19937_64 rng(99);
        for (double &x : b)
            x = rng() % 50 == 0 ? -INFINITY : rng() % 97 == 0 ? NAN : double(rng() % 200) - 100;
        ASSERT_GE(long(k.a.nel()) * k.nb, 1L << 21) << k.name << ": too small to use threads";
        // A finite PCZERO or a NaN start sends every row through the
        // general rule instead of the plain sums.
        for (double pczero : {double(-INFINITY), -1000.0})
            for (double start : {double(-INFINITY), 3.5, double(NAN)}) {
                mpconst_.pczero = pczero;
                tavo_fast_set_threads(1);
                const std::vector<double> one = sparse_times_full(k.a, b, k.nb, k.a.m + 3, start);
                for (int threads : kCounts) {
                    tavo_fast_set_threads(threads);
                    const std::vector<double> many = sparse_times_full(k.a, b, k.nb, k.a.m + 3, start);
                    EXPECT_TRUE(same_bits(one, many)) << k.name << ", " << threads << " threads, PCZERO "
                                                      << pczero << ", start " << start;
                }
            }
    }
    mpconst_.pczero = -INFINITY;
}
