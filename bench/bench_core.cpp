// The host's own share of a plug-in call: laying a value on the arena and
// reading it back (the marshaling every call pays twice), and a whole
// table-function call on tiny inputs, where that share dominates.
#include "host/vembra_numerics.h"
#include "include/tavolib/mptype.h"
#include "vembra/core/arena.h"
#include "vembra/core/host_call.h"
#include "vembra/lang/interp.h"

#include "statements.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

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

// Whole statements through the interpreter on named variables: what an
// insertion or an extraction costs beside the work it does.
namespace {

using bench_statements::plugins_ready;
using bench_statements::random_maxplus;

vembra::Value plain_of(vembra::Value v) {
    v.type = 1;
    for (double &x : v.re)
        if (x < 0)
            x = 0;
    return v;
}

// Runs `statement` on A (n x n, max-plus when range(1) is 1, else plain).
void run_on_square(benchmark::State &state, const char *statement) {
    if (!plugins_ready(state))
        return;
    const int n = int(state.range(0));
    vembra::Value a = random_maxplus(n, n, 1);
    if (state.range(1) == 0)
        a = plain_of(std::move(a));
    vembra::lang::Interpreter in;
    in.set_variable("A", std::move(a));
    // Room for a product at 2048: two operands and the result.
    in.run_source("stacksize(30000000); x = A(:, 3); B = A;", "bench");
    for (auto _ : state)
        in.run_source(statement, "bench");
}

void BM_StatementInsertElement(benchmark::State &state) { run_on_square(state, "A(1, 7) = 5;"); }
BENCHMARK(BM_StatementInsertElement)->Args({2000, 1})->Args({2000, 0})->Unit(benchmark::kMicrosecond);

void BM_StatementExtractColumn(benchmark::State &state) { run_on_square(state, "x = A(:, 7);"); }
BENCHMARK(BM_StatementExtractColumn)->Args({2000, 1})->Args({2000, 0})->Unit(benchmark::kMicrosecond);

void BM_StatementInsertColumn(benchmark::State &state) { run_on_square(state, "A(:, 7) = x;"); }
BENCHMARK(BM_StatementInsertColumn)->Args({2000, 1})->Args({2000, 0})->Unit(benchmark::kMicrosecond);

void BM_StatementTranspose(benchmark::State &state) { run_on_square(state, "C = A';"); }
BENCHMARK(BM_StatementTranspose)
    ->Args({1024, 1})->Args({2048, 1})->Args({1024, 0})->Args({2048, 0})
    ->Unit(benchmark::kMillisecond);

void BM_StatementSum(benchmark::State &state) { run_on_square(state, "C = A + B;"); }
BENCHMARK(BM_StatementSum)
    ->Args({1024, 1})->Args({2048, 1})->Args({1024, 0})->Args({2048, 0})
    ->Unit(benchmark::kMillisecond);

void BM_StatementProduct(benchmark::State &state) { run_on_square(state, "C = A * B;"); }
BENCHMARK(BM_StatementProduct)->Args({1024, 1})->Args({2048, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StatementExtractBlock(benchmark::State &state) { run_on_square(state, "C = A(:, 1:100);"); }
BENCHMARK(BM_StatementExtractBlock)->Args({2000, 1})->Unit(benchmark::kMillisecond);

// 200 column insertions into a 1000 x range(0) X: linear in what is
// inserted when the cost does not follow the size of X.
void BM_StatementFillColumns(benchmark::State &state) {
    if (!plugins_ready(state))
        return;
    const int cols = int(state.range(0));
    vembra::lang::Interpreter in;
    vembra::Value x = random_maxplus(1000, cols, 3);
    if (state.range(1) == 0)
        x = plain_of(std::move(x));
    in.set_variable("X", std::move(x));
    in.run_source("x = X(:, 1);", "bench");
    for (auto _ : state)
        in.run_source("for k = 1:200, X(:, k) = x; end", "bench");
}
BENCHMARK(BM_StatementFillColumns)
    ->Args({400, 1})->Args({4000, 1})->Args({400, 0})->Args({4000, 0})
    ->Unit(benchmark::kMillisecond);

// K appends of a column to a 250 x 1 X: linear in K when each append
// costs its column (plus amortised growth), quadratic when it costs X.
void BM_StatementAppendColumns(benchmark::State &state) {
    if (!plugins_ready(state))
        return;
    vembra::lang::Interpreter in;
    in.set_variable("x", random_maxplus(250, 1, 5));
    const std::string loop = "X = x; for k = 1:" + std::to_string(state.range(0)) + ", X(:, $ + 1) = x; end";
    for (auto _ : state)
        in.run_source(loop, "bench");
}
BENCHMARK(BM_StatementAppendColumns)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

// The work of those statements alone, on buffers made beforehand: the
// peers the statements are measured against.
namespace {

void BM_BareTranspose(benchmark::State &state) {
    int n = int(state.range(0));
    vembra::Value a = bench_statements::random_maxplus(n, n, 1);
    std::vector<double> c(std::size_t(n) * n);
    for (auto _ : state) {
        mtran_(a.re.data(), &n, c.data(), &n, &n, &n);
        benchmark::DoNotOptimize(c.data());
    }
}
BENCHMARK(BM_BareTranspose)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_BareSum(benchmark::State &state) {
    int n = int(state.range(0));
    vembra::Value a = bench_statements::random_maxplus(n, n, 1), b = bench_statements::random_maxplus(n, n, 2);
    std::vector<double> c(std::size_t(n) * n);
    int count = n * n, one = 1;
    for (auto _ : state) {
        std::memcpy(c.data(), b.re.data(), c.size() * sizeof(double));
        mpdadd_(&count, a.re.data(), &one, c.data(), &one);
        benchmark::DoNotOptimize(c.data());
    }
}
BENCHMARK(BM_BareSum)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

// The gateway alone on named operands by reference (A + B, A'), as the
// statements pass them: their bare gateway call.
void BM_GatewayByReference(benchmark::State &state) {
    if (!plugins_ready(state))
        return;
    const int n = int(state.range(0)), code = int(state.range(1));
    vembra::Value a = random_maxplus(n, n, 1), b = random_maxplus(n, n, 2);
    vembra::drop_parked();
    vembra::reset_arena();
    vembra::set_stack_size(30000000);
    std::vector<const vembra::Value *> named = {&a};
    if (code == 6)
        named.push_back(&b);
    bench_statements::gateway_by_reference(state, impmatops_, code, named);
    vembra::clear_arena();
}
BENCHMARK(BM_GatewayByReference)
    ->Args({1024, 6})->Args({2048, 6})->Args({1024, 17})->Args({2048, 17})
    ->Unit(benchmark::kMillisecond);

// The plain sum's peer: one pass writing a + b into a buffer made before.
void BM_BarePlainSum(benchmark::State &state) {
    const int n = int(state.range(0));
    vembra::Value a = bench_statements::random_maxplus(n, n, 1), b = bench_statements::random_maxplus(n, n, 2);
    std::vector<double> c(std::size_t(n) * n);
    for (auto _ : state) {
        for (std::size_t k = 0; k < c.size(); ++k)
            c[k] = a.re[k] + b.re[k];
        benchmark::DoNotOptimize(c.data());
    }
}
BENCHMARK(BM_BarePlainSum)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_BareProduct(benchmark::State &state) {
    int n = int(state.range(0));
    vembra::Value a = bench_statements::random_maxplus(n, n, 1), b = bench_statements::random_maxplus(n, n, 1);
    std::vector<double> c(std::size_t(n) * n);
    for (auto _ : state) {
        mpdmmul_(a.re.data(), &n, b.re.data(), &n, c.data(), &n, &n, &n, &n);
        benchmark::DoNotOptimize(c.data());
    }
}
BENCHMARK(BM_BareProduct)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareCopyBlock(benchmark::State &state) {
    const int n = int(state.range(0)), cols = int(state.range(1));
    vembra::Value a = bench_statements::random_maxplus(n, n, 1);
    std::vector<double> c(std::size_t(n) * cols);
    for (auto _ : state) {
        std::memcpy(c.data(), a.re.data(), c.size() * sizeof(double));
        benchmark::DoNotOptimize(c.data());
    }
}
BENCHMARK(BM_BareCopyBlock)->Args({2000, 1})->Args({2000, 100})->Unit(benchmark::kMicrosecond);

} // namespace

// A statement and its bare gateway timed in turn within one loop, so that
// both meet the same state of a shared machine: the counters give the
// medians of each and their ratio (`C = A + B` for range(1) 6, `C = A'`
// for 17).  The gateway runs on its own copies of A and B by reference,
// leaving the statement's parked operands where they are.  Each timing
// starts from caches flushed by a pass over 64 MB, so that neither finds
// its operands warm where the other would not (at 1024 they fit L3).
namespace {

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_StatementOverGateway(benchmark::State &state) {
    if (!plugins_ready(state))
        return;
    const int n = int(state.range(0)), code = int(state.range(1));
    vembra::drop_parked();
    vembra::lang::Interpreter in;
    in.set_variable("A", random_maxplus(n, n, 1));
    in.set_variable("B", random_maxplus(n, n, 2));
    const char *statement = code == 6 ? "C = A + B;" : "C = A';";
    in.run_source("stacksize(30000000);", "bench");
    in.run_source(statement, "bench");
    const vembra::Value a = *in.find_variable("A"), b = *in.find_variable("B");
    std::vector<double> whole, bare, flush(std::size_t(8) << 20);
    double flushed = 0;
    auto cold = [&] {
        for (double &x : flush)
            flushed += (x += 1.0);
    };
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        cold();
        auto t0 = clock::now();
        in.run_source(statement, "bench");
        auto t1 = clock::now();
        if (!vembra::is_parked(*in.find_variable("A"))) {
            state.SkipWithError("A is no longer parked");
            break;
        }
        vembra::reset_arena();
        const int ka = vembra::write_named(a), kb = code == 6 ? vembra::write_named(b) : 0;
        vembra::push_reference(ka);
        if (code == 6)
            vembra::push_reference(kb);
        com_.call_failed = 0;
        com_.function_number = code;
        com_.rhs_count = vstk_.stack_top;
        com_.lhs_count = 1;
        cold();
        auto t2 = clock::now();
        impmatops_();
        auto t3 = clock::now();
        vembra::clear_arena();
        whole.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        bare.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    }
    if (whole.empty())
        return;
    state.counters["statement_ms"] = median(whole);
    state.counters["gateway_ms"] = median(bare);
    state.counters["ratio"] = median(whole) / median(bare);
    benchmark::DoNotOptimize(flushed);
    vembra::drop_parked();
}
BENCHMARK(BM_StatementOverGateway)
    ->Args({1024, 6})->Args({2048, 6})->Args({1024, 17})->Args({2048, 17})
    ->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace
