// Karp and Karp_Big against LEMON's KarpMmc on random digraphs with 5 arcs
// per node (Make_Rand_Sparse_Matrix, weights in [0, 100)).  LEMON finds the
// minimum cycle mean of the whole digraph, so it gets the weights negated;
// the "mean" counters of the rows show that both find the same value.
#include "tavolib.h"

// LEMON's maps trip GCC's maybe-uninitialized analysis inside the standard
// allocator they call.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <benchmark/benchmark.h>

#include "graphs.h"

#include <lemon/karp_mmc.h>

namespace {

using bench_graphs::ArcList;

const ArcList &karp_input(int n)
{
    static bench_graphs::GraphCache<int> cache;
    return cache.get(n, [n] {
        ArcList g;
        g.nnodes = n;
        g.ij.resize(2 * 5 * static_cast<size_t>(n));
        g.A.resize(5 * static_cast<size_t>(n));
        Set_Rand_Seed(2026);
        Make_Rand_Sparse_Matrix(n, 5, g.ij.data(), g.A.data());
        return g;
    });
}

using KarpFunction = decltype(&Karp);

// Karp or Karp_Big from node 0, the mean it finds as the row's counter.
void time_karp(benchmark::State &state, KarpFunction karp)
{
    const ArcList &g = karp_input(static_cast<int>(state.range(0)));
    double mean = 0;
    for (auto _ : state) {
        karp(g.ij.data(), g.A.data(), g.nnodes, g.narcs(), 0, &mean);
        benchmark::DoNotOptimize(mean);
    }
    state.counters["mean"] = mean;
}

void BM_Karp(benchmark::State &state)
{
    time_karp(state, Karp);
}

void BM_Karp_Big(benchmark::State &state)
{
    time_karp(state, Karp_Big);
}

void BM_Lemon_KarpMmc(benchmark::State &state)
{
    const ArcList &g = karp_input(static_cast<int>(state.range(0)));
    const bench_graphs::LemonDigraph lg(g);
    using Digraph = bench_graphs::LemonDigraph::Digraph;
    double mean = 0;
    for (auto _ : state) {
        lemon::KarpMmc<Digraph, Digraph::ArcMap<double>> mmc(lg.digraph, lg.negated);
        mmc.findCycleMean();
        mean = -mmc.cycleMean();
        benchmark::DoNotOptimize(mean);
    }
    state.counters["mean"] = mean;
}

} // namespace

BENCHMARK(BM_Karp)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Karp)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Karp_Big)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Karp_Big)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Lemon_KarpMmc)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5);
// About 10 to 40 s a run, depending on the machine: once.
BENCHMARK(BM_Lemon_KarpMmc)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
