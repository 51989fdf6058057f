// Powers, transposition and extraction of full max-plus matrices as whole
// statements (the host lays the operands on the arena, runs impmatops_,
// reads the result back).  The power is set against the one-column-at-a-
// time recurrence it replaces; transposition and extraction against the
// amount of data they move.
#include "include/tavolib.h"
#include "host/libvembra.h"
#include "vembra/core/arena.h"
#include "vembra/core/host_call.h"

#include "statements.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using bench_statements::plugins_ready;
using bench_statements::random_maxplus;

vembra::Value run(int code, const std::vector<vembra::Value> &operands) {
    vembra::OperatorCall call;
    call.code = code;
    call.operands = operands;
    return vembra::call_algebra_operator(call);
}

// R <- A (x) R, p - 1 times, one column at a time through mpddot_: the
// recurrence the power would run without the fast product.
void power_by_columns(std::vector<double> &a, std::vector<double> &r, int n, int p) {
    std::vector<double> column(static_cast<size_t>(n));
    int one = 1;
    for (int step = 1; step < p; ++step)
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i)
                column[size_t(i)] = r[size_t(i) + size_t(j) * n];
            for (int i = 0; i < n; ++i)
                r[size_t(i) + size_t(j) * n] = mpddot_(&n, &a[size_t(i)], &n, column.data(), &one);
        }
}

void BM_MpPowerByColumns(benchmark::State &state) {
    const int n = int(state.range(0)), p = int(state.range(1));
    vembra::Value a = random_maxplus(n, n, 3);
    std::vector<double> a0(a.re.begin(), a.re.end());
    for (auto _ : state) {
        std::vector<double> r = a0;
        power_by_columns(a0, r, n, p);
        benchmark::DoNotOptimize(r.data());
    }
}

void BM_MpPowerStatement(benchmark::State &state) {
    if (!plugins_ready(state))
        return;
    const int n = int(state.range(0)), p = int(state.range(1));
    vembra::Value a = random_maxplus(n, n, 3), e = vembra::Value::scalar(p);
    for (auto _ : state) {
        vembra::Value r = run(18, {a, e});
        benchmark::DoNotOptimize(r.re.data());
    }
}

void BM_MpTransposeStatement(benchmark::State &state) {
    if (!plugins_ready(state))
        return;
    const int n = int(state.range(0));
    vembra::Value a = random_maxplus(n, n, 5);
    for (auto _ : state) {
        vembra::Value r = run(17, {a});
        benchmark::DoNotOptimize(r.re.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * n * n * 8);
}

// The indices of A(:, 1:k), as the host passes them: the whole range ':'
// and the row 1..k.
std::vector<vembra::Value> first_columns(int k) {
    vembra::Value colon = vembra::Value::matrix(-1, -1);
    colon.re = {1.0};
    vembra::Value cols = vembra::Value::matrix(1, k);
    for (int j = 0; j < k; ++j)
        cols.re[size_t(j)] = j + 1;
    return {colon, cols};
}

// A(:, 1:k) of an n x n matrix: k columns moved.
void BM_MpExtractColumnsStatement(benchmark::State &state) {
    if (!plugins_ready(state))
        return;
    const int n = int(state.range(0)), k = int(state.range(1));
    vembra::Value a = random_maxplus(n, n, 7);
    const std::vector<vembra::Value> index = first_columns(k);
    for (auto _ : state) {
        vembra::Value r = run(3, {index[0], index[1], a});
        benchmark::DoNotOptimize(r.re.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * n * k * 8);
}

void gateway_only(benchmark::State &state, int code, const std::vector<vembra::Value> &operands,
                  const vembra::Value *by_reference) {
    bench_statements::gateway_only(state, impmatops_, code, operands, by_reference);
}

void BM_MpTransposeGateway(benchmark::State &state) {
    const int n = int(state.range(0));
    vembra::Value a = random_maxplus(n, n, 5);
    gateway_only(state, 17, {a}, nullptr);
    state.SetBytesProcessed(int64_t(state.iterations()) * n * n * 8);
}

void BM_MpExtractColumnsGateway(benchmark::State &state) {
    const int n = int(state.range(0)), k = int(state.range(1));
    vembra::Value a = random_maxplus(n, n, 7);
    gateway_only(state, 3, first_columns(k), &a);
    state.SetBytesProcessed(int64_t(state.iterations()) * n * k * 8);
}

} // namespace

BENCHMARK(BM_MpTransposeGateway)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MpExtractColumnsGateway)
    ->Args({2000, 100})
    ->Args({2000, 400})
    ->Args({2000, 1600})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MpPowerByColumns)->Args({500, 8})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MpPowerStatement)->Args({500, 8})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MpTransposeStatement)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MpExtractColumnsStatement)
    ->Args({2000, 100})
    ->Args({2000, 400})
    ->Args({2000, 1600})
    ->Unit(benchmark::kMillisecond);
