// The whole-statement cost of a max-plus product C = A * B: the host lays
// both operands on the arena, runs impmatops_ (which moves the operands
// up and calls mpdmmul_) and reads the result back, against the bare
// kernel on the same data.
#include "include/tavolib.h"
#include "vembra/core/host_call.h"

#include "statements.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using bench_statements::plugins_ready;
using bench_statements::random_maxplus;

void BM_MpProductBareKernel(benchmark::State &state) {
    int n = int(state.range(0));
    vembra::Value a = random_maxplus(n, n, 1), b = random_maxplus(n, n, 2);
    std::vector<double> c(size_t(n) * n);
    for (auto _ : state) {
        mpdmmul_(a.re.data(), &n, b.re.data(), &n, c.data(), &n, &n, &n, &n);
        benchmark::DoNotOptimize(c.data());
    }
}

void BM_MpProductStatement(benchmark::State &state) {
    if (!plugins_ready(state))
        return;
    int n = int(state.range(0));
    vembra::Value a = random_maxplus(n, n, 1), b = random_maxplus(n, n, 2);
    bench_statements::statement_only(state, 8, {a, b});
}

} // namespace

BENCHMARK(BM_MpProductBareKernel)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MpProductStatement)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
