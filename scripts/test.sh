#!/usr/bin/env bash
# Sets up, builds and runs every test: a normal build, an
# AddressSanitizer+UndefinedBehaviorSanitizer build, and a bounded run of
# the parser/evaluator fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}

echo "== normal build"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMBRA_WERROR=ON
cmake --build build/release -j"$jobs"
ctest --test-dir build/release --output-on-failure -j"$jobs"

echo "== sanitizer build"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVEMBRA_WERROR=ON -DVEMBRA_SANITIZE=ON
cmake --build build/sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j"$jobs"

echo "== fuzzer (${fuzz_seconds}s)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEMBRA_TESTS=OFF -DVEMBRA_FUZZ=ON
cmake --build build/fuzz -j"$jobs" --target fuzz_parser
mkdir -p build/fuzz/corpus
if [ -d tests/fuzz/corpus ]; then cp tests/fuzz/corpus/* build/fuzz/corpus/; fi
build/fuzz/tests/fuzz/fuzz_parser -max_total_time="$fuzz_seconds" -timeout=10 \
  -rss_limit_mb=2048 build/fuzz/corpus
