#!/usr/bin/env bash
# Installs the peer libraries (for the benchmarks only), builds and runs
# the benchmarks.  Extra arguments go to the benchmark program, e.g.
#   bash scripts/bench.sh --benchmark_filter=Howard
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh liblemon-dev libboost-graph-dev libgraphblas-dev
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DVEMBRA_TESTS=OFF -DVEMBRA_BENCH=ON
cmake --build build/bench -j"$(nproc)" --target tavolib_bench
exec build/bench/bench/tavolib_bench "$@"
