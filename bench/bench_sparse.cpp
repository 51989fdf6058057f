// Sparse max-plus kernels: the sparse product mpdspmsp_ against
// SuiteSparse:GraphBLAS (GrB_mxm with GrB_MAX_PLUS_SEMIRING_FP64, same
// matrices, results compared), on one thread and on all the threads the
// process may use (tavo_fast_threads(), GxB_NTHREADS alike; our result
// on them compared bit for bit with one thread's), and the matrix-vector product
// mpdspms_ against the copy bandwidth of the machine measured in the same
// run.  Matrices: n x n, 10 stored entries per row at random columns, and
// for the matrix-vector product also within a band of 64 columns around
// the diagonal (x then read nearly in order).
// The last row, SparseRatios, prints the ratios of this run's medians.
#include "tavolib.h"
#include "linalg/fast/dense_kernels.h"

extern "C" { // the GraphBLAS header declares C functions without a guard
#include <GraphBLAS.h>
}
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPerRow = 10;

// A sparse matrix in the kernel form.
struct Sparse {
    int m = 0, n = 0;
    std::vector<int> ind;  // m row counts, then the columns
    std::vector<double> v; // values
    int nel() const { return int(v.size()); }
};

// n x n, kPerRow distinct random columns per row (within `band` columns
// of the diagonal when band > 0), values in [-100, 0).
const Sparse &random_sparse(int n, unsigned seed, int band = 0) {
    static std::map<std::pair<int, unsigned>, Sparse> cache;
    auto it = cache.find({n, seed});
    if (it != cache.end())
        return it->second;
    Sparse s;
    s.m = s.n = n;
    s.ind.assign(n, kPerRow);
    s.ind.reserve(size_t(n) * (kPerRow + 1));
    s.v.reserve(size_t(n) * kPerRow);
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> col(1, n);
    std::uniform_real_distribution<double> val(-100.0, 0.0);
    int row[kPerRow];
    for (int i = 0; i < n; ++i) {
        for (int e = 0; e < kPerRow; ++e) {
            int j;
            do
                j = band > 0 ? std::clamp(i + 1 - band / 2 + int(rng() % band), 1, n) : col(rng);
            while (std::find(row, row + e, j) != row + e);
            row[e] = j;
        }
        std::sort(row, row + kPerRow);
        for (int e = 0; e < kPerRow; ++e) {
            s.ind.push_back(row[e]);
            s.v.push_back(val(rng));
        }
    }
    return cache.emplace(std::make_pair(n, seed), std::move(s)).first->second;
}

std::map<std::string, double> g_median; // seconds, by row key

template <class F> void timed(benchmark::State &state, const std::string &key, F &&run) {
    std::vector<double> secs;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        run();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        secs.push_back(s);
        state.SetIterationTime(s);
    }
    std::sort(secs.begin(), secs.end());
    g_median[key] = secs[secs.size() / 2];
}

// ---- sparse times sparse ---------------------------------------------------

// Our product's result of the last run, kept for the comparison, and a
// digest of the one-thread result.
struct OurProduct {
    Sparse c;
    int nel = 0;
    unsigned long one_thread = 0;
};
std::map<int, OurProduct> g_ours;

// FNV-1a over the result's bytes (values, counts and columns).
unsigned long digest(const OurProduct &p) {
    unsigned long h = 14695981039346656037ul;
    auto add = [&h](const void *data, size_t bytes) {
        const unsigned char *b = static_cast<const unsigned char *>(data);
        for (size_t k = 0; k < bytes; ++k)
            h = (h ^ b[k]) * 1099511628211ul;
    };
    add(p.c.v.data(), size_t(p.nel) * sizeof(double));
    add(p.c.ind.data(), (p.c.ind.size() - p.c.v.size() + size_t(p.nel)) * sizeof(int));
    return h;
}

// Threads of a row: its second argument, 0 for all the process may use.
int threads_of(const benchmark::State &state) {
    return state.range(1) > 0 ? int(state.range(1)) : tavo_fast_set_threads(0);
}

std::string key_of(const char *who, int n, int threads) {
    return std::string(who) + (threads > 1 ? " threads " : " ") + std::to_string(n);
}

void BM_SparseProduct(benchmark::State &state) {
    const int n = int(state.range(0));
    const int threads = threads_of(state);
    tavo_fast_set_threads(threads);
    const Sparse &a = random_sparse(n, 1), &b = random_sparse(n, 2);
    OurProduct &out = g_ours[n];
    const long cap = long(n) * kPerRow * kPerRow;
    out.c.ind.assign(size_t(n) + cap, 0); // touched before the clock starts
    out.c.v.assign(cap, 0.0);
    std::vector<int> rb(n + 1), rc(n + 1), mark(n);
    std::vector<double> x(n);
    int ma = n, na = n, nb = n, nela = a.nel(), nelb = b.nel(), ierr = 0;
    timed(state, key_of("ours", n, threads), [&] {
        int nelc = int(cap);
        mpdspmsp_(&ma, &na, &nb, const_cast<double *>(a.v.data()), &nela,
                  const_cast<int *>(a.ind.data()), const_cast<double *>(b.v.data()), &nelb,
                  const_cast<int *>(b.ind.data()), out.c.v.data(), &nelc, out.c.ind.data(),
                  rb.data(), rc.data(), x.data(), mark.data(), &ierr);
        out.nel = nelc;
    });
    tavo_fast_set_threads(0);
    if (ierr)
        state.SkipWithError("capacity too small");
    state.counters["entries"] = double(out.nel);
    state.counters["threads"] = threads;
    if (threads == 1)
        out.one_thread = digest(out);
    else
        state.counters["bits of one thread"] = digest(out) == out.one_thread;
}

// The same on several threads, after the one-thread row of its size.
void BM_SparseProductThreads(benchmark::State &state) { BM_SparseProduct(state); }

GrB_Matrix graphblas_matrix(const Sparse &s) {
    std::vector<GrB_Index> I(s.nel()), J(s.nel());
    long k = 0;
    for (int i = 0; i < s.m; ++i)
        for (int e = 0; e < s.ind[i]; ++e, ++k) {
            I[k] = GrB_Index(i);
            J[k] = GrB_Index(s.ind[s.m + k] - 1);
        }
    GrB_Matrix M;
    GrB_Matrix_new(&M, GrB_FP64, GrB_Index(s.m), GrB_Index(s.n));
    GrB_Matrix_build_FP64(M, I.data(), J.data(), s.v.data(), GrB_Index(s.nel()), GrB_MAX_FP64);
    GrB_Matrix_wait(M, GrB_MATERIALIZE);
    return M;
}

// Entries of C that differ from ours (position or value), and the
// difference of the counts.
double compare(GrB_Matrix C, const OurProduct &ours) {
    GrB_Index nvals = 0;
    GrB_Matrix_nvals(&nvals, C);
    if (nvals != GrB_Index(ours.nel))
        return double(nvals) - ours.nel;
    std::vector<GrB_Index> I(nvals), J(nvals);
    std::vector<double> X(nvals);
    GrB_Matrix_extractTuples_FP64(I.data(), J.data(), X.data(), &nvals, C);
    // Ours row by row beside the tuples, both by row, then column.
    const Sparse &c = ours.c;
    const long nrows = long(c.ind.size()) - long(c.v.size());
    long differ = 0, k = 0, row = 0, left = 0;
    for (GrB_Index t = 0; t < nvals; ++t) {
        while (left == 0 && row < nrows)
            left = c.ind[row++];
        const long r = row - 1;
        if (GrB_Index(r) != I[t] || GrB_Index(c.ind[nrows + k] - 1) != J[t] || c.v[k] != X[t])
            ++differ;
        ++k;
        --left;
    }
    return double(differ);
}

void BM_GraphBLAS_SparseProduct(benchmark::State &state) {
    const int n = int(state.range(0));
    const int threads = threads_of(state);
    GrB_init(GrB_NONBLOCKING); // a second start is refused harmlessly
    GxB_Global_Option_set(static_cast<GxB_Option_Field>(GxB_NTHREADS), threads);
    const Sparse &a = random_sparse(n, 1), &b = random_sparse(n, 2);
    GrB_Matrix A = graphblas_matrix(a), B = graphblas_matrix(b), C;
    GrB_Matrix_new(&C, GrB_FP64, GrB_Index(n), GrB_Index(n));
    state.counters["threads"] = threads;
    timed(state, key_of("graphblas", n, threads), [&] {
        GrB_mxm(C, nullptr, nullptr, GrB_MAX_PLUS_SEMIRING_FP64, A, B, nullptr);
        GrB_Matrix_wait(C, GrB_MATERIALIZE);
    });
    auto it = g_ours.find(n);
    if (it != g_ours.end() && !it->second.c.v.empty()) {
        state.counters["entries differing from ours"] = compare(C, it->second);
        if (threads > 1)
            it->second.c = Sparse{}; // give the memory back before the next size
    }
    GrB_Matrix_free(&A);
    GrB_Matrix_free(&B);
    GrB_Matrix_free(&C);
}

// ---- sparse times a full vector, against the copy bandwidth ---------------

// Bytes of the matrix in kernel form: values, columns and row counts.
double matrix_bytes(const Sparse &s) {
    return double(s.nel()) * (sizeof(double) + sizeof(int)) + double(s.m) * sizeof(int);
}

// Arguments: n, band (0: random columns), threads (0: all).  The copy
// bandwidth below is one core's, the peer of the one-thread rows; a row on
// all threads is measured against the one-thread row of the same run.
void BM_SparseTimesVector(benchmark::State &state) {
    const int n = int(state.range(0)), band = int(state.range(1));
    const int threads = state.range(2) > 0 ? int(state.range(2)) : tavo_fast_set_threads(0);
    tavo_fast_set_threads(threads);
    const Sparse &a = random_sparse(n, band ? 5 : 3, band);
    std::vector<double> x(n), y(n);
    std::mt19937_64 rng(4);
    for (double &v : x)
        v = double(rng() % 1000);
    int ma = n, na = n, nb = 1, nela = a.nel(), ldb = n, ldc = n;
    double z = -HUGE_VAL;
    const std::string key = key_of(band ? "banded spmv" : "spmv", n, threads);
    timed(state, key, [&] {
        mpdspms_(&ma, &na, &nb, const_cast<double *>(a.v.data()), &nela,
                 const_cast<int *>(a.ind.data()), x.data(), &ldb, y.data(), &ldc, &z);
        benchmark::DoNotOptimize(y.data());
    });
    state.counters["matrix GB/s"] = matrix_bytes(a) / g_median[key] / 1e9;
    state.counters["threads"] = threads;
    g_median[key + " bytes"] = matrix_bytes(a);
    tavo_fast_set_threads(0);
}

// Copy bandwidth as STREAM counts it: bytes read plus bytes written.
void BM_CopyBandwidth(benchmark::State &state) {
    const size_t bytes = size_t(state.range(0)) << 20;
    std::vector<char> src(bytes, 1), dst(bytes, 0);
    timed(state, "copy", [&] {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
    });
    state.counters["GB/s"] = 2.0 * double(bytes) / g_median["copy"] / 1e9;
    g_median["copy bytes"] = 2.0 * double(bytes);
}

void BM_SparseRatios(benchmark::State &state) {
    for (auto _ : state) {
    }
    auto ratio = [&](const std::string &name, const std::string &x, const std::string &y) {
        if (g_median.count(x) && g_median.count(y))
            state.counters[name] = g_median[x] / g_median[y];
    };
    for (int n : {100000, 1000000}) {
        const std::string s = std::to_string(n);
        ratio("ours/graphblas " + s, "ours " + s, "graphblas " + s);
        ratio("threads: ours/graphblas " + s, "ours threads " + s, "graphblas threads " + s);
        ratio("speed-up ours " + s, "ours " + s, "ours threads " + s);
        ratio("speed-up graphblas " + s, "graphblas " + s, "graphblas threads " + s);
    }
    for (const char *who : {"spmv", "banded spmv"})
        for (int n : {1000000, 10000000}) {
            const std::string one = key_of(who, n, 1), all = key_of(who, n, 2);
            if (g_median.count("copy") && g_median.count(one))
                state.counters[one + "/copy bandwidth"] =
                    (g_median[one + " bytes"] / g_median[one]) /
                    (g_median["copy bytes"] / g_median["copy"]);
            ratio("speed-up " + one, one, all);
        }
}

} // namespace

// One run: the sizes in order, ours on one thread, then on all, then the
// peer on one and on all (the peer's rows compare with our last result;
// the last of them frees it).  Arguments: n, threads (0: all).
void timed_ms(benchmark::internal::Benchmark *b, int iterations) {
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(iterations);
}
BENCHMARK(BM_SparseProduct)->Args({100000, 1})->Apply([](auto *b) { timed_ms(b, 5); });
BENCHMARK(BM_SparseProductThreads)->Args({100000, 0})->Apply([](auto *b) { timed_ms(b, 15); });
BENCHMARK(BM_GraphBLAS_SparseProduct)->Args({100000, 1})->Apply([](auto *b) { timed_ms(b, 5); });
BENCHMARK(BM_GraphBLAS_SparseProduct)->Args({100000, 0})->Apply([](auto *b) { timed_ms(b, 15); });
BENCHMARK(BM_SparseProduct)->Args({1000000, 1})->Apply([](auto *b) { timed_ms(b, 3); });
BENCHMARK(BM_SparseProductThreads)->Args({1000000, 0})->Apply([](auto *b) { timed_ms(b, 9); });
BENCHMARK(BM_GraphBLAS_SparseProduct)->Args({1000000, 1})->Apply([](auto *b) { timed_ms(b, 3); });
BENCHMARK(BM_GraphBLAS_SparseProduct)->Args({1000000, 0})->Apply([](auto *b) { timed_ms(b, 9); });
BENCHMARK(BM_CopyBandwidth)->Arg(512)->Apply([](auto *b) { timed_ms(b, 10); });
BENCHMARK(BM_SparseTimesVector)->Args({1000000, 0, 1})->Args({1000000, 0, 0})->Apply([](auto *b) { timed_ms(b, 20); });
BENCHMARK(BM_SparseTimesVector)->Args({10000000, 0, 1})->Args({10000000, 0, 0})->Apply([](auto *b) { timed_ms(b, 10); });
BENCHMARK(BM_SparseTimesVector)->Args({10000000, 64, 1})->Args({10000000, 64, 0})->Apply([](auto *b) { timed_ms(b, 10); });
BENCHMARK(BM_SparseRatios)->Iterations(1);
