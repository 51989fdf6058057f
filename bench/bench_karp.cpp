// Karp and Karp_Big against LEMON's KarpMmc on random digraphs with 5 arcs
// per node (Make_Rand_Sparse_Matrix, weights in [0, 100)).  LEMON finds the
// minimum cycle mean of the whole digraph, so it gets the weights negated;
// the "mean" counters of the rows show that both find the same value.
#include "tavolib.h"

// LEMON's maps trip GCC's maybe-uninitialized analysis inside the standard
// allocator they call.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <benchmark/benchmark.h>
#include <lemon/bits/default_map.h>
#include <lemon/bits/vector_map.h>
#include <lemon/smart_graph.h>

#include <vector>

// Node maps of arcs as VectorMaps, exactly as bench_howard.cpp declares
// them: the benchmarks share one executable, so LEMON's map types must be
// the same in every file that uses them.
namespace lemon {
template <typename G, typename I> struct DefaultMapSelector<G, I, SmartDigraphBase::Arc> {
    typedef VectorMap<G, I, SmartDigraphBase::Arc> Map;
};
template <typename G, typename I>
struct DefaultMapSelector<G, I, std::vector<SmartDigraphBase::Arc>> {
    typedef VectorMap<G, I, std::vector<SmartDigraphBase::Arc>> Map;
};
} // namespace lemon

#include <lemon/karp_mmc.h>

#include <map>
#include <memory>
#include <vector>

namespace {

struct KarpInput {
    int nnodes = 0;
    std::vector<int> ij;
    std::vector<double> A;
    int narcs() const { return static_cast<int>(A.size()); }
};

const KarpInput &karp_input(int n)
{
    static std::map<int, std::unique_ptr<KarpInput>> cache;
    std::unique_ptr<KarpInput> &slot = cache[n];
    if (!slot) {
        slot = std::make_unique<KarpInput>();
        slot->nnodes = n;
        slot->ij.resize(2 * 5 * static_cast<size_t>(n));
        slot->A.resize(5 * static_cast<size_t>(n));
        Set_Rand_Seed(2026);
        Make_Rand_Sparse_Matrix(n, 5, slot->ij.data(), slot->A.data());
    }
    return *slot;
}

void BM_Karp(benchmark::State &state)
{
    const KarpInput &g = karp_input(static_cast<int>(state.range(0)));
    double mean = 0;
    for (auto _ : state) {
        Karp(g.ij.data(), g.A.data(), g.nnodes, g.narcs(), 0, &mean);
        benchmark::DoNotOptimize(mean);
    }
    state.counters["mean"] = mean;
}

void BM_Karp_Big(benchmark::State &state)
{
    const KarpInput &g = karp_input(static_cast<int>(state.range(0)));
    double mean = 0;
    for (auto _ : state) {
        Karp_Big(g.ij.data(), g.A.data(), g.nnodes, g.narcs(), 0, &mean);
        benchmark::DoNotOptimize(mean);
    }
    state.counters["mean"] = mean;
}

void BM_Lemon_KarpMmc(benchmark::State &state)
{
    const KarpInput &g = karp_input(static_cast<int>(state.range(0)));
    lemon::SmartDigraph digraph;
    std::vector<lemon::SmartDigraph::Node> nodes;
    digraph.reserveNode(g.nnodes);
    digraph.reserveArc(g.narcs());
    for (int x = 0; x < g.nnodes; ++x)
        nodes.push_back(digraph.addNode());
    lemon::SmartDigraph::ArcMap<double> cost(digraph);
    for (int k = 0; k < g.narcs(); ++k)
        cost[digraph.addArc(nodes[g.ij[2 * k]], nodes[g.ij[2 * k + 1]])] = -g.A[k];
    double mean = 0;
    for (auto _ : state) {
        lemon::KarpMmc<lemon::SmartDigraph, lemon::SmartDigraph::ArcMap<double>> mmc(digraph, cost);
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
