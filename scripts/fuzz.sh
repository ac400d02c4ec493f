#!/usr/bin/env bash
# Builds the libFuzzer targets (CMake preset "fuzz") and runs each one for a fixed
# time on a copy of its seed corpus. Fails when any target reports a crash, a leak,
# undefined behaviour, a violated property or a hang; the reproducers are kept
# under build/fuzz/findings/<target>/.
#
#   scripts/fuzz.sh --seconds N [target...]   targets by name (default: all), e.g.
#                                             scripts/fuzz.sh --seconds 30 simple_uri
# ASC_FUZZ_MAX_SECONDS=N caps every run at N seconds (short runs of long commands).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"
seconds=60

usage() {
  echo "usage: $0 --seconds N [target...]" >&2
  echo "targets: $(all_targets | tr '\n' ' ')" >&2
  exit 2
}

all_targets() {
  for source in "$root"/fuzz/fuzz_*.cpp; do
    basename "$source" .cpp | sed 's/^fuzz_//'
  done
}

# Longest input per target: room for the largest realistic input of each parser
# (a long serialized chain, a deeply nested JSON answer, a response with headers).
max_len_of() {
  case "$1" in
    simple_uri | format_template | utf8_decoder) echo 4096 ;;
    http_response) echo 16384 ;;
    *) echo 8192 ;;
  esac
}

targets=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --seconds)
      [[ $# -ge 2 && "$2" =~ ^[0-9]+$ && "$2" -gt 0 ]] || usage
      seconds="$2"
      shift 2
      ;;
    -h | --help) usage ;;
    -*) usage ;;
    *)
      targets+=("$1")
      shift
      ;;
  esac
done
if [[ -n "${ASC_FUZZ_MAX_SECONDS:-}" ]]; then
  [[ "$ASC_FUZZ_MAX_SECONDS" =~ ^[0-9]+$ && "$ASC_FUZZ_MAX_SECONDS" -gt 0 ]] || usage
  [[ "$seconds" -le "$ASC_FUZZ_MAX_SECONDS" ]] || seconds=$ASC_FUZZ_MAX_SECONDS
fi
if [[ ${#targets[@]} -eq 0 ]]; then
  mapfile -t targets < <(all_targets)
fi
for target in "${targets[@]}"; do
  [[ -f "$root/fuzz/fuzz_$target.cpp" ]] || { echo "unknown fuzz target: $target" >&2; usage; }
done

(cd "$root" && cmake --preset fuzz >/dev/null)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

failed=()
for target in "${targets[@]}"; do
  work="$(mktemp -d)"
  mkdir -p "$work/corpus" "$work/artifacts"
  if [[ -d "$root/fuzz/corpus/$target" ]]; then
    cp -r "$root/fuzz/corpus/$target/." "$work/corpus/"
  fi
  rm -rf "$build/findings/$target"
  echo "== fuzz_$target: ${seconds}s, max_len $(max_len_of "$target")"
  status=0
  "$build/fuzz/fuzz_$target" "$work/corpus" \
    -max_total_time="$seconds" -max_len="$(max_len_of "$target")" -timeout=30 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    >"$work/log" 2>&1 || status=$?
  grep -E '^(#[0-9]+ +DONE|Done|stat::number_of_executed_units|stat::average_exec_per_sec)' \
    "$work/log" || true
  if [[ $status -ne 0 || -n "$(ls -A "$work/artifacts")" ]]; then
    findings="$build/findings/$target"
    mkdir -p "$findings"
    cp "$work/log" "$findings/log"
    cp -r "$work/artifacts/." "$findings/" 2>/dev/null || true
    echo "!! fuzz_$target failed (exit $status); log and reproducers in $findings" >&2
    grep -E 'property violated|ERROR:|SUMMARY:|runtime error|terminate called|what\(\):' \
      "$work/log" | head -10 >&2 || true
    failed+=("$target")
  fi
  rm -rf "$work"
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzzing found problems in: ${failed[*]}" >&2
  exit 1
fi
echo "all fuzz targets ran ${seconds}s without findings: ${targets[*]}"
