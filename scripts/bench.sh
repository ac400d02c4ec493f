#!/usr/bin/env bash
# The benchmarks in one command: builds the release preset, makes a self-signed
# certificate, starts two nginx on 127.0.0.1 (children of this script, stopped by
# pid at the end; plain HTTP and HTTPS on each), pins nginx and the clients to
# disjoint CPUs where there are enough, runs the paired driver (library and anchor
# alternating in one thread: the CPU ratio at T = 1 with its interval), then rounds
# of the library, the raw-libcurl anchor, curlpp, cpprestsdk and the wrk ceiling,
# interleaved, for each transport, thread count and operation, then the
# micro-benchmarks, and prints one table of medians, spreads and ratios.
#
#   scripts/bench.sh                  the usual run
#   scripts/bench.sh --growth         also the memory-growth check: peak memory after
#                                     1 000 000 tenant calls against after 100 000
# Options (defaults in brackets):
#   --rounds N [3]  --calls N [50000] requests per phase  --seconds S [10] per phase
#   --threads "1 8 64 256"  --ops "tenant token"  --transports "http https"
#   --clients "library anchor curlpp cpprest ceiling"  --nginx-workers N [CPUs/4]
#   --wrk-threads N [CPUs/2]  --growth-calls "100000,1000000"  --growth-threads N [8]
#   --paired-blocks N [200]  --paired-block-calls N [100]  --no-paired  --no-pin
#   --build-dir DIR [build/release, the preset's]  --no-build  --no-micro
#   --results FILE [DIR/bench-results.txt] keeps the raw result lines
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# The CPUs this script may use (its affinity), in order.
read -r -a cpus <<<"$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
cores=${#cpus[@]}

rounds=3
calls=50000
seconds=10
threads="1 8 64 256"
ops="tenant token"
transports="http https"
clients="library anchor curlpp cpprest ceiling"
nginx_workers=$(( cores / 4 > 0 ? cores / 4 : 1 ))
wrk_threads=$(( cores / 2 > 0 ? cores / 2 : 1 ))
growth=0
growth_calls="100000,1000000"
growth_threads=8
paired=1
paired_blocks=200
paired_block_calls=100
pin=1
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
    --transports) transports=$2; shift ;;
    --clients) clients=$2; shift ;;
    --nginx-workers) nginx_workers=$2; shift ;;
    --wrk-threads) wrk_threads=$2; shift ;;
    --growth) growth=1 ;;
    --growth-calls) growth_calls=$2; shift ;;
    --growth-threads) growth_threads=$2; shift ;;
    --paired-blocks) paired_blocks=$2; shift ;;
    --paired-block-calls) paired_block_calls=$2; shift ;;
    --no-paired) paired=0 ;;
    --no-pin) pin=0 ;;
    --build-dir) build_dir=$2; shift ;;
    --no-build) build=0 ;;
    --no-micro) micro=0 ;;
    --results) results=$2; shift ;;
    -h|--help) awk 'NR > 1 && /^#/ { print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "bench.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

targets=(load_driver load_report paired_driver curlpp_driver cpprest_driver)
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
bin=$build_dir/bench
results=${results:-$build_dir/bench-results.txt}

# CPU placement. With at least two CPUs more than nginx's workers, the load nginx's
# workers get the first CPUs (one each) and every client the rest; the paired
# driver's nginx has one worker on the first CPU and the paired driver the last one.
# With fewer, nothing is pinned and the output says so.
nginx_cpus="" client_cpus="" paired_server_cpu="" paired_client_cpu=""
join_cpus() { local IFS=,; echo "$*"; }
if [ "$pin" -eq 1 ] && [ "$cores" -ge $((nginx_workers + 2)) ]; then
  nginx_cpus=$(join_cpus "${cpus[@]:0:nginx_workers}")
  client_cpus=$(join_cpus "${cpus[@]:nginx_workers}")
  paired_server_cpu=${cpus[0]}
  paired_client_cpu=${cpus[cores - 1]}
  placement="pinned: nginx workers on CPUs $nginx_cpus, clients (drivers, wrk) on $client_cpus;"
  placement+=" paired run: its nginx worker on CPU $paired_server_cpu, the driver on $paired_client_cpu"
elif [ "$pin" -eq 1 ]; then
  placement="not pinned: $cores CPUs, pinning needs nginx's $nginx_workers workers + 2;"
  placement+=" nginx and the clients share the CPUs"
else
  placement="not pinned (--no-pin): nginx and the clients share the CPUs"
fi
on_cpus() {  # on_cpus CPU-LIST COMMAND...: run pinned, or as it is without a list
  local list=$1
  shift
  if [ -n "$list" ]; then taskset -c "$list" "$@"; else "$@"; fi
}

work=$(mktemp -d /tmp/asc-bench.XXXXXX)
nginx_pids=()
stop_nginx() {
  local pid
  for pid in "${nginx_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  nginx_pids=()
  rm -rf "$work"
}
trap stop_nginx EXIT

# The HTTPS server's certificate, made fresh for this run in the build directory;
# the clients trust it as their CA file.
mkdir -p "$build_dir/bench-tls"
tls_dir=$(cd "$build_dir/bench-tls" && pwd)
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
  -keyout "$tls_dir/key.pem" -out "$tls_dir/cert.pem" 2>/dev/null
ca_file=$tls_dir/cert.pem

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# nginx_affinity CPU-LIST: the worker_cpu_affinity line binding the workers, one
# each, to those CPUs (a bit mask, lowest CPU rightmost); a comment without a list.
nginx_affinity() {
  [ -n "$1" ] || { echo "# workers not pinned"; return; }
  python3 -c 'import sys; ids=[int(c) for c in sys.argv[1].split(",")]
print("worker_cpu_affinity auto " + "".join("1" if i in ids else "0" for i in range(max(ids), -1, -1)) + ";")' "$1"
}

# start_nginx NAME WORKERS CPU-LIST: sets <NAME>_http and <NAME>_https to the base URLs.
start_nginx() {
  local name=$1 workers=$2 list=$3 dir="$work/$1" port tls_port base tls
  mkdir -p "$dir"
  port=$(free_port)
  tls_port=$(free_port)
  sed -e "s#@DIR@#$dir#g" -e "s#@PORT@#$port#g" -e "s#@TLS_PORT@#$tls_port#g" \
    -e "s#@CERT@#$ca_file#g" -e "s#@KEY@#$tls_dir/key.pem#g" -e "s#@WORKERS@#$workers#g" \
    -e "s|@AFFINITY@|$(nginx_affinity "$list")|" bench/nginx.conf >"$dir/nginx.conf"
  # Started directly (not through a function, which would run in a subshell), so that
  # $! is nginx's master itself: taskset executes nginx in its own process.
  local pinned=()
  [ -n "$list" ] && pinned=(taskset -c "$list")
  "${pinned[@]}" nginx -p "$dir" -c "$dir/nginx.conf" -e "$dir/error.log" \
    >"$dir/output.log" 2>&1 &
  nginx_pids+=($!)
  base="http://127.0.0.1:$port"
  tls="https://127.0.0.1:$tls_port"
  for _ in $(seq 50); do
    curl -sf --noproxy '*' -o /dev/null "$base/api/account_server/v2/tenants/ready" && break
    sleep 0.1
  done
  if ! curl -sf --noproxy '*' -o /dev/null "$base/api/account_server/v2/tenants/ready" ||
     ! curl -sf --noproxy '*' --cacert "$ca_file" -o /dev/null \
       "$tls/api/account_server/v2/tenants/ready"; then
    echo "bench: nginx ($name) did not answer on $base and $tls" >&2
    cat "$dir/error.log" >&2
    exit 1
  fi
  printf -v "${name}_http" '%s' "$base"
  printf -v "${name}_https" '%s' "$tls"
}

start_nginx load "$nginx_workers" "$nginx_cpus"
[ "$paired" -eq 1 ] && start_nginx paired 1 "$paired_server_cpu"

base_of() { local var="${1}_${2}"; echo "${!var}"; }  # base_of load|paired http|https
url_of() {  # url_of OP TRANSPORT
  local base
  base=$(base_of load "$2")
  [ "$1" = token ] && echo "$base/idp/token" || echo "$base/api/account_server/v2/tenants/tenant-1"
}

# wrk's result line, with its own CPU time per request and peak memory added when
# GNU time is there to measure them.
run_ceiling() {
  local op=$1 transport=$2 t=$3 round=$4 wt line
  local timer=()
  [ -x /usr/bin/time ] && timer=(/usr/bin/time -f '%U %S %M' -o "$work/time.txt")
  wt=$(( t < wrk_threads ? t : wrk_threads ))
  line=$(BENCH_OP=$op BENCH_TRANSPORT=$transport BENCH_THREADS=$t BENCH_ROUND=$round \
    on_cpus "$client_cpus" "${timer[@]}" wrk -t "$wt" -c "$t" -d "$(printf '%.0f' "$seconds")s" \
    -s bench/ceiling.lua "$(url_of "$op" "$transport")" -- "$op" "$calls" "$wt" | grep '^result ')
  if [ ${#timer[@]} -eq 0 ]; then
    echo "$line"
    return
  fi
  read -r user sys rss <"$work/time.txt"
  echo "$line" | awk -v u="$user" -v s="$sys" -v m="$rss" \
    '{ for (i = 2; i <= NF; i++) if ($i ~ /^requests=/) n = substr($i, 10)
       printf "%s cpu_us=%.3f rss_kib=%d\n", $0, (u + s) * 1e6 / n, m }'
}

driver_of() {  # the executable that has the client's mode
  case "$1" in
    library|anchor) echo "$bin/load_driver" ;;
    *) echo "$bin/${1}_driver" ;;
  esac
}

run_client() {  # run_client CLIENT OP TRANSPORT T ROUND
  local client=$1 op=$2 transport=$3 t=$4 round=$5 driver
  if [ "$client" = ceiling ]; then
    run_ceiling "$op" "$transport" "$t" "$round"
    return
  fi
  driver=$(driver_of "$client")
  if [ ! -x "$driver" ]; then
    echo "bench: $driver was not built; $client skipped" >&2
    return
  fi
  on_cpus "$client_cpus" "$driver" --mode "$client" --op "$op" --url "$(base_of load "$transport")" \
    --ca-file "$ca_file" --threads "$t" --calls "$calls" --seconds "$seconds" --round "$round"
}

# Round r starts the list of clients at its r-th member, so that each client takes
# every place in the order as often as the others (the machine drifts).
rotated_clients() {
  local list=($clients) n start i
  n=${#list[@]}
  start=$(( ($1 - 1) % n ))
  for ((i = 0; i < n; i++)); do printf '%s ' "${list[(start + i) % n]}"; done
}

: >"$results"
echo "bench: $placement" >&2
if [ "$paired" -eq 1 ]; then
  for transport in $transports; do
    for op in $ops; do
      echo "bench: paired, $op over $transport, $paired_blocks block pairs of" \
        "$paired_block_calls calls" >&2
      on_cpus "$paired_client_cpu" "$bin/paired_driver" --url "$(base_of paired "$transport")" \
        --ca-file "$ca_file" --op "$op" --blocks "$paired_blocks" \
        --block-calls "$paired_block_calls" >>"$results"
    done
  done
fi

echo "bench: load nginx on $load_http and $load_https ($nginx_workers workers), $rounds rounds" \
  "of $calls requests per phase, threads: $threads" >&2
for round in $(seq "$rounds"); do
  order=$(rotated_clients "$round")
  for transport in $transports; do
    for t in $threads; do
      for op in $ops; do
        echo "bench: round $round, $transport, T=$t, $op: $order" >&2
        for client in $order; do
          run_client "$client" "$op" "$transport" "$t" "$round" >>"$results"
        done
      done
    done
  done
done

if [ "$growth" -eq 1 ]; then
  for mode in library anchor; do
    echo "bench: memory growth, $mode, $growth_calls tenant calls on $growth_threads threads" >&2
    on_cpus "$client_cpus" "$bin/load_driver" --mode "$mode" --op tenant --url "$load_http" \
      --threads "$growth_threads" --growth "$growth_calls" --seconds 3600 >>"$results"
  done
fi

micro_args=()
if [ "$micro" -eq 1 ]; then
  echo "bench: micro-benchmarks" >&2
  micro_flags=(--benchmark_repetitions=3 --benchmark_min_time=0.2
    --benchmark_report_aggregates_only=true)
  on_cpus "$client_cpus" "$bin/micro_benchmarks" "${micro_flags[@]}" \
    --benchmark_out="$work/micro.json" --benchmark_out_format=json >&2
  cp "$work/micro.json" "$build_dir/bench-micro.json"
  echo "bench: the library's own cost per call" >&2
  on_cpus "$client_cpus" "$bin/own_cost_benchmark" "${micro_flags[@]}" \
    --benchmark_out="$work/own.json" --benchmark_out_format=json >&2
  cp "$work/own.json" "$build_dir/bench-own-cost.json"
  micro_args=(--micro "$build_dir/bench-own-cost.json")
fi

stop_nginx
trap - EXIT

echo
echo "machine: $cores CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
echo "$placement"
echo "nginx: $nginx_workers workers (paired run: 1); wrk: up to $wrk_threads threads;" \
  "$calls requests per phase (at most $seconds s), $rounds rounds, clients interleaved"
"$bin/load_report" "${micro_args[@]}" <"$results"
echo
echo "raw result lines: $results"
