// statements.h -- the set-up of the benchmarks that time whole max-plus
// statements through the host: random max-plus operands and the one load
// of the plug-ins.
#pragma once

#include "host/libvembra.h"
#include "vembra/core/arena.h"
#include "vembra/core/host_call.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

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

// One whole operator statement through the host, the operands' copies
// made outside the timing: what a user's `C = A op B` costs.
inline void statement_only(benchmark::State &state, int code, const std::vector<vembra::Value> &operands) {
    for (auto _ : state) {
        state.PauseTiming();
        vembra::OperatorCall call;
        call.code = code;
        call.operands = operands;
        state.ResumeTiming();
        vembra::Value c = vembra::call_algebra_operator(call);
        benchmark::DoNotOptimize(c.re.data());
    }
}

// Times `gateway` alone on what `lay` puts on a fresh arena outside the
// timing.
template <typename Lay> void time_gateway(benchmark::State &state, int (*gateway)(), int code, Lay lay) {
    for (auto _ : state) {
        state.PauseTiming();
        vembra::reset_arena();
        lay();
        com_.call_failed = 0;
        com_.function_number = code;
        com_.rhs_count = vstk_.stack_top;
        com_.lhs_count = 1;
        state.ResumeTiming();
        gateway();
        benchmark::DoNotOptimize(stack_.data);
    }
}

// One operator gateway alone: the operands are laid on the arena outside
// the timing (the matrix of an extraction in the named area, passed by
// reference), so only the gateway's own work is timed.
inline void gateway_only(benchmark::State &state, int (*gateway)(), int code,
                         const std::vector<vembra::Value> &operands, const vembra::Value *by_reference) {
    time_gateway(state, gateway, code, [&] {
        int named = by_reference ? vembra::write_named(*by_reference) : 0;
        for (const vembra::Value &v : operands)
            vembra::push_value(v);
        if (by_reference)
            vembra::push_reference(named);
    });
}

// One operator gateway alone on operands that are all named variables
// passed by reference, as the host passes named operands of +, .+, *, '.
inline void gateway_by_reference(benchmark::State &state, int (*gateway)(), int code,
                                 const std::vector<const vembra::Value *> &named) {
    time_gateway(state, gateway, code, [&] {
        std::vector<int> slots;
        for (const vembra::Value *v : named)
            slots.push_back(vembra::write_named(*v));
        for (int k : slots)
            vembra::push_reference(k);
    });
}

} // namespace bench_statements
