#!/usr/bin/env bash
# The whole test suite from a fresh clone: set-up, build, every test; then the same
# suite under AddressSanitizer + UndefinedBehaviorSanitizer, the plain suite and the
# sanitized libhttp and integration tests again on the newest libcurl of this
# release (its backports suite), the suite under ThreadSanitizer, the
# integration tests under valgrind memcheck, each fuzz target for a short time, the
# demo, the example host built against the installed package, and the benchmarks
# built and run once (a check that they still work, never a judgement of speed), and
# the network suite: the library and the CLI on a test network of network namespaces
# (latency, loss, dead peers, moved servers, DNS failures), which needs root.
# The documentation's examples run as written: in the suite (ctest label docs), and
# those that need the packages or the fuzz build in the package and fuzz stages.
#
#   scripts/test.sh            everything (what CI runs)
#   scripts/test.sh default    only the plain build and its tests (also: asan,
#                              backports, tsan, valgrind, fuzz, demo, package, bench,
#                              network)
#
# Every stage but backports runs on the system's libcurl. Where the backports
# libcurl could not be fetched, or the test network cannot be made (not root, no
# network namespaces), that stage says so and is skipped, except in CI (ASC_CI=1),
# where it fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(default asan backports tsan valgrind fuzz demo package bench network)

scripts/setup.sh

step() { printf '\n=== %s ===\n' "$*"; }

asan_options=detect_leaks=1:abort_on_error=1:strict_string_checks=1
ubsan_options=print_stacktrace=1:halt_on_error=1

build_preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

# The libcurl a preset's programs load, as the command-line host reports it.
say_libcurl() {
  printf 'libcurl in use: %s\n' \
    "$("build/$1/tools/cli/account-server-client" --version | grep '^libcurl/' | cut -d' ' -f1)"
}

stage_default() {
  step "build and test (default)"
  scripts/check-layers.py
  build_preset default
  say_libcurl default
  ctest --preset default -j "$jobs"
}

stage_asan() {
  step "build and test (AddressSanitizer + UndefinedBehaviorSanitizer)"
  build_preset asan
  say_libcurl asan
  ASAN_OPTIONS=$asan_options UBSAN_OPTIONS=$ubsan_options ctest --preset asan -j "$jobs"
}

# The same builds on the newest libcurl of this release: what goes out and what
# is accepted must not depend on which libcurl a host runs.
stage_backports() {
  step "build and test on the backports libcurl (default; asan: libhttp and integration)"
  local libdir
  if ! libdir=$(scripts/fetch-backports-libcurl.sh); then
    if [ "${ASC_CI:-0}" = 1 ]; then
      echo "test.sh: the backports libcurl cannot be fetched; CI needs it" >&2
      return 1
    fi
    echo "test.sh: the backports libcurl cannot be fetched here; stage skipped"
    return 0
  fi
  build_preset default
  build_preset asan
  (
    export LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
    say_libcurl default
    ctest --preset default -j "$jobs"
    say_libcurl asan
    ASAN_OPTIONS=$asan_options UBSAN_OPTIONS=$ubsan_options \
      ctest --preset asan -j "$jobs" -L integration
  )
}

stage_tsan() {
  step "build and test (ThreadSanitizer)"
  build_preset tsan
  say_libcurl tsan
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp" \
    ctest --preset tsan -j "$jobs"
}

stage_valgrind() {
  if [ -x scripts/valgrind.sh ]; then
    step "integration tests under valgrind memcheck"
    say_libcurl default
    scripts/valgrind.sh
  fi
}

stage_fuzz() {
  if [ -x scripts/fuzz.sh ]; then
    step "fuzz targets, short runs"
    scripts/fuzz.sh --seconds 20
    step "the documentation's fuzzing commands, short"
    python3 tests/docs/doc_examples_run.py --root "$root" --stage fuzz
  fi
}

stage_demo() {
  if [ -x scripts/demo-check.sh ]; then
    step "demo, non-interactive, output checked"
    scripts/demo-check.sh
  fi
}

stage_package() {
  if [ -x scripts/package-check.sh ]; then
    step "install and build the example host against the package"
    scripts/package-check.sh
    step "the documentation's examples of the installed packages"
    python3 tests/docs/doc_examples_run.py --root "$root" --stage package
  fi
}

# The benchmarks are not timed here: each micro-benchmark runs a few iterations and
# the stage fails only when one of them reports an error; the callgrind summary is
# checked on small hand-made files (no valgrind run).
stage_bench() {
  step "benchmarks build and run once"
  cmake --preset release >/dev/null
  cmake --build build/release -j "$jobs" \
    --target load_driver load_report paired_driver curlpp_driver cpprest_driver \
    micro_benchmarks own_cost_benchmark
  local out
  out=$(mktemp -d /tmp/asc-bench-check.XXXXXX)
  for program in micro_benchmarks own_cost_benchmark; do
    "build/release/bench/$program" --benchmark_min_time=0.001 \
      --benchmark_out="$out/$program.json" --benchmark_out_format=json >/dev/null
    if grep -q '"error_occurred": true' "$out/$program.json"; then
      echo "test.sh: a benchmark of $program reported an error" >&2
      rm -rf "$out"
      return 1
    fi
  done
  rm -rf "$out"
  python3 bench/callgrind_per_call_test.py
}

# The network suite runs on the default build; each case has its own wall-clock bound.
stage_network() {
  step "the network suite (network namespaces: latency, loss, dead peers, moves, DNS)"
  build_preset default
  say_libcurl default
  ASC_BUILD_DIR="$root/build/default" /usr/bin/python3 -m pytest -s -v -rs -p no:cacheprovider \
    tests/network
}

for stage in "${stages[@]}"; do
  "stage_$stage"
done
step "all stages passed: ${stages[*]}"
