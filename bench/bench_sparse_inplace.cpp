// Whole insertion statements into a named sparse max-plus matrix S
// (2000 x 2000), 200 statements an iteration, through the interpreter:
// what `S(1, k) = 5` costs beside what it changes.  Rows: stored entries
// (range 0), what the statements do (range 1: 0 new entries in row 1,
// 1 a stored entry changed, 2 entries of row 1 removed) and the route
// (range 2: 0 a full B, changed where S lies; 1 the same value as a
// 1 x 1 sparse B, which takes the copying route).  The plain statement
// P(1, k) = 5 on a 2000 x 2000 plain matrix is the peer.
#include "vembra/lang/interp.h"

#include "statements.h"

#include <string>

namespace {

using bench_statements::plugins_ready;

constexpr int kSide = 2000;

// S with about `entries` stored entries from a fixed sequence, row 1
// keeping its first 200 columns free, and the variables the statements
// use: c (those columns), j3 (a column stored in row 3), x and b (the
// value full and sparse), z and e (PCZERO full and sparse).
void set_up(vembra::lang::Interpreter &in, long entries) {
    vembra::Value s;
    s.kind = vembra::Kind::Sparse;
    s.type = 261;
    s.rows = kSide;
    s.cols = kSide;
    s.row_count.assign(kSide, 0);
    const unsigned limit = unsigned(double(entries) / (double(kSide) * kSide) * 4294967296.0);
    unsigned seed = 11;
    int j3 = 0;
    for (int i = 0; i < kSide; ++i)
        for (int j = 1; j <= kSide; ++j) {
            seed = seed * 1103515245u + 12345u;
            if (seed >= limit || (i == 0 && j <= 200))
                continue;
            ++s.row_count[std::size_t(i)];
            s.col_index.push_back(j);
            s.re.push_back(double((seed >> 8) % 100));
            if (i == 2 && j3 == 0)
                j3 = j;
        }
    in.set_variable("S", std::move(s));
    in.set_variable("j3", vembra::Value::scalar(j3));
    in.run_source("stacksize(30000000); c = 1:200; x = mp(5); b = mpsparse(x); z = mp(-Inf);"
                  " e = mpsparse(z);",
                  "bench");
}

void BM_StatementSparseInsert(benchmark::State &state) {
    if (!plugins_ready(state))
        return;
    vembra::lang::Interpreter in;
    set_up(in, long(state.range(0)));
    const bool copying = state.range(2) == 1;
    const std::string value = copying ? "b" : "x", zero = copying ? "e" : "z";
    const std::string add = "for k = 1:200, S(1, c(k)) = " + value + "; end";
    const std::string remove = "for k = 1:200, S(1, c(k)) = " + zero + "; end";
    const std::string change = "for k = 1:200, S(3, j3) = " + value + "; end";
    const int what = int(state.range(1));
    vembra::ConsoleCapture quiet; // the kernel's record, once a statement
    if (what == 2)
        in.run_source(add, "bench");
    for (auto _ : state) {
        in.run_source(what == 0 ? add : what == 1 ? change : remove, "bench");
        state.PauseTiming();
        if (what != 1)
            in.run_source(what == 0 ? remove : add, "bench");
        quiet.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_StatementSparseInsert)
    ->ArgsProduct({{100000, 1000000}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_StatementPlainInsertPeer(benchmark::State &state) {
    if (!plugins_ready(state))
        return;
    vembra::lang::Interpreter in;
    in.run_source("P = zeros(2000, 2000);", "bench");
    for (auto _ : state)
        in.run_source("for k = 1:200, P(1, k) = 5; end", "bench");
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_StatementPlainInsertPeer)->Unit(benchmark::kMillisecond);

} // namespace
