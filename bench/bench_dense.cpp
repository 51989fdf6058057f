// Dense max-plus products and closures against the measured add-and-max
// peak of one core, a literal loop of our own, SuiteSparse:GraphBLAS
// (GrB_mxm with GrB_MAX_PLUS_SEMIRING_FP64 on full matrices, one thread)
// and Boost.Graph's Floyd-Warshall (weights negated).  The last row,
// DenseRatios, prints the ratios of the medians measured in this run.
#include "tavolib.h"
#include "linalg/fast/dense_kernels.h"

extern "C" { // the GraphBLAS header declares C functions without a guard
#include <GraphBLAS.h>
}
#include <benchmark/benchmark.h>

// Boost.Graph's edge iterators trip GCC's may-be-uninitialized analysis.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/floyd_warshall_shortest.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Matrix = std::vector<double>;
using Clock = std::chrono::steady_clock;

// Medians of the rows of this run, in seconds, and the measured peak.
std::map<std::string, double> g_median;
double g_peak_pairs_per_s = 0;

// The widest add-and-max rate of this core now, from one short pass
// (about 5 ms); 0 where there is none.
double peak_now();

double median(std::vector<double> x) {
    std::sort(x.begin(), x.end());
    return x[x.size() / 2];
}

// With `beside_peak`, each run also gets a short peak pass just before and
// just after it (outside the timing), and "%adjacent" is the median of
// each run's rate against the faster of its two passes.  The per-core
// speed of this virtual machine moves within a run, so a %peak far below
// %adjacent says the core was slower than at the run's fastest peak pass;
// the two close together and both low say the kernel itself was held up
// (by the memory and caches it shares with the machine's other work).
template <class F>
void timed(benchmark::State &state, const std::string &key, double pairs, F &&run,
           bool beside_peak = false) {
    std::vector<double> secs, shares, peaks;
    for (auto _ : state) {
        double before = 0;
        if (beside_peak) {
            state.PauseTiming();
            before = peak_now();
            state.ResumeTiming();
        }
        const auto t0 = Clock::now();
        run();
        benchmark::ClobberMemory();
        secs.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        if (beside_peak) {
            state.PauseTiming();
            peaks.push_back(std::max(before, peak_now()));
            state.ResumeTiming();
            if (peaks.back() > 0) shares.push_back(pairs / secs.back() / peaks.back());
        }
    }
    const double med = median(secs);
    g_median[key] = med;
    state.counters["pairs/s"] = benchmark::Counter(pairs / med);
    if (g_peak_pairs_per_s > 0)
        state.counters["%peak"] = benchmark::Counter(100 * pairs / med / g_peak_pairs_per_s);
    if (!shares.empty()) {
        state.counters["%adjacent"] = benchmark::Counter(100 * median(shares));
        state.counters["adjacent peak"] = benchmark::Counter(median(peaks));
    }
}

// Integer weights keep every path sum exact, so peers can be compared entry
// for entry.
Matrix random_weights(long count, int lo, int hi, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> w(lo, hi);
    Matrix x(static_cast<std::size_t>(count));
    for (double &v : x) v = w(rng);
    return x;
}

// ---- peak: independent 256-bit add and max chains, registers only ------

#if defined(__x86_64__)
__attribute__((noinline)) void add_max_chains(long iters) {
    // 12 adds and 12 maxes per pass, no chain depending on another.
    __asm__ volatile(
        "vxorpd %%ymm13,%%ymm13,%%ymm13\n\t"
        "vxorpd %%ymm14,%%ymm14,%%ymm14\n\t"
        "vxorpd %%ymm15,%%ymm15,%%ymm15\n\t"
        "1:\n\t"
        "vaddpd %%ymm13,%%ymm14,%%ymm1\n\t vmaxpd %%ymm15,%%ymm2,%%ymm2\n\t"
        "vaddpd %%ymm13,%%ymm15,%%ymm3\n\t vmaxpd %%ymm14,%%ymm4,%%ymm4\n\t"
        "vaddpd %%ymm14,%%ymm15,%%ymm5\n\t vmaxpd %%ymm13,%%ymm6,%%ymm6\n\t"
        "vaddpd %%ymm13,%%ymm14,%%ymm7\n\t vmaxpd %%ymm15,%%ymm8,%%ymm8\n\t"
        "vaddpd %%ymm13,%%ymm15,%%ymm9\n\t vmaxpd %%ymm14,%%ymm10,%%ymm10\n\t"
        "vaddpd %%ymm14,%%ymm15,%%ymm11\n\t vmaxpd %%ymm13,%%ymm12,%%ymm12\n\t"
        "vaddpd %%ymm13,%%ymm14,%%ymm1\n\t vmaxpd %%ymm15,%%ymm2,%%ymm2\n\t"
        "vaddpd %%ymm13,%%ymm15,%%ymm3\n\t vmaxpd %%ymm14,%%ymm4,%%ymm4\n\t"
        "vaddpd %%ymm14,%%ymm15,%%ymm5\n\t vmaxpd %%ymm13,%%ymm6,%%ymm6\n\t"
        "vaddpd %%ymm13,%%ymm14,%%ymm7\n\t vmaxpd %%ymm15,%%ymm8,%%ymm8\n\t"
        "vaddpd %%ymm13,%%ymm15,%%ymm9\n\t vmaxpd %%ymm14,%%ymm10,%%ymm10\n\t"
        "vaddpd %%ymm14,%%ymm15,%%ymm11\n\t vmaxpd %%ymm13,%%ymm12,%%ymm12\n\t"
        "dec %0\n\t"
        "jnz 1b\n\t"
        "vzeroupper\n\t"
        : "+r"(iters)
        :
        : "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
          "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "cc");
}
#endif

#if defined(__x86_64__)
// The fastest pass of `chains`, not the median: a loop in registers can
// only be slowed down by whatever else the machine runs.
double fastest_rate(benchmark::State &state, const std::string &key, void (*chains)(long),
                    long iters, double pairs_per_pass) {
    double fastest = 1e30;
    timed(state, key, pairs_per_pass * iters, [&] {
        const auto t0 = Clock::now();
        chains(iters);
        fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - t0).count());
    });
    const double rate = pairs_per_pass * iters / fastest;
    state.counters["pairs/s"] = benchmark::Counter(rate);
    return rate;
}
#endif

void BM_DensePeak(benchmark::State &state) {
#if defined(__x86_64__)
    if (!__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2");
        return;
    }
    g_peak_pairs_per_s = fastest_rate(state, "peak", add_max_chains, 50'000'000, 48.0);
#else
    state.SkipWithError("x86-64 only");
#endif
}
BENCHMARK(BM_DensePeak)->Unit(benchmark::kMillisecond)->Iterations(7);

// The same chains on 512-bit registers, where the core has them: the
// widest peak, which the %peak figures and the goals then use.
#if defined(__x86_64__)
__attribute__((noinline)) void add_max_chains_512(long iters) {
    __asm__ volatile(
        "vpxorq %%zmm13,%%zmm13,%%zmm13\n\t"
        "vpxorq %%zmm14,%%zmm14,%%zmm14\n\t"
        "vpxorq %%zmm15,%%zmm15,%%zmm15\n\t"
        "1:\n\t"
        "vaddpd %%zmm13,%%zmm14,%%zmm1\n\t vmaxpd %%zmm15,%%zmm2,%%zmm2\n\t"
        "vaddpd %%zmm13,%%zmm15,%%zmm3\n\t vmaxpd %%zmm14,%%zmm4,%%zmm4\n\t"
        "vaddpd %%zmm14,%%zmm15,%%zmm5\n\t vmaxpd %%zmm13,%%zmm6,%%zmm6\n\t"
        "vaddpd %%zmm13,%%zmm14,%%zmm7\n\t vmaxpd %%zmm15,%%zmm8,%%zmm8\n\t"
        "vaddpd %%zmm13,%%zmm15,%%zmm9\n\t vmaxpd %%zmm14,%%zmm10,%%zmm10\n\t"
        "vaddpd %%zmm14,%%zmm15,%%zmm11\n\t vmaxpd %%zmm13,%%zmm12,%%zmm12\n\t"
        "vaddpd %%zmm13,%%zmm14,%%zmm1\n\t vmaxpd %%zmm15,%%zmm2,%%zmm2\n\t"
        "vaddpd %%zmm13,%%zmm15,%%zmm3\n\t vmaxpd %%zmm14,%%zmm4,%%zmm4\n\t"
        "vaddpd %%zmm14,%%zmm15,%%zmm5\n\t vmaxpd %%zmm13,%%zmm6,%%zmm6\n\t"
        "vaddpd %%zmm13,%%zmm14,%%zmm7\n\t vmaxpd %%zmm15,%%zmm8,%%zmm8\n\t"
        "vaddpd %%zmm13,%%zmm15,%%zmm9\n\t vmaxpd %%zmm14,%%zmm10,%%zmm10\n\t"
        "vaddpd %%zmm14,%%zmm15,%%zmm11\n\t vmaxpd %%zmm13,%%zmm12,%%zmm12\n\t"
        "dec %0\n\t"
        "jnz 1b\n\t"
        "vzeroupper\n\t"
        : "+r"(iters)
        :
        : "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
          "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "cc");
}
#endif

void BM_DensePeak512(benchmark::State &state) {
#if defined(__x86_64__)
    if (!__builtin_cpu_supports("avx512f")) {
        state.SkipWithError("no AVX-512");
        return;
    }
    g_peak_pairs_per_s = std::max(
        g_peak_pairs_per_s, fastest_rate(state, "peak512", add_max_chains_512, 25'000'000, 96.0));
#else
    state.SkipWithError("x86-64 only");
#endif
}
BENCHMARK(BM_DensePeak512)->Unit(benchmark::kMillisecond)->Iterations(7);

double peak_now() {
#if defined(__x86_64__)
    const bool wide = __builtin_cpu_supports("avx512f");
    if (!wide && !__builtin_cpu_supports("avx2")) return 0;
    const long iters = wide ? 500'000 : 1'000'000;
    const auto t0 = Clock::now();
    (wide ? add_max_chains_512 : add_max_chains)(iters);
    return (wide ? 96.0 : 48.0) * iters / std::chrono::duration<double>(Clock::now() - t0).count();
#else
    return 0;
#endif
}

// ---- products ------------------------------------------------------------

// The kernels' thread count for one row, restored after it.  The rows
// against the one-core peak run on one thread.
struct Threads {
    int saved;
    explicit Threads(int n) : saved(tavo_fast_threads()) { tavo_fast_set_threads(n); }
    ~Threads() { tavo_fast_set_threads(saved); }
};

// Every processor this process may run on (the kernels' default).
int all_threads() {
    const int saved = tavo_fast_threads();
    const int all = tavo_fast_set_threads(0);
    tavo_fast_set_threads(saved);
    return all;
}

struct ProductInput {
    long n;
    Matrix A, B;
};
const ProductInput &product_input(long n) {
    static std::map<long, ProductInput> cache;
    auto it = cache.find(n);
    if (it == cache.end())
        it = cache.emplace(n, ProductInput{n, random_weights(n * n, -1000, 1000, 11),
                                           random_weights(n * n, -1000, 1000, 12)})
                 .first;
    return it->second;
}

void BM_Product(benchmark::State &state) {
    const long n = state.range(0);
    const ProductInput &in = product_input(n);
    Matrix C(std::size_t(n * n));
    Threads one(1);
    timed(state, "product " + std::to_string(n), double(n) * n * n,
          [&] { product(in.A.data(), int(n), int(n), in.B.data(), int(n), C.data()); }, true);
}

// Entries of a and b whose bits differ (NaN against NaN counts as equal
// when the bits are).
long differing_bits(const Matrix &a, const Matrix &b) {
    long differ = 0;
    for (std::size_t k = 0; k < a.size(); ++k)
        differ += std::memcmp(&a[k], &b[k], sizeof(double)) != 0;
    return differ;
}

// The same on every processor allowed; the entries must equal one thread's.
void BM_ProductThreads(benchmark::State &state) {
    const long n = state.range(0);
    const ProductInput &in = product_input(n);
    Matrix C(std::size_t(n * n)), one_thread(C.size());
    {
        Threads one(1);
        product(in.A.data(), int(n), int(n), in.B.data(), int(n), one_thread.data());
    }
    Threads all(all_threads());
    timed(state, "threads product " + std::to_string(n), double(n) * n * n,
          [&] { product(in.A.data(), int(n), int(n), in.B.data(), int(n), C.data()); });
    state.counters["threads"] = tavo_fast_threads();
    state.counters["entries differing from one thread"] = double(differing_bits(C, one_thread));
}
BENCHMARK(BM_ProductThreads)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();
BENCHMARK(BM_Product)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_Product)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Mpdmmul(benchmark::State &state) {
    const long n = state.range(0);
    const ProductInput &in = product_input(n);
    Matrix A = in.A, B = in.B, C(std::size_t(n * n));
    int dim = int(n);
    mpconst_.pczero = -INFINITY;
    mpconst_.pctop = INFINITY;
    Threads one(1);
    timed(state, "mpdmmul_ " + std::to_string(n), double(n) * n * n, [&] {
        mpdmmul_(A.data(), &dim, B.data(), &dim, C.data(), &dim, &dim, &dim, &dim);
    }, true);
}
BENCHMARK(BM_Mpdmmul)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_Mpdmmul)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(5);

// A^3 as the power operator runs it: two left products R <- A (x) R
// through mpdmmul_.
void power3(Matrix &A, int dim, Matrix &R, Matrix &next) {
    mpconst_.pczero = -INFINITY;
    mpconst_.pctop = INFINITY;
    R = A;
    for (int step = 1; step < 3; ++step) {
        mpdmmul_(A.data(), &dim, R.data(), &dim, next.data(), &dim, &dim, &dim, &dim);
        R.swap(next);
    }
}

// Argument 2: the number of threads, 0 for every processor allowed.
void BM_Power(benchmark::State &state) {
    const long n = state.range(0);
    Matrix A = product_input(n).A, R, next(std::size_t(n * n)), one_thread;
    {
        Threads one(1);
        power3(A, int(n), one_thread, next);
    }
    const int threads = state.range(1) > 0 ? int(state.range(1)) : all_threads();
    Threads use(threads);
    timed(state, (threads == 1 ? "power " : "threads power ") + std::to_string(n),
          2.0 * double(n) * n * n, [&] { power3(A, int(n), R, next); });
    state.counters["threads"] = tavo_fast_threads();
    state.counters["entries differing from one thread"] = double(differing_bits(R, one_thread));
}
BENCHMARK(BM_Power)->Args({2048, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Power)
    ->Name("BM_PowerThreads")
    ->Args({2048, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// The same product on the portable path (what machines without AVX2 get).
void BM_ProductPortable(benchmark::State &state) {
    const long n = state.range(0);
    const ProductInput &in = product_input(n);
    Matrix C(std::size_t(n * n));
    Threads one(1);
    const int saved = tavo_fast_isa();
    tavo_fast_select_isa(TAVO_FAST_PORTABLE);
    timed(state, "portable product " + std::to_string(n), double(n) * n * n,
          [&] { product(in.A.data(), int(n), int(n), in.B.data(), int(n), C.data()); });
    tavo_fast_select_isa(saved);
}
BENCHMARK(BM_ProductPortable)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(3);

// The literal i-j-k loop, as the product reads before any blocking.
void BM_ProductLiteralLoop(benchmark::State &state) {
    const long n = state.range(0);
    const ProductInput &in = product_input(n);
    Matrix C(std::size_t(n * n));
    timed(state, "literal product " + std::to_string(n), double(n) * n * n, [&] {
        for (long i = 0; i < n; ++i)
            for (long j = 0; j < n; ++j) {
                double best = in.A[i] + in.B[j * n];
                for (long k = 1; k < n; ++k) {
                    const double t = in.A[i + k * n] + in.B[k + j * n];
                    if (t > best) best = t;
                }
                C[i + j * n] = best;
            }
    });
}
BENCHMARK(BM_ProductLiteralLoop)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(5);

// A dense n x n GraphBLAS matrix holding the column-major x.
GrB_Matrix graphblas_full(const Matrix &x, long n) {
    std::vector<GrB_Index> I(std::size_t(n * n)), J(std::size_t(n * n));
    for (long j = 0; j < n; ++j)
        for (long i = 0; i < n; ++i) I[i + j * n] = GrB_Index(i), J[i + j * n] = GrB_Index(j);
    GrB_Matrix M;
    GrB_Matrix_new(&M, GrB_FP64, GrB_Index(n), GrB_Index(n));
    GrB_Matrix_build_FP64(M, I.data(), J.data(), x.data(), GrB_Index(n * n), GrB_PLUS_FP64);
    GxB_Matrix_Option_set(M, GxB_SPARSITY_CONTROL, GxB_FULL);
    GrB_Matrix_wait(M, GrB_MATERIALIZE);
    return M;
}

void BM_GraphBLAS_MaxPlus(benchmark::State &state) {
    const long n = state.range(0);
    // Argument 2: the number of threads, 0 for all that ours use.
    const int threads = state.range(1) > 0 ? int(state.range(1)) : all_threads();
    const ProductInput &in = product_input(n);
    // GraphBLAS may be started once per process; it stays up until exit.
    static const bool started = [] {
        GrB_init(GrB_NONBLOCKING);
        return true;
    }();
    (void)started;
    GxB_Global_Option_set(static_cast<GxB_Option_Field>(GxB_NTHREADS), threads);
    state.counters["threads"] = threads;
    GrB_Matrix A = graphblas_full(in.A, n), B = graphblas_full(in.B, n), C;
    GrB_Matrix_new(&C, GrB_FP64, GrB_Index(n), GrB_Index(n));
    const std::string key = (threads == 1 ? "graphblas " : "threads graphblas ") + std::to_string(n);
    timed(state, key, double(n) * n * n, [&] {
        GrB_mxm(C, nullptr, nullptr, GrB_MAX_PLUS_SEMIRING_FP64, A, B, nullptr);
        GrB_Matrix_wait(C, GrB_MATERIALIZE);
    });
    // Same entries as ours?
    Matrix ours(std::size_t(n * n));
    product(in.A.data(), int(n), int(n), in.B.data(), int(n), ours.data());
    long differ = 0;
    for (long j = 0; j < n; ++j)
        for (long i = 0; i < n; ++i) {
            double v = NAN;
            if (GrB_Matrix_extractElement_FP64(&v, C, GrB_Index(i), GrB_Index(j)) != GrB_SUCCESS ||
                v != ours[i + j * n])
                ++differ;
        }
    state.counters["entries differing from ours"] = benchmark::Counter(double(differ));
    GrB_Matrix_free(&A);
    GrB_Matrix_free(&B);
    GrB_Matrix_free(&C);
}
BENCHMARK(BM_GraphBLAS_MaxPlus)->Args({1024, 1})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GraphBLAS_MaxPlus)->Args({2048, 0})->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// ---- closures ------------------------------------------------------------

// A complete digraph with weights in [-10, -1]: no positive circuit, so
// every closure entry is finite.
const Matrix &star_input(long n) {
    static std::map<long, Matrix> cache;
    auto it = cache.find(n);
    if (it == cache.end()) {
        Matrix A = random_weights(n * n, -10, -1, 21);
        it = cache.emplace(n, std::move(A)).first;
    }
    return it->second;
}

void BM_Star(benchmark::State &state) {
    const long n = state.range(0);
    const Matrix &A = star_input(n);
    Matrix C(A.size());
    Threads one(1);
    timed(state, "star " + std::to_string(n), double(n) * n * n,
          [&] { matrix_star(A.data(), int(n), C.data()); }, true);
}

void BM_StarThreads(benchmark::State &state) {
    const long n = state.range(0);
    const Matrix &A = star_input(n);
    Matrix C(A.size()), one_thread(A.size());
    {
        Threads one(1);
        matrix_star(A.data(), int(n), one_thread.data());
    }
    Threads all(all_threads());
    timed(state, "threads star " + std::to_string(n), double(n) * n * n,
          [&] { matrix_star(A.data(), int(n), C.data()); });
    state.counters["threads"] = tavo_fast_threads();
    state.counters["entries differing from one thread"] = double(differing_bits(C, one_thread));
}
BENCHMARK(BM_StarThreads)
    ->Arg(1024)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->UseRealTime();
BENCHMARK(BM_Star)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Star)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Star)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StarPortable(benchmark::State &state) {
    const long n = state.range(0);
    const Matrix &A = star_input(n);
    Matrix C(A.size());
    Threads one(1);
    const int saved = tavo_fast_isa();
    tavo_fast_select_isa(TAVO_FAST_PORTABLE);
    timed(state, "portable star " + std::to_string(n), double(n) * n * n,
          [&] { matrix_star(A.data(), int(n), C.data()); });
    tavo_fast_select_isa(saved);
}
BENCHMARK(BM_StarPortable)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// product_line: one row of a 1000 x 1000 by 1000 x 1000 product.
void BM_ProductLine(benchmark::State &state) {
    const long n = state.range(0);
    const ProductInput &in = product_input(n);
    Matrix out(static_cast<std::size_t>(n));
    timed(state, "product_line " + std::to_string(n), double(n) * n, [&] {
        product_line(int(n / 2), in.A.data(), int(n), int(n), in.B.data(), int(n), out.data());
    });
}
BENCHMARK(BM_ProductLine)->Arg(1024)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The literal pivot sweep of the closure (rows outer, columns inner).
void BM_StarLiteralLoop(benchmark::State &state) {
    const long n = state.range(0);
    const Matrix &A = star_input(n);
    Matrix C(A.size());
    timed(state, "literal star " + std::to_string(n), double(n) * n * n, [&] {
        C = A;
        for (long i = 0; i < n; ++i) {
            const double s = scalar_star(C[i + i * n]);
            for (long j = 0; j < n; ++j)
                for (long k = 0; k < n; ++k)
                    C[j + k * n] = secure_max_add(C[j + k * n], C[j + i * n], C[i + k * n], s);
        }
        for (long i = 0; i < n; ++i)
            if (!(C[i + i * n] > 0)) C[i + i * n] = 0.0;
    });
}
BENCHMARK(BM_StarLiteralLoop)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BoostFloydWarshall(benchmark::State &state) {
    using namespace boost;
    using Graph = adjacency_list<vecS, vecS, directedS, no_property,
                                 property<edge_weight_t, double>>;
    const long n = state.range(0);
    const Matrix &A = star_input(n);
    Graph g{static_cast<std::size_t>(n)};
    for (long j = 0; j < n; ++j)
        for (long i = 0; i < n; ++i)
            if (i != j) add_edge(std::size_t(i), std::size_t(j), -A[i + j * n], g);
    std::vector<std::vector<double>> D(static_cast<std::size_t>(n),
                                       std::vector<double>(static_cast<std::size_t>(n)));
    timed(state, "boost floyd-warshall " + std::to_string(n), double(n) * n * n,
          [&] { floyd_warshall_all_pairs_shortest_paths(g, D); });
    Matrix ours(A.size());
    matrix_star(A.data(), int(n), ours.data());
    long differ = 0;
    for (long j = 0; j < n; ++j)
        for (long i = 0; i < n; ++i)
            if (-D[std::size_t(i)][std::size_t(j)] != ours[i + j * n] + 0.0) ++differ;
    state.counters["entries differing from ours"] = benchmark::Counter(double(differ));
}
BENCHMARK(BM_BoostFloydWarshall)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the goals -----------------------------------------------------------

void ratio_line(const char *what, const std::string &ours, const std::string &peer,
                double goal_peak_percent, double goal_ratio) {
    auto o = g_median.find(ours), p = g_median.find(peer);
    if (o == g_median.end()) {
        std::printf("%-24s not measured in this run\n", what);
        return;
    }
    const double n = std::stod(ours.substr(ours.rfind(' ') + 1));
    const double percent = g_peak_pairs_per_s > 0 ? 100 * n * n * n / o->second / g_peak_pairs_per_s : 0;
    std::printf("%-24s %8.1f ms  %5.1f%% of peak (goal %.0f%%: %s)", what, 1e3 * o->second,
                percent, goal_peak_percent, percent >= goal_peak_percent ? "met" : "NOT met");
    if (p != g_median.end()) {
        const double ratio = p->second / o->second;
        std::printf("  %6.1fx %s (goal %.0fx: %s)", ratio, peer.c_str(), goal_ratio,
                    ratio >= goal_ratio ? "met" : "NOT met");
    }
    std::printf("\n");
}

void speedup_line(const char *what, const std::string &one, const std::string &many,
                  const std::string &peer, int threads) {
    auto o = g_median.find(one), m = g_median.find(many), p = g_median.find(peer);
    if (o == g_median.end() || m == g_median.end()) {
        std::printf("%-24s not measured in this run\n", what);
        return;
    }
    const double speedup = o->second / m->second;
    std::printf("%-24s %8.1f ms  speed-up %5.2f (%s)", what, 1e3 * m->second, speedup,
                speedup >= 0.7 * threads ? "met" : "NOT met");
    if (p != g_median.end())
        std::printf("  %5.2fx %s (%s)", p->second / m->second, peer.c_str(),
                    p->second > m->second ? "faster" : "NOT faster");
    std::printf("\n");
}

void BM_DenseRatios(benchmark::State &state) {
    for (auto _ : state) {
    }
    std::printf("\nDense goals (medians of this run; widest add+max peak %.2f G pairs/s):\n",
                g_peak_pairs_per_s / 1e9);
    ratio_line("product 1024", "product 1024", "graphblas 1024", 70, 10);
    ratio_line("product 2048", "product 2048", "", 70, 0);
    ratio_line("mpdmmul_ 1024", "mpdmmul_ 1024", "graphblas 1024", 70, 10);
    ratio_line("mpdmmul_ 2048", "mpdmmul_ 2048", "", 70, 0);
    ratio_line("matrix_star 1000", "star 1000", "boost floyd-warshall 1000", 25, 5);
    ratio_line("matrix_star 1024", "star 1024", "", 70, 0);
    ratio_line("matrix_star 2048", "star 2048", "", 70, 0);
    const int threads = all_threads();
    std::printf("\nOn %d threads (goal: speed-up >= %.1f, faster than GraphBLAS on as many):\n",
                threads, 0.7 * threads);
    speedup_line("product 1024", "product 1024", "threads product 1024", "", threads);
    speedup_line("product 2048", "product 2048", "threads product 2048",
                 "threads graphblas 2048", threads);
    speedup_line("matrix_star 1024", "star 1024", "threads star 1024", "", threads);
    speedup_line("matrix_star 2048", "star 2048", "threads star 2048", "", threads);
    speedup_line("power A^3 2048", "power 2048", "threads power 2048", "", threads);
    std::fflush(stdout);
}
BENCHMARK(BM_DenseRatios)->Iterations(1);

} // namespace
