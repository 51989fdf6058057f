// statements.h -- the set-up of the benchmarks that time whole max-plus
// statements through the host: random max-plus operands and the one load
// of the plug-ins.
#pragma once

#include "vembra/core/host_call.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace bench_statements {

// An m x n max-plus matrix (type 257) from a fixed linear congruential
// sequence of `seed`: about one entry in ten is -Inf, the rest lie in
// 0..99.9 in steps of 0.1.
inline vembra::Value random_maxplus(int m, int n, unsigned seed) {
    vembra::Value v = vembra::Value::matrix(m, n);
    v.type = 257;
    unsigned s = seed;
    for (double &x : v.re) {
        s = s * 1103515245u + 12345u;
        unsigned r = (s >> 8) % 1000;
        x = r < 100 ? -INFINITY : double(r) / 10.0;
    }
    return v;
}

// Loads the plug-ins on first use; false (the row skipped with the reason)
// when the tavolib gateway is not there.
inline bool plugins_ready(benchmark::State &state) {
    static bool loaded = false;
    if (!loaded) {
        vembra::load_default_plugins();
        loaded = true;
    }
    if (!vembra::have_gateway("impmatops_")) {
        state.SkipWithError("tavolib plug-in not found (set VEMBRA_PLUGINS)");
        return false;
    }
    return true;
}

} // namespace bench_statements
