// Sparse max-plus statements through the host against the bare kernels:
// S * T as a whole statement (the host lays both operands on the arena,
// impspops_ runs mpdspmsp_ in the free space and moves the result down,
// the host reads it back) against mpdspmsp_ alone on the same data; and
// the gateway alone for transposition, concatenation and the extraction
// of k columns, whose cost should follow the entries they move.
#include "include/tavolib.h"
#include "host/libvembra.h"
#include "vembra/core/arena.h"
#include "vembra/core/host_call.h"

#include "statements.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using bench_statements::plugins_ready;

// An n x n sparse max-plus matrix with `per_row` entries in every row,
// columns and values from a fixed linear congruential sequence.
vembra::Value random_sparse(int m, int n, int per_row, unsigned seed) {
    vembra::Value v;
    v.kind = vembra::Kind::Sparse;
    v.type = 261;
    v.rows = m;
    v.cols = n;
    v.row_count.assign(size_t(m), 0);
    unsigned s = seed;
    std::vector<int> row;
    for (int i = 0; i < m; ++i) {
        row.clear();
        while (int(row.size()) < std::min(per_row, n)) {
            s = s * 1103515245u + 12345u;
            const int c = int((s >> 4) % unsigned(n)) + 1;
            if (std::find(row.begin(), row.end(), c) == row.end())
                row.push_back(c);
        }
        std::sort(row.begin(), row.end());
        v.row_count[size_t(i)] = int(row.size());
        for (int c : row) {
            v.col_index.push_back(c);
            s = s * 1103515245u + 12345u;
            v.re.push_back(double((s >> 8) % 1000) / 10.0);
        }
    }
    return v;
}

// The kernel form of a sparse value: row counts, then column indices.
std::vector<int> index_array(const vembra::Value &v) {
    std::vector<int> ind = v.row_count;
    ind.insert(ind.end(), v.col_index.begin(), v.col_index.end());
    return ind;
}

// Room for the largest statement: two operands of 10^6 entries and a
// product of up to 10^7.
void big_stack() {
    static bool done = false;
    if (!done) {
        vembra::set_stack_size((std::int64_t(1) << 28) - 1);
        done = true;
    }
}

void BM_SpProductBareKernel(benchmark::State &state) {
    int n = int(state.range(0));
    vembra::Value a = random_sparse(n, n, 10, 1), b = random_sparse(n, n, 10, 2);
    std::vector<int> ia = index_array(a), ib = index_array(b);
    int nela = int(a.re.size()), nelb = int(b.re.size());
    const int capacity = n * 100;
    const size_t rows = static_cast<size_t>(n), room = static_cast<size_t>(capacity);
    std::vector<double> c(room), x(rows);
    std::vector<int> ic(rows + room), rb(rows + 1), rc(rows + 1), mark(rows);
    for (auto _ : state) {
        int nelc = capacity, ierr = 0;
        mpdspmsp_(&n, &n, &n, a.re.data(), &nela, ia.data(), b.re.data(), &nelb, ib.data(), c.data(),
                  &nelc, ic.data(), rb.data(), rc.data(), x.data(), mark.data(), &ierr);
        benchmark::DoNotOptimize(c.data());
        if (ierr != 0)
            state.SkipWithError("capacity");
    }
}

void BM_SpProductStatement(benchmark::State &state) {
    if (!plugins_ready(state))
        return;
    big_stack();
    const int n = int(state.range(0));
    vembra::Value a = random_sparse(n, n, 10, 1), b = random_sparse(n, n, 10, 2);
    bench_statements::statement_only(state, 8, {a, b});
}

void gateway_only(benchmark::State &state, int code, const std::vector<vembra::Value> &operands,
                  const vembra::Value *by_reference) {
    big_stack();
    bench_statements::gateway_only(state, impspops_, code, operands, by_reference);
}

// S * T in impspops_ alone: the kernel in the free space and the result
// moved into operand 1's slot.
void BM_SpProductGateway(benchmark::State &state) {
    const int n = int(state.range(0));
    vembra::Value a = random_sparse(n, n, 10, 1), b = random_sparse(n, n, 10, 2);
    gateway_only(state, 7, {a, b}, nullptr);
}

// S' of an n x n matrix with `per_row` entries per row.
void BM_SpTransposeGateway(benchmark::State &state) {
    const int n = int(state.range(0)), per_row = int(state.range(1));
    vembra::Value a = random_sparse(n, n, per_row, 5);
    gateway_only(state, 5, {a}, nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * (int64_t(n) * per_row + 2 * n));
}

// [S, T] of two n x n matrices.
void BM_SpConcatGateway(benchmark::State &state) {
    const int n = int(state.range(0)), per_row = int(state.range(1));
    vembra::Value a = random_sparse(n, n, per_row, 6), b = random_sparse(n, n, per_row, 7);
    gateway_only(state, 1, {a, b}, nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * (2 * int64_t(n) * per_row + 2 * n));
}

// S(:, 1:k) of an m x n matrix with `per_row` entries in every row.
void BM_SpExtractColumnsGateway(benchmark::State &state) {
    const int m = int(state.range(0)), n = int(state.range(1)), per_row = int(state.range(2));
    const int k = int(state.range(3));
    vembra::Value a = random_sparse(m, n, per_row, 8);
    vembra::Value colon = vembra::Value::matrix(-1, -1);
    colon.re = {1.0};
    vembra::Value cols = vembra::Value::matrix(1, k);
    for (int j = 0; j < k; ++j)
        cols.re[size_t(j)] = j + 1;
    gateway_only(state, 3, {colon, cols}, &a);
    // Entries moved: about per_row * k / n in every row.
    state.counters["moved"] = double(m) * per_row * k / n;
}

} // namespace

BENCHMARK(BM_SpProductBareKernel)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpProductStatement)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpProductGateway)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpTransposeGateway)
    ->Args({100000, 5})
    ->Args({400000, 5})
    ->Args({1600000, 5})
    ->Args({400000, 20})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpConcatGateway)
    ->Args({100000, 5})
    ->Args({400000, 5})
    ->Args({1600000, 5})
    ->Args({400000, 20})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpExtractColumnsGateway)
    ->Args({100000, 100000, 10, 100})
    ->Args({100000, 100000, 10, 10000})
    ->Args({100000, 100000, 10, 100000})
    ->Args({5000, 1000000, 200, 1000})
    ->Args({5000, 1000000, 200, 100000})
    ->Args({5000, 1000000, 200, 1000000})
    ->Unit(benchmark::kMillisecond);
