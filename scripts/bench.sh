#!/usr/bin/env bash
# The benchmarks in one command: builds the release preset, starts nginx on
# 127.0.0.1 (a child of this script, stopped by pid at the end), runs for each
# thread count the library, the raw-libcurl anchor and the wrk ceiling on the
# tenant query and the token request, several rounds, then the micro-benchmarks,
# and prints one table of medians and library/anchor ratios.
#
#   scripts/bench.sh                  the usual run (a few minutes)
#   scripts/bench.sh --growth         also the memory-growth check: peak memory after
#                                     1 000 000 tenant calls against after 100 000
# Options (defaults in brackets):
#   --rounds N [3]  --calls N [50000] requests per phase  --seconds S [10] per phase
#   --threads "1 8 64 256"  --ops "tenant token"  --nginx-workers N [nproc/4]
#   --wrk-threads N [nproc/2]  --growth-calls "100000,1000000"  --growth-threads N [8]
#   --build-dir DIR [build/release, the preset's]  --no-build  --no-micro
#   --results FILE [DIR/bench-results.txt] keeps the raw result lines
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cores=$(nproc)

rounds=3
calls=50000
seconds=10
threads="1 8 64 256"
ops="tenant token"
nginx_workers=$(( cores / 4 > 0 ? cores / 4 : 1 ))
wrk_threads=$(( cores / 2 > 0 ? cores / 2 : 1 ))
growth=0
growth_calls="100000,1000000"
growth_threads=8
build_dir=""
build=1
micro=1
results=""

while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift ;;
    --calls) calls=$2; shift ;;
    --seconds) seconds=$2; shift ;;
    --threads) threads=$2; shift ;;
    --ops) ops=$2; shift ;;
    --nginx-workers) nginx_workers=$2; shift ;;
    --wrk-threads) wrk_threads=$2; shift ;;
    --growth) growth=1 ;;
    --growth-calls) growth_calls=$2; shift ;;
    --growth-threads) growth_threads=$2; shift ;;
    --build-dir) build_dir=$2; shift ;;
    --no-build) build=0 ;;
    --no-micro) micro=0 ;;
    --results) results=$2; shift ;;
    -h|--help) awk 'NR > 1 && /^#/ { print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "bench.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

targets=(load_driver load_report)
[ "$micro" -eq 1 ] && targets+=(micro_benchmarks own_cost_benchmark)
if [ "$build" -eq 1 ]; then
  echo "bench: building ${targets[*]} (release)" >&2
  if [ -z "$build_dir" ]; then
    cmake --preset release >/dev/null
  else
    cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DASC_BUILD_BENCH=ON >/dev/null
  fi
  cmake --build "${build_dir:-build/release}" --target "${targets[@]}" -j "$cores" >/dev/null
fi
build_dir=${build_dir:-build/release}
driver=$build_dir/bench/load_driver
report=$build_dir/bench/load_report
results=${results:-$build_dir/bench-results.txt}

work=$(mktemp -d /tmp/asc-bench.XXXXXX)
nginx_pid=""
stop_nginx() {
  if [ -n "$nginx_pid" ]; then
    kill "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
    nginx_pid=""
  fi
  rm -rf "$work"
}
trap stop_nginx EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed -e "s#@DIR@#$work#g" -e "s#@PORT@#$port#g" -e "s#@WORKERS@#$nginx_workers#g" \
  bench/nginx.conf >"$work/nginx.conf"
nginx -p "$work" -c "$work/nginx.conf" -e "$work/error.log" &
nginx_pid=$!
base="http://127.0.0.1:$port"
for _ in $(seq 50); do
  curl -sf --noproxy '*' -o /dev/null "$base/api/account_server/v2/tenants/ready" && break
  sleep 0.1
done
curl -sf --noproxy '*' -o /dev/null "$base/api/account_server/v2/tenants/ready" \
  || { echo "bench: nginx did not answer on $base" >&2; cat "$work/error.log" >&2; exit 1; }

url_of() { [ "$1" = token ] && echo "$base/idp/token" || echo "$base/api/account_server/v2/tenants/tenant-1"; }

# wrk's result line, with its own CPU time per request and peak memory added when
# GNU time is there to measure them.
run_ceiling() {
  local op=$1 t=$2 round=$3 wt line
  local timer=()
  [ -x /usr/bin/time ] && timer=(/usr/bin/time -f '%U %S %M' -o "$work/time.txt")
  wt=$(( t < wrk_threads ? t : wrk_threads ))
  line=$(BENCH_OP=$op BENCH_THREADS=$t BENCH_ROUND=$round "${timer[@]}" \
    wrk -t "$wt" -c "$t" -d "$(printf '%.0f' "$seconds")s" \
    -s bench/ceiling.lua "$(url_of "$op")" -- "$op" "$calls" "$wt" | grep '^result ')
  if [ ${#timer[@]} -eq 0 ]; then
    echo "$line"
    return
  fi
  read -r user sys rss <"$work/time.txt"
  echo "$line" | awk -v u="$user" -v s="$sys" -v m="$rss" \
    '{ for (i = 2; i <= NF; i++) if ($i ~ /^requests=/) n = substr($i, 10)
       printf "%s cpu_us=%.3f rss_kib=%d\n", $0, (u + s) * 1e6 / n, m }'
}

: >"$results"
echo "bench: nginx on $base ($nginx_workers workers), $rounds rounds of $calls requests" \
  "per phase, threads: $threads" >&2
for round in $(seq "$rounds"); do
  # Odd rounds run the library first, even rounds the anchor, so that a drift of
  # the machine does not favour one of them.
  order="library anchor"
  [ $((round % 2)) -eq 0 ] && order="anchor library"
  for t in $threads; do
    for op in $ops; do
      echo "bench: round $round, T=$t, $op" >&2
      for mode in $order; do
        "$driver" --mode "$mode" --op "$op" --url "$base" --threads "$t" --calls "$calls" \
          --seconds "$seconds" --round "$round" >>"$results"
      done
      run_ceiling "$op" "$t" "$round" >>"$results"
    done
  done
done

if [ "$growth" -eq 1 ]; then
  for mode in library anchor; do
    echo "bench: memory growth, $mode, $growth_calls tenant calls on $growth_threads threads" >&2
    "$driver" --mode "$mode" --op tenant --url "$base" --threads "$growth_threads" \
      --growth "$growth_calls" --seconds 3600 >>"$results"
  done
fi

micro_args=()
if [ "$micro" -eq 1 ]; then
  echo "bench: micro-benchmarks" >&2
  micro_flags=(--benchmark_repetitions=3 --benchmark_min_time=0.2
    --benchmark_report_aggregates_only=true)
  "$build_dir/bench/micro_benchmarks" "${micro_flags[@]}" --benchmark_out="$work/micro.json" \
    --benchmark_out_format=json >&2
  cp "$work/micro.json" "$build_dir/bench-micro.json"
  echo "bench: the library's own cost per call" >&2
  "$build_dir/bench/own_cost_benchmark" "${micro_flags[@]}" --benchmark_out="$work/own.json" \
    --benchmark_out_format=json >&2
  cp "$work/own.json" "$build_dir/bench-own-cost.json"
  micro_args=(--micro "$build_dir/bench-own-cost.json")
fi

stop_nginx
trap - EXIT

echo
echo "machine: $cores CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
echo "nginx: $nginx_workers workers; wrk: up to $wrk_threads threads; $calls requests per phase"
"$report" "${micro_args[@]}" <"$results"
echo
echo "raw result lines: $results"
