// mpeig's export against the bare Howard call on the same graph, and the
// critical graph after it.
//
// Matrix: n rows with 5 entries each, columns uniform over the n nodes
// (std::mt19937, seed 2026), weights uniform in [0, 100).  Mp_Eig gets it
// by rows; Howard gets the arc list Mp_Eig would build (tail i, head j of
// every entry A(i,j)), built once and not timed.  Mp_Eig's row therefore
// times its checks, the building of the arc list, Howard and the lift of
// the bias; the ratio of the two rows is its overhead.  Mp_Critical is
// timed alone, on Mp_Eig's results.
#include "tavolib.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Matrix {
    int n = 0;
    std::vector<int> start, col, ij;
    std::vector<double> val;
    Mp_Rows view() const { return Mp_Rows{n, n, start.data(), col.data(), val.data()}; }
};

const Matrix &matrix(int n)
{
    static std::map<int, std::unique_ptr<Matrix>> made;
    std::unique_ptr<Matrix> &slot = made[n];
    if (!slot) {
        slot = std::make_unique<Matrix>();
        Matrix &m = *slot;
        m.n = n;
        std::mt19937 g(2026);
        std::uniform_int_distribution<int> head(0, n - 1);
        std::uniform_real_distribution<double> weight(0, 100);
        m.start.push_back(0);
        for (int i = 0; i < n; ++i) {
            for (int e = 0; e < 5; ++e) {
                m.col.push_back(head(g));
                m.val.push_back(weight(g));
                m.ij.push_back(i);
                m.ij.push_back(m.col.back());
            }
            m.start.push_back(static_cast<int>(m.col.size()));
        }
    }
    return *slot;
}

void BM_Spectral_Howard(benchmark::State &state)
{
    const Matrix &m = matrix(static_cast<int>(state.range(0)));
    std::vector<double> chi(m.n), v(m.n);
    std::vector<int> pi(m.n);
    int iters = 0, ncomp = 0;
    for (auto _ : state) {
        if (Howard(m.ij.data(), m.val.data(), m.n, static_cast<int>(m.val.size()), chi.data(), v.data(), pi.data(),
                   &iters, &ncomp, 0) != 0)
            state.SkipWithError("Howard failed");
        benchmark::DoNotOptimize(chi.data());
    }
    state.counters["iterations"] = iters;
}

void BM_Spectral_MpEig(benchmark::State &state)
{
    const Matrix &m = matrix(static_cast<int>(state.range(0)));
    const Mp_Rows a = m.view();
    std::vector<double> lambda(m.n), v(m.n);
    int iters = 0;
    for (auto _ : state) {
        if (Mp_Eig(&a, lambda.data(), v.data(), &iters) != MP_SPECTRAL_OK) state.SkipWithError("Mp_Eig failed");
        benchmark::DoNotOptimize(lambda.data());
    }
    state.counters["iterations"] = iters;
}

void BM_Spectral_MpCritical(benchmark::State &state)
{
    const Matrix &m = matrix(static_cast<int>(state.range(0)));
    const Mp_Rows a = m.view();
    std::vector<double> lambda(m.n), v(m.n);
    if (Mp_Eig(&a, lambda.data(), v.data(), nullptr) != MP_SPECTRAL_OK) state.SkipWithError("Mp_Eig failed");
    std::vector<int> comp(m.n), nodes(m.n), starts(m.n + 1);
    std::vector<unsigned char> entry(m.val.size());
    int ncomp = 0;
    long long cyc = 0;
    for (auto _ : state) {
        if (Mp_Critical(&a, lambda.data(), v.data(), comp.data(), entry.data(), nodes.data(), starts.data(), &ncomp,
                        &cyc) != MP_SPECTRAL_OK)
            state.SkipWithError("Mp_Critical failed");
        benchmark::DoNotOptimize(comp.data());
    }
    state.counters["components"] = ncomp;
}

} // namespace

BENCHMARK(BM_Spectral_Howard)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spectral_MpEig)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spectral_MpCritical)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
