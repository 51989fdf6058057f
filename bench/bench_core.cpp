// The host's own share of a plug-in call: laying a value on the arena and
// reading it back (the marshaling every call pays twice), and a whole
// table-function call on tiny inputs, where that share dominates.
#include "vembra/core/arena.h"
#include "vembra/core/host_call.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CoreMarshalRoundTrip(benchmark::State &state) {
    const int n = int(state.range(0));
    vembra::Value v = vembra::Value::matrix(n, n);
    v.type = 257;
    for (std::size_t k = 0; k < v.re.size(); ++k)
        v.re[k] = double(k % 97);
    vembra::reset_arena();
    for (auto _ : state) {
        vembra::clear_arena();
        vembra::push_value(v);
        vembra::Value back = vembra::read_value(1);
        benchmark::DoNotOptimize(back.re.data());
    }
    vembra::clear_arena();
    state.SetBytesProcessed(state.iterations() * std::int64_t(v.re.size()) * 2 * 8);
}
BENCHMARK(BM_CoreMarshalRoundTrip)->Arg(1)->Arg(32)->Arg(256)->Arg(1024);

void BM_CoreTableCallTiny(benchmark::State &state) {
    static bool loaded = false;
    if (!loaded) {
        vembra::load_default_plugins();
        loaded = true;
    }
    const vembra::TableFunction *star = vembra::find_table_function("star");
    if (star == nullptr) {
        state.SkipWithError("no table function \"star\" loaded");
        return;
    }
    vembra::Value a = vembra::Value::matrix(2, 2);
    a.re = {-1, -2, -3, -4};
    for (auto _ : state) {
        std::vector<vembra::Value> out = vembra::call_table_function(*star, {a}, {}, 1);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CoreTableCallTiny);

} // namespace
