// Howard against LEMON's HowardMmc on random digraphs with d arcs per node
// (d = 5 and 2), heads uniform over the nodes, weights in [0, 100).
//
// Generator: a 15-bit linear congruential sequence of this file.  Up to
// 32768 nodes a head is one draw scaled to n (label "15-bit heads"); above
// that one draw reaches only 32768 distinct heads, so the head is two
// draws r1 * 32768 + r2 scaled to n (label "30-bit heads").  The weight is
// one more draw * 100 / 32768.
//
// LEMON finds the minimum cycle mean, so it gets the weights negated.  Its
// value, negated back, must equal the greatest cycle time that Howard
// finds to 1e-9 relative; otherwise the run stops with an error.  Only the
// algorithms are timed, not the building of their inputs.
#include "tavolib.h"

#include <benchmark/benchmark.h>

#include "graphs.h"

#include <lemon/howard_mmc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace {

// 15-bit draws, 0..32767.
struct Rand15 {
    unsigned long next = 20261222;
    int operator()()
    {
        next = next * 1103515245UL + 12345UL;
        return static_cast<int>((next / 65536UL) % 32768UL);
    }
};

using bench_graphs::ArcList;

// Above 32768 nodes one draw reaches too few heads: two are combined.
bool two_draw_heads(int n) { return n > 32768; }

ArcList make_policy_graph(int n, int d)
{
    ArcList g;
    g.nnodes = n;
    Rand15 draw;
    const std::size_t narcs = static_cast<std::size_t>(n) * d;
    g.ij.reserve(2 * narcs);
    g.A.reserve(narcs);
    for (int x = 0; x < n; ++x) {
        for (int e = 0; e < d; ++e) {
            long long head;
            if (two_draw_heads(n)) {
                const long long r = static_cast<long long>(draw()) * 32768 + draw();
                head = n * r / (32768LL * 32768LL);
            } else {
                head = static_cast<long long>(n) * draw() / 32768;
            }
            g.ij.push_back(x);
            g.ij.push_back(static_cast<int>(head));
            g.A.push_back(draw() * 100.0 / 32768.0);
        }
    }
    return g;
}

// The library's own generator (Make_Rand_Sparse_Matrix, 15-bit heads at
// every size): above 32768 nodes only 32768 nodes are heads, so most nodes
// are trivial strongly connected components.
ArcList make_generator_graph(int n, int d)
{
    ArcList g;
    g.nnodes = n;
    const std::size_t narcs = static_cast<std::size_t>(n) * d;
    g.ij.resize(2 * narcs);
    g.A.resize(narcs);
    Set_Rand_Seed(1);
    Make_Rand_Sparse_Matrix(n, d, g.ij.data(), g.A.data());
    return g;
}

// Argument 3 of a row: 0 this file's generator, 1 the library's.
const ArcList &policy_input(int n, int d, int generator = 0)
{
    static bench_graphs::GraphCache<std::pair<int, int>> cache[2];
    return cache[generator].get({n, d}, [n, d, generator] {
        return generator == 1 ? make_generator_graph(n, d) : make_policy_graph(n, d);
    });
}

struct HowardOutput {
    std::vector<double> chi, v;
    std::vector<int> pi;
    int iterations = 0, components = 0;
};

int run_howard(const ArcList &g, HowardOutput &out)
{
    out.chi.resize(g.nnodes);
    out.v.resize(g.nnodes);
    out.pi.resize(g.nnodes);
    return Howard(g.ij.data(), g.A.data(), g.nnodes, g.narcs(), out.chi.data(), out.v.data(),
                  out.pi.data(), &out.iterations, &out.components, 0);
}

double lemon_max_cycle_mean(const ArcList &g, bool timed, benchmark::State *state)
{
    const bench_graphs::LemonDigraph lg(g);
    using Digraph = bench_graphs::LemonDigraph::Digraph;
    double mean = 0;
    if (timed) {
        for (auto _ : *state) {
            lemon::HowardMmc<Digraph, Digraph::ArcMap<double>> mmc(lg.digraph, lg.negated);
            mmc.findCycleMean();
            mean = -mmc.cycleMean();
            benchmark::DoNotOptimize(mean);
        }
    } else {
        lemon::HowardMmc<Digraph, Digraph::ArcMap<double>> mmc(lg.digraph, lg.negated);
        mmc.findCycleMean();
        mean = -mmc.cycleMean();
    }
    return mean;
}

// Runs both once on the graph and stops the benchmark program when they
// disagree: a fast wrong answer is worth nothing.
void check_agreement(const ArcList &g, int n, int d)
{
    static std::map<const ArcList *, bool> checked;
    if (checked[&g])
        return;
    checked[&g] = true;
    HowardOutput out;
    const int code = run_howard(g, out);
    const double lemon = lemon_max_cycle_mean(g, false, nullptr);
    const double ours = *std::max_element(out.chi.begin(), out.chi.end());
    const double scale = std::max(1.0, std::fabs(lemon));
    if (code != HOWARD_OK || std::fabs(ours - lemon) > 1e-9 * scale) {
        std::fprintf(stderr,
                     "bench_howard: n=%d d=%d: Howard (code %d) gives %.17g, "
                     "LEMON HowardMmc %.17g\n",
                     n, d, code, ours, lemon);
        std::exit(1);
    }
}

const char *generator_label(const ArcList &g, int generator)
{
    if (generator == 1)
        return "Make_Rand_Sparse_Matrix";
    return two_draw_heads(g.nnodes) ? "30-bit heads" : "15-bit heads";
}

void BM_Howard(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const int d = static_cast<int>(state.range(1));
    const int generator = static_cast<int>(state.range(2));
    const ArcList &g = policy_input(n, d, generator);
    check_agreement(g, n, d);
    HowardOutput out;
    int code = 0;
    for (auto _ : state) {
        code = run_howard(g, out);
        benchmark::DoNotOptimize(out.chi.data());
    }
    if (code != HOWARD_OK)
        state.SkipWithError("Howard failed");
    state.SetLabel(generator_label(g, generator));
    state.counters["iterations"] = out.iterations;
    state.counters["components"] = out.components;
    state.counters["chi_max"] = *std::max_element(out.chi.begin(), out.chi.end());
}

void BM_Lemon_HowardMmc(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const int d = static_cast<int>(state.range(1));
    const int generator = static_cast<int>(state.range(2));
    const ArcList &g = policy_input(n, d, generator);
    check_agreement(g, n, d);
    const double mean = lemon_max_cycle_mean(g, true, &state);
    state.SetLabel(generator_label(g, generator));
    state.counters["chi_max"] = mean;
}

void policy_sizes(benchmark::internal::Benchmark *b)
{
    for (int generator : {0, 1})
        for (int d : {5, 2})
            for (int n : {10000, 100000, 1000000})
                b->Args({n, d, generator});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(BM_Howard)->Apply(policy_sizes);
BENCHMARK(BM_Lemon_HowardMmc)->Apply(policy_sizes);
