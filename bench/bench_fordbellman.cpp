// FordBellman against Boost.Graph's bellman_ford_shortest_paths (a sweep of
// every arc per pass, as FordBellman does) and LEMON's BellmanFord (an
// active-node list, a reference only) on random acyclic digraphs where node
// 0 reaches every node.  The peers find shortest paths, so they get the
// weights negated.  Arcs are listed by tail, the order in which Boost's
// adjacency list sweeps them, so all three relax in the same order.  Also
// LEMON with its digraph built in the timing (both then take an arc list),
// and one read and one copy of the arc list: what memory allows a core;
// and FordBellman on each instruction set the processor has.  Rows that
// found the same paths show the same dist_sum and pred_digest.
#include "tavolib.h"
#include "linalg/fast/dense_kernels.h"

// Boost's edge iterators trip GCC's maybe-uninitialized analysis inside
// Boost's own headers, and GCC 12's AVX-512 intrinsics pass an "undefined"
// vector as their unused merge source.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include <benchmark/benchmark.h>

#include "graphs.h"

#include <lemon/bellman_ford.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/bellman_ford_shortest_paths.hpp>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using bench_graphs::ArcList;

// Nodes are placed in a random topological order with node 0 first; every
// later node gets 5 arcs from uniformly chosen earlier nodes, so node 0
// reaches it and the depth stays logarithmic.
ArcList make_dag(int n)
{
    ArcList g;
    g.nnodes = n;
    std::mt19937_64 rng(1222);
    std::vector<int> label(n);
    std::iota(label.begin(), label.end(), 0);
    std::shuffle(label.begin() + 1, label.end(), rng);
    struct Arc {
        int tail, head;
        double w;
    };
    std::vector<Arc> arcs;
    arcs.reserve(5 * static_cast<size_t>(n));
    std::uniform_real_distribution<double> weight(0.0, 100.0);
    for (int p = 1; p < n; ++p)
        for (int a = 0; a < 5; ++a) {
            const int q = static_cast<int>(rng() % static_cast<unsigned>(p));
            arcs.push_back({label[q], label[p], weight(rng)});
        }
    std::stable_sort(arcs.begin(), arcs.end(),
                     [](const Arc &x, const Arc &y) { return x.tail < y.tail; });
    for (const Arc &arc : arcs) {
        g.ij.push_back(arc.tail);
        g.ij.push_back(arc.head);
        g.A.push_back(arc.w);
    }
    return g;
}

const ArcList &dag_input(int n)
{
    static bench_graphs::GraphCache<int> cache;
    return cache.get(n, [n] { return make_dag(n); });
}

// Start nodes of the two families on the same DAG: node 0, which reaches
// every node, or the node latest in the topological order that reaches at
// least 100 nodes (itself included), so that nearly the whole arc list is
// out of reach.
int start_node(const ArcList &g, bool few)
{
    if (!few)
        return 0;
    static std::map<int, int> cache;
    auto it = cache.find(g.nnodes);
    if (it != cache.end())
        return it->second;
    const int n = g.nnodes;
    std::vector<int> first(n + 1, 0), heads(g.narcs()), indegree(n, 0);
    for (int k = 0; k < g.narcs(); ++k) {
        ++first[g.ij[2 * k] + 1];
        ++indegree[g.ij[2 * k + 1]];
    }
    for (int x = 0; x < n; ++x)
        first[x + 1] += first[x];
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (int k = 0; k < g.narcs(); ++k)
        heads[fill[g.ij[2 * k]]++] = g.ij[2 * k + 1];
    // A topological order (Kahn), then reach counts from its end.
    std::vector<int> order, seen(n, -1);
    order.reserve(n);
    for (int x = 0; x < n; ++x)
        if (indegree[x] == 0)
            order.push_back(x);
    for (std::size_t i = 0; i < order.size(); ++i)
        for (int e = first[order[i]]; e < first[order[i] + 1]; ++e)
            if (--indegree[heads[e]] == 0)
                order.push_back(heads[e]);
    int start = 0;
    for (int i = n - 1; i >= 0; --i) {
        std::vector<int> stack{order[i]};
        seen[order[i]] = i;
        int reached = 0;
        while (!stack.empty()) {
            const int x = stack.back();
            stack.pop_back();
            ++reached;
            for (int e = first[x]; e < first[x + 1]; ++e)
                if (seen[heads[e]] != i) {
                    seen[heads[e]] = i;
                    stack.push_back(heads[e]);
                }
        }
        if (reached >= 100) {
            start = order[i];
            break;
        }
    }
    cache[n] = start;
    return start;
}

std::string family(bool few) { return few ? "about 100 nodes reachable" : "every node reachable"; }

// A digest of the predecessor of every reached node (the start node its
// own), below 10^6 so that the counter shows it whole: rows that found the
// same predecessors show the same digest.
template <class Reached, class Pred>
double pred_digest(int n, Reached reached, Pred pred_of)
{
    constexpr std::uint64_t kMod = 999983, kMul = 1000003;
    std::uint64_t h = 0;
    for (int x = 0; x < n; ++x)
        if (reached(x))
            h = ((h * kMul + static_cast<std::uint64_t>(x)) % kMod * kMul +
                 static_cast<std::uint64_t>(pred_of(x))) %
                kMod;
    return static_cast<double>(h);
}

void run_fordbellman(benchmark::State &state, const std::string &label)
{
    const ArcList &g = dag_input(static_cast<int>(state.range(0)));
    const bool few = state.range(1) != 0;
    const int s = start_node(g, few);
    std::vector<double> dist(g.nnodes);
    std::vector<int> pred(g.nnodes);
    int passes = 0;
    state.SetLabel(family(few) + label);
    for (auto _ : state) {
        const int code = FordBellman(g.ij.data(), g.A.data(), g.nnodes, g.narcs(), s, dist.data(),
                                     pred.data(), &passes);
        if (code != 0)
            state.SkipWithError("FordBellman failed");
        benchmark::DoNotOptimize(dist.data());
    }
    state.counters["passes"] = passes;
    double sum = 0;
    for (double d : dist)
        if (d > -INFINITY)
            sum += d;
    state.counters["dist_sum"] = sum;
    state.counters["pred_digest"] = pred_digest(
        g.nnodes, [&](int x) { return dist[x] > -INFINITY; }, [&](int x) { return pred[x]; });
}

void BM_FordBellman(benchmark::State &state) { run_fordbellman(state, ""); }

// The same with the check of the arc list (and the kernels) on the
// instruction set of the third argument (TAVO_FAST_PORTABLE, _AVX2 or
// _AVX512), skipped where the processor lacks it.
void BM_FordBellman_Isa(benchmark::State &state)
{
    const int want = static_cast<int>(state.range(2));
    const int saved = tavo_fast_isa();
    if (tavo_fast_select_isa(want) != want) {
        tavo_fast_select_isa(saved);
        state.SkipWithError("instruction set not supported here");
        return;
    }
    run_fordbellman(state, want == TAVO_FAST_AVX512 ? ", AVX-512"
                           : want == TAVO_FAST_AVX2 ? ", AVX2"
                                                    : ", portable");
    tavo_fast_select_isa(saved);
}

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS,
                                         boost::no_property, boost::property<boost::edge_weight_t, double>>;

void BM_Boost_BellmanFord(benchmark::State &state)
{
    const ArcList &g = dag_input(static_cast<int>(state.range(0)));
    BoostGraph graph(g.nnodes);
    for (int k = 0; k < g.narcs(); ++k)
        boost::add_edge(g.ij[2 * k], g.ij[2 * k + 1], -g.A[k], graph);
    std::vector<double> dist(g.nnodes);
    std::vector<std::size_t> pred(g.nnodes);
    for (auto _ : state) {
        const bool ok = boost::bellman_ford_shortest_paths(
            graph, boost::root_vertex(std::size_t{0})
                       .weight_map(boost::get(boost::edge_weight, graph))
                       .distance_map(dist.data())
                       .predecessor_map(pred.data()));
        if (!ok)
            state.SkipWithError("Boost found a negative circuit");
        benchmark::DoNotOptimize(dist.data());
    }
    double sum = 0;
    for (double d : dist)
        sum -= d;
    state.counters["dist_sum"] = sum;
}

void BM_Lemon_BellmanFord(benchmark::State &state)
{
    const ArcList &g = dag_input(static_cast<int>(state.range(0)));
    const bool few = state.range(1) != 0;
    const int s = start_node(g, few);
    const bench_graphs::LemonDigraph lg(g);
    using Digraph = bench_graphs::LemonDigraph::Digraph;
    double sum = 0;
    state.SetLabel(family(few));
    for (auto _ : state) {
        lemon::BellmanFord<Digraph, Digraph::ArcMap<double>> bf(lg.digraph, lg.negated);
        bf.run(lg.nodes[s]);
        benchmark::DoNotOptimize(bf.dist(lg.nodes[s]));
    }
    // Outside the timing: the sum over the reached nodes, as ours.
    lemon::BellmanFord<Digraph, Digraph::ArcMap<double>> bf(lg.digraph, lg.negated);
    bf.run(lg.nodes[s]);
    for (int x = 0; x < g.nnodes; ++x)
        if (bf.reached(lg.nodes[x]))
            sum -= bf.dist(lg.nodes[x]);
    state.counters["dist_sum"] = sum;
    state.counters["pred_digest"] = pred_digest(
        g.nnodes, [&](int x) { return bf.reached(lg.nodes[x]); },
        [&](int x) { return x == s ? s : lg.digraph.id(bf.predNode(lg.nodes[x])); });
}

// The same, with LEMON's digraph built from the arc list in the timing, as
// FordBellman takes it (LEMON checks no node number).
void BM_Lemon_BellmanFord_Built(benchmark::State &state)
{
    const ArcList &g = dag_input(static_cast<int>(state.range(0)));
    const bool few = state.range(1) != 0;
    const int s = start_node(g, few);
    using Digraph = bench_graphs::LemonDigraph::Digraph;
    state.SetLabel(family(few));
    for (auto _ : state) {
        const bench_graphs::LemonDigraph lg(g);
        lemon::BellmanFord<Digraph, Digraph::ArcMap<double>> bf(lg.digraph, lg.negated);
        bf.run(lg.nodes[s]);
        benchmark::DoNotOptimize(bf.dist(lg.nodes[s]));
    }
}

// What memory allows one core: the arc list read once (its largest number
// as unsigned, the least FordBellman's check must find, each line asked
// for 16 KB ahead as the check does) and copied once.  On one core a list
// past the caches costs at least the first row, whatever else the call
// does.  The second argument chooses AVX-512 (TAVO_FAST_AVX512) or AVX2,
// as the check has it.
#if defined(__x86_64__)
__attribute__((target("avx512f"))) unsigned largest_number(const int *ij, std::size_t count)
{
    __m512i high0 = _mm512_setzero_si512(), high1 = high0;
    std::size_t x = 0;
    for (; x + 32 <= count; x += 32) {
        if (x + 4096 + 32 <= count) {
            _mm_prefetch(reinterpret_cast<const char *>(ij + x + 4096), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char *>(ij + x + 4096 + 16), _MM_HINT_T0);
        }
        high0 = _mm512_max_epu32(high0, _mm512_loadu_si512(ij + x));
        high1 = _mm512_max_epu32(high1, _mm512_loadu_si512(ij + x + 16));
    }
    unsigned high = _mm512_reduce_max_epu32(_mm512_max_epu32(high0, high1));
    for (; x < count; ++x)
        high = std::max(high, static_cast<unsigned>(ij[x]));
    return high;
}

__attribute__((target("avx2"))) unsigned largest_number_avx2(const int *ij, std::size_t count)
{
    __m256i high0 = _mm256_setzero_si256(), high1 = high0, high2 = high0, high3 = high0;
    std::size_t x = 0;
    for (; x + 32 <= count; x += 32) {
        if (x + 4096 + 32 <= count) {
            _mm_prefetch(reinterpret_cast<const char *>(ij + x + 4096), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char *>(ij + x + 4096 + 16), _MM_HINT_T0);
        }
        const auto *v = reinterpret_cast<const __m256i *>(ij + x);
        high0 = _mm256_max_epu32(high0, _mm256_loadu_si256(v));
        high1 = _mm256_max_epu32(high1, _mm256_loadu_si256(v + 1));
        high2 = _mm256_max_epu32(high2, _mm256_loadu_si256(v + 2));
        high3 = _mm256_max_epu32(high3, _mm256_loadu_si256(v + 3));
    }
    alignas(32) unsigned lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(lanes),
                       _mm256_max_epu32(_mm256_max_epu32(high0, high1),
                                        _mm256_max_epu32(high2, high3)));
    unsigned high = *std::max_element(lanes, lanes + 8);
    for (; x < count; ++x)
        high = std::max(high, static_cast<unsigned>(ij[x]));
    return high;
}
#endif

void BM_ReadArcList(benchmark::State &state)
{
    const ArcList &g = dag_input(static_cast<int>(state.range(0)));
#if defined(__x86_64__)
    const bool avx512 = state.range(1) == TAVO_FAST_AVX512;
    if (!(avx512 ? __builtin_cpu_supports("avx512f") : __builtin_cpu_supports("avx2"))) {
        state.SkipWithError("instruction set not supported here");
        return;
    }
    state.SetLabel(avx512 ? "AVX-512" : "AVX2");
    for (auto _ : state)
        benchmark::DoNotOptimize(avx512 ? largest_number(g.ij.data(), g.ij.size())
                                        : largest_number_avx2(g.ij.data(), g.ij.size()));
#else
    state.SkipWithError("x86-64 only");
#endif
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(g.ij.size() * sizeof(int)));
}

void BM_CopyArcList(benchmark::State &state)
{
    const ArcList &g = dag_input(static_cast<int>(state.range(0)));
    std::vector<int> copy(g.ij.size(), 1);
    for (auto _ : state) {
        std::memcpy(copy.data(), g.ij.data(), g.ij.size() * sizeof(int));
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(g.ij.size() * sizeof(int)));
}

} // namespace

BENCHMARK(BM_FordBellman)->Args({100000, 0})->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_FordBellman)->Args({1000000, 0})->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_FordBellman)->Args({1000000, 1})->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_FordBellman_Isa)
    ->ArgsProduct({{1000000}, {1}, {TAVO_FAST_PORTABLE, TAVO_FAST_AVX2, TAVO_FAST_AVX512}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
// Every node reachable: the passes, not the check, take the time.
BENCHMARK(BM_FordBellman_Isa)
    ->ArgsProduct({{100000}, {0}, {TAVO_FAST_PORTABLE, TAVO_FAST_AVX2, TAVO_FAST_AVX512}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_Boost_BellmanFord)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Boost_BellmanFord)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Lemon_BellmanFord)->Args({100000, 0})->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Lemon_BellmanFord)->Args({1000000, 1})->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Lemon_BellmanFord_Built)->Args({1000000, 1})->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ReadArcList)->ArgsProduct({{1000000}, {TAVO_FAST_AVX512, TAVO_FAST_AVX2}})->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_CopyArcList)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5);
// About 30 s a run: once.
BENCHMARK(BM_Lemon_BellmanFord)->Args({1000000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
