// The whole-statement cost of a max-plus product C = A * B: the host lays
// both operands on the arena, runs impmatops_ (which moves the operands
// up and calls mpdmmul_) and reads the result back, against the bare
// kernel on the same data.
#include "include/tavolib.h"
#include "vembra/core/host_call.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

vembra::Value random_maxplus(int n, unsigned seed) {
    vembra::Value v = vembra::Value::matrix(n, n);
    v.type = 257;
    unsigned s = seed;
    for (double &x : v.re) {
        s = s * 1103515245u + 12345u;
        unsigned r = (s >> 8) % 1000;
        x = r < 100 ? -INFINITY : double(r) / 10.0;
    }
    return v;
}

void ensure_plugins() {
    static bool loaded = false;
    if (!loaded) {
        vembra::load_default_plugins();
        loaded = true;
    }
}

void BM_MpProductBareKernel(benchmark::State &state) {
    int n = int(state.range(0));
    vembra::Value a = random_maxplus(n, 1), b = random_maxplus(n, 2);
    std::vector<double> c(size_t(n) * n);
    for (auto _ : state) {
        mpdmmul_(a.re.data(), &n, b.re.data(), &n, c.data(), &n, &n, &n, &n);
        benchmark::DoNotOptimize(c.data());
    }
}

void BM_MpProductStatement(benchmark::State &state) {
    ensure_plugins();
    if (!vembra::have_gateway("impmatops_")) {
        state.SkipWithError("tavolib plug-in not found (set VEMBRA_PLUGINS)");
        return;
    }
    int n = int(state.range(0));
    vembra::Value a = random_maxplus(n, 1), b = random_maxplus(n, 2);
    for (auto _ : state) {
        state.PauseTiming();
        vembra::OperatorCall call;
        call.code = 8;
        call.operands = {a, b};
        state.ResumeTiming();
        vembra::Value c = vembra::call_algebra_operator(call);
        benchmark::DoNotOptimize(c.re.data());
    }
}

} // namespace

BENCHMARK(BM_MpProductBareKernel)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MpProductStatement)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
