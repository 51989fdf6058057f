#!/usr/bin/env bash
# Sets up, builds and runs every test: a normal build, an
# AddressSanitizer+UndefinedBehaviorSanitizer build, and a bounded run of
# the two fuzzers of the language and the graphics fuzzer.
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

echo "== fuzzers (${fuzz_seconds}s each)"
# Everything in this build carries the sanitizers, so a fault in the host
# library or a plug-in stops the fuzzer as one in the language does.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEMBRA_TESTS=OFF -DVEMBRA_FUZZ=ON -DVEMBRA_SANITIZE=ON
cmake --build build/fuzz -j"$jobs" --target fuzz_parser fuzz_language graphics_fuzz
# fuzz_parser: the language alone.  fuzz_language: with the plug-ins and
# files confined to a scratch folder, seeded by both corpora.  New inputs
# go to build/fuzz/corpus-*, never into the sources.  A request past 1 GiB
# (a Karp table or an arena as large as the machine allows) gets NULL, so
# the fuzzers run the failure paths instead of reporting the size.
mkdir -p build/fuzz/corpus-parser build/fuzz/corpus-language build/fuzz/corpus-graphics
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=1024
build/fuzz/tests/fuzz/fuzz_parser -max_total_time="$fuzz_seconds" -timeout=10 \
  -rss_limit_mb=2048 build/fuzz/corpus-parser tests/fuzz/corpus
build/fuzz/tests/fuzz/fuzz_language -max_total_time="$fuzz_seconds" -timeout=10 \
  -rss_limit_mb=3072 -dict=tests/fuzz/language.dict \
  build/fuzz/corpus-language tests/fuzz/corpus_language tests/fuzz/corpus
# graphics_fuzz: the host's drawing services with hostile numbers, every
# window rendered at the end of each input.
build/fuzz/tests/fuzz/graphics_fuzz -max_total_time="$fuzz_seconds" -timeout=10 \
  -rss_limit_mb=2048 build/fuzz/corpus-graphics
