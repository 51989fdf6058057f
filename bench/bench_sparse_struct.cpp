// The host's sparse structure routines on n x n matrices with 10 stored
// entries per row at random columns: transposition (dspt_), side-by-side
// concatenation (dspcsp_) and the extraction of k columns (dspe2_), beside
// a copy of the matrix's bytes in the same run (the floor of any routine
// that writes every entry once).  The stored form keeps rows, so an
// extraction of columns visits every row: it costs the rows plus, per
// row, the cheaper of walking it and one search per listed column.
#include "host/vembra_numerics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {

constexpr int kPerRow = 10;

struct Sparse {
    int m = 0, n = 0;
    std::vector<int> ind;
    std::vector<double> v;
    int nel() const { return int(v.size()); }
};

const Sparse &random_sparse(int n) {
    static std::map<int, Sparse> cache;
    auto it = cache.find(n);
    if (it != cache.end())
        return it->second;
    Sparse s;
    s.m = s.n = n;
    s.ind.assign(size_t(n), kPerRow);
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<int> col(1, n);
    for (int i = 0; i < n; ++i) {
        int row[kPerRow];
        for (int e = 0; e < kPerRow; ++e) {
            int j;
            do
                j = col(rng);
            while (std::find(row, row + e, j) != row + e);
            row[e] = j;
        }
        std::sort(row, row + kPerRow);
        for (int e = 0; e < kPerRow; ++e) {
            s.ind.push_back(row[e]);
            s.v.push_back(-double(rng() % 100));
        }
    }
    return cache.emplace(n, std::move(s)).first->second;
}

void set_counters(benchmark::State &state, const Sparse &s) { state.counters["nnz"] = s.nel(); }

void BM_CopyBytes(benchmark::State &state) {
    const Sparse &s = random_sparse(int(state.range(0)));
    std::vector<int> ind(s.ind.size());
    std::vector<double> v(s.v.size());
    for (auto _ : state) {
        std::memcpy(ind.data(), s.ind.data(), s.ind.size() * sizeof(int));
        std::memcpy(v.data(), s.v.data(), s.v.size() * sizeof(double));
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    set_counters(state, s);
}

void BM_Transpose(benchmark::State &state) {
    Sparse s = random_sparse(int(state.range(0)));
    int nel = s.nel();
    std::vector<int> ptr(size_t(s.m) + 1), work(size_t(s.n) + 1), indt(size_t(s.n + nel));
    std::vector<double> at(static_cast<size_t>(nel));
    for (auto _ : state) {
        dspt_(&s.m, &s.n, s.v.data(), &nel, s.ind.data(), ptr.data(), at.data(), work.data(), indt.data());
        benchmark::DoNotOptimize(at.data());
    }
    set_counters(state, s);
}

void BM_ConcatSideBySide(benchmark::State &state) {
    Sparse s = random_sparse(int(state.range(0)));
    int nel = s.nel(), dir = 0, count = 0;
    std::vector<int> indc(size_t(s.m + 2 * nel));
    std::vector<double> c(size_t(2 * nel));
    for (auto _ : state) {
        dspcsp_(&dir, &s.m, &s.n, s.v.data(), &nel, s.ind.data(), &s.m, &s.n, s.v.data(), &nel, s.ind.data(),
                c.data(), &count, indc.data());
        benchmark::DoNotOptimize(c.data());
    }
    set_counters(state, s);
}

// S(:, cols) with k increasing columns spread over the matrix.
void BM_ExtractColumns(benchmark::State &state) {
    Sparse s = random_sparse(int(state.range(0)));
    const int k = int(state.range(1));
    std::vector<int> cols;
    for (int q = 0; q < k; ++q)
        cols.push_back(1 + int((long long)q * s.n / k));
    int nel = s.nel(), all = -1, nc = k, mr = 0, nr = 0, ierr = 0;
    std::vector<int> rows(1), work(size_t(s.m + s.n) + 2), indr(size_t(s.m + nel));
    std::vector<double> r(static_cast<size_t>(nel));
    for (auto _ : state) {
        int cap = nel;
        dspe2_(&s.m, &s.n, s.v.data(), &nel, s.ind.data(), rows.data(), &all, cols.data(), &nc, &mr, &nr,
               r.data(), &cap, indr.data(), work.data(), &ierr);
        benchmark::DoNotOptimize(r.data());
        state.counters["moved"] = cap;
    }
    set_counters(state, s);
}

} // namespace

BENCHMARK(BM_CopyBytes)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Transpose)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConcatSideBySide)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractColumns)
    ->Args({100000, 10})
    ->Args({100000, 10000})
    ->Args({1000000, 10})
    ->Args({1000000, 100000})
    ->Unit(benchmark::kMillisecond);
