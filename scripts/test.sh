#!/usr/bin/env bash
# Sets up, builds and runs every test: a normal build, an
# AddressSanitizer+UndefinedBehaviorSanitizer build, the benchmark program
# (built against its peer libraries and listed, so scripts/bench.sh keeps
# working), and a bounded run of the fuzzers (language, graphics, sparse
# kernels, file readers).
#
# Every stage runs even when an earlier one failed; the last lines are a
# summary, one line per stage with its counts of tests passed and failed,
# and the exit status is 1 when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh liblemon-dev libboost-graph-dev libgraphblas-dev || exit 1

jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}
summary=()
failed_any=0

# ctest_stage LABEL DIR [ENV...]: runs the tests of DIR and adds LABEL's
# line to the summary from ctest's own count.
ctest_stage() {
  local label=$1 dir=$2
  shift 2
  env "$@" ctest --test-dir "$dir" --output-on-failure -j"$jobs" 2>&1 | tee "$dir/ctest-summary.log"
  local status=${PIPESTATUS[0]}
  local line total failed
  line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$dir/ctest-summary.log" | tail -1)
  if [[ -z $line ]]; then
    summary+=("$(printf '%-16s no test ran (ctest status %d)' "$label:" "$status")")
    failed_any=1
    return
  fi
  failed=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$line")
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  summary+=("$(printf '%-16s %d passed, %d failed' "$label:" "$((total - failed))" "$failed")")
  if ((failed > 0 || status != 0)); then failed_any=1; fi
}

# build_stage LABEL DIR CMAKE-ARGS...: configures and builds; a failure
# goes to the summary and skips the stage's tests (status 1).
build_stage() {
  local label=$1 dir=$2
  shift 2
  if cmake -S . -B "$dir" "$@" && cmake --build "$dir" -j"$jobs"; then return 0; fi
  summary+=("$(printf '%-16s the build failed, no test ran' "$label:")")
  failed_any=1
  return 1
}

echo "== normal build"
if build_stage "normal build" build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMBRA_WERROR=ON -DVEMBRA_BROWSER_TESTS=ON; then
  ctest_stage "normal build" build/release
fi

echo "== sanitizer build"
if build_stage "sanitizer build" build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVEMBRA_WERROR=ON -DVEMBRA_SANITIZE=ON -DVEMBRA_BROWSER_TESTS=ON; then
  ctest_stage "sanitizer build" build/sanitize ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
    UBSAN_OPTIONS=print_stacktrace=1
fi

echo "== benchmark build"
if build_stage "benchmarks" build/bench -DCMAKE_BUILD_TYPE=Release -DVEMBRA_TESTS=OFF -DVEMBRA_BENCH=ON; then
  benchmarks=$(build/bench/bench/tavolib_bench --benchmark_list_tests | grep -c '^BM_')
  summary+=("$(printf '%-16s built, %d benchmarks listed' "benchmarks:" "${benchmarks:-0}")")
  if ((${benchmarks:-0} == 0)); then failed_any=1; fi
fi

# fuzz_run FUZZER CORPUS ARGS...: runs build/fuzz/tests/fuzz/FUZZER for
# fuzz_seconds, its new inputs kept in build/fuzz/corpus-CORPUS (ARGS: its
# own options, which win over the ones here, and its seed folders).  It
# counts as passed when it ends without a finding; its inputs run are
# added up for the summary.
fuzz_passed=0
fuzz_failed=0
fuzz_inputs=0
fuzz_run() {
  local fuzzer=$1 corpus=build/fuzz/corpus-$2 log=build/fuzz/$1.log runs
  shift 2
  mkdir -p "$corpus"
  if "build/fuzz/tests/fuzz/$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
    "$corpus" "$@" 2>&1 | tee "$log"; then
    fuzz_passed=$((fuzz_passed + 1))
  else
    fuzz_failed=$((fuzz_failed + 1))
  fi
  runs=$(grep -oE "Done [0-9]+ runs" "$log" | tail -1 | grep -oE "[0-9]+")
  fuzz_inputs=$((fuzz_inputs + ${runs:-0}))
}

echo "== fuzzers (${fuzz_seconds}s each)"
# Everything in this build carries the sanitizers, so a fault in the host
# library or a plug-in stops the fuzzer as one in the language does.
if CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEMBRA_TESTS=OFF -DVEMBRA_FUZZ=ON -DVEMBRA_SANITIZE=ON &&
  cmake --build build/fuzz -j"$jobs" --target fuzz_parser fuzz_language graphics_fuzz \
    sparse_kernels_fuzz spectral_fuzz savefile_fuzz graph_file_fuzz handover_fuzz live_request_fuzz \
    exchange_fuzz; then
  # fuzz_parser: the language alone.  fuzz_language: with the plug-ins and
  # files confined to a scratch folder, seeded by both corpora.  New inputs
  # go to build/fuzz/corpus-*, never into the sources.  A request past 1 GiB
  # (a Karp table or an arena as large as the machine allows) gets NULL, so
  # the fuzzers run the failure paths instead of reporting the size.
  export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=1024
  fuzz_run fuzz_parser parser tests/fuzz/corpus
  fuzz_run fuzz_language language -rss_limit_mb=3072 -dict=tests/fuzz/language.dict \
    tests/fuzz/corpus_language tests/fuzz/corpus
  # graphics_fuzz: the host's drawing services with hostile numbers, every
  # window rendered at the end of each input.  Then the sparse kernels and
  # triplet builds, and the spectral functions on hostile matrices.
  fuzz_run graphics_fuzz graphics
  fuzz_run sparse_kernels_fuzz sparse
  fuzz_run spectral_fuzz spectral
  # The readers of what comes from outside (save files, .graph files,
  # handover files, the live page's requests), each from its seeds and with
  # its dictionary (the readers' refusals go to stderr: muted); the DOT and
  # GraphML readers have no dictionary: the seeds carry the syntax.
  for reader in savefile graph_file handover live_request; do
    fuzz_run "${reader}_fuzz" "$reader" -close_fd_mask=2 -dict="tests/fuzz/$reader.dict" \
      "tests/fuzz/corpus_$reader"
  done
  fuzz_run exchange_fuzz exchange -close_fd_mask=2 tests/fuzz/corpus_exchange
  summary+=("$(printf '%-16s %d passed, %d failed (%d inputs in %ds each)' "fuzzers:" "$fuzz_passed" \
    "$fuzz_failed" "$fuzz_inputs" "$fuzz_seconds")")
  if ((fuzz_failed > 0)); then failed_any=1; fi
else
  summary+=("$(printf '%-16s the build failed, no fuzzer ran' "fuzzers:")")
  failed_any=1
fi

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
exit "$failed_any"
