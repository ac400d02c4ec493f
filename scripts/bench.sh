#!/usr/bin/env bash
# The benchmarks in one command: builds the release preset, makes a self-signed
# certificate, starts two nginx on 127.0.0.1 (children of this script, stopped by
# pid at the end; plain HTTP and HTTPS on each), pins nginx and the clients to
# disjoint CPUs where there are enough, and then, on each libcurl asked for: the
# paired driver (library and anchor alternating in one thread: the CPU ratio at T = 1
# with its interval) in several sittings spread over the run, callgrind's
# instructions per call of the library and the anchor, and rounds of the library,
# the raw-libcurl anchor, curlpp, cpprestsdk and the wrk ceiling, interleaved, for
# each transport, thread count and operation. Then the micro-benchmarks, one table
# per libcurl of medians, spreads and ratios against their targets, and PNG images
# of throughput and CPU per call against the thread count.
#
#   scripts/bench.sh                    the usual run, on both libcurls
#   scripts/bench.sh --libcurl system   only on the system's libcurl
#   scripts/bench.sh --growth           also the memory-growth check: peak memory after
#                                       1 000 000 tenant calls against after 100 000
# Options (defaults in brackets):
#   --libcurl system|backports|both [both]  the system's libcurl, the release's newest
#       (scripts/fetch-backports-libcurl.sh, loaded through LD_LIBRARY_PATH), or each in
#       turn; "both" goes on with the system's alone, and says so, when the backports
#       libcurl cannot be fetched
#   --rounds N [3]  --calls N [50000] requests per phase  --seconds S [10] per phase
#   --threads "1 8 64 256"  --ops "tenant token"  --transports "http https"
#   --clients "library anchor curlpp cpprest ceiling"  --nginx-workers N [CPUs/4]
#   --wrk-threads N [CPUs/2]  --growth-calls "100000,1000000"  --growth-threads N [8]
#   --paired-blocks N [200]  --paired-block-calls N [100]  --no-paired
#   --sittings N [3]  runs of the paired driver per libcurl, the k-th before load round
#                     k (the rest after the last): the report gives min/median/max
#   --no-callgrind  --callgrind-calls "1000 3000"  --callgrind-ops "tenant token"
#   --callgrind-transports "http"  --callgrind-timeout S [600] per valgrind run
#   --no-pin  --no-plots  --build-dir DIR [build/release, the preset's]  --no-build
#   --jobs N [CPUs] build jobs  --no-micro
#   --out DIR [BUILD-DIR/bench-out]  results-<libcurl>.txt (raw result lines),
#                     report.txt, callgrind/, plot-<libcurl>/, images/*.png
#   --report-only     runs nothing: the tables and images again from what a run left
#                     in --out (with this checkout's report and plot programs)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# The CPUs this script may use (its affinity), in order.
read -r -a cpus <<<"$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
cores=${#cpus[@]}

libcurl=both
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
sittings=3
callgrind=1
callgrind_calls="1000 3000"
callgrind_ops="tenant token"
callgrind_transports="http"
callgrind_timeout=600
pin=1
plots=1
build_dir=""
build=1
jobs=$cores
micro=1
out=""
report_only=0

while [ $# -gt 0 ]; do
  case "$1" in
    --libcurl) libcurl=$2; shift ;;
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
    --sittings) sittings=$2; shift ;;
    --no-callgrind) callgrind=0 ;;
    --callgrind-calls) callgrind_calls=$2; shift ;;
    --callgrind-ops) callgrind_ops=$2; shift ;;
    --callgrind-transports) callgrind_transports=$2; shift ;;
    --callgrind-timeout) callgrind_timeout=$2; shift ;;
    --no-pin) pin=0 ;;
    --no-plots) plots=0 ;;
    --build-dir) build_dir=$2; shift ;;
    --no-build) build=0 ;;
    --jobs) jobs=$2; shift ;;
    --no-micro) micro=0 ;;
    --out) out=$2; shift ;;
    --report-only) report_only=1; build=0 ;;
    -h|--help) awk 'NR > 1 && /^#/ { print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "bench.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

case "$libcurl" in
  system|backports) libcurls=("$libcurl") ;;
  both) libcurls=(system backports) ;;
  *) echo "bench.sh: --libcurl takes system, backports or both" >&2; exit 2 ;;
esac
read -r callgrind_low callgrind_high extra <<<"$callgrind_calls"
if [ "$callgrind" -eq 1 ] && { [ -z "${callgrind_high:-}" ] || [ -n "${extra:-}" ] ||
  [ "$callgrind_high" -le "$callgrind_low" ]; }; then
  echo "bench.sh: --callgrind-calls takes two counts, the smaller first" >&2
  exit 2
fi
if [ "$callgrind" -eq 1 ] && ! command -v valgrind >/dev/null; then
  echo "bench.sh: valgrind is needed for the callgrind phase (scripts/setup.sh; or --no-callgrind)" >&2
  exit 2
fi
if [ "$plots" -eq 1 ] && ! command -v gnuplot >/dev/null; then
  echo "bench.sh: gnuplot is not installed (scripts/setup.sh); no images" >&2
  plots=0
fi

targets=(load_driver load_report paired_driver curlpp_driver cpprest_driver)
[ "$micro" -eq 1 ] && targets+=(micro_benchmarks own_cost_benchmark)
if [ "$build" -eq 1 ]; then
  echo "bench: building ${targets[*]} (release)" >&2
  if [ -z "$build_dir" ]; then
    cmake --preset release >/dev/null
  else
    cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DASC_BUILD_BENCH=ON >/dev/null
  fi
  cmake --build "${build_dir:-build/release}" --target "${targets[@]}" -j "$jobs" >/dev/null
fi
build_dir=${build_dir:-build/release}
bin=$build_dir/bench
out=${out:-$build_dir/bench-out}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# plot_libcurl VERSION: one image per transport from the report's plot data.
plot_libcurl() {
  local version=$1 transport
  for transport in $(cat "$out/transports.txt"); do
    gnuplot -e "dir='$out/plot-$version'; transport='$transport'; label='libcurl $version';
      threads='$(cat "$out/threads.txt")'; ops='$(cat "$out/ops.txt")';
      run_clients='$(cat "$out/clients.txt")';
      out='$out/images/load-$version-$transport.png'" bench/plot_load.gp \
      2>>"$out/images/gnuplot.log" ||
      echo "bench: no image for libcurl $version over $transport (see images/gnuplot.log)" >&2
  done
}

# The tables (and images) of what the run left in $out: its header, then one report
# per libcurl that libcurls.txt ("VERSION NAME" lines) names.
report() {
  local version name micro_args=()
  [ -e "$out/own-cost.json" ] && micro_args=(--micro "$out/own-cost.json")
  mkdir -p "$out/images"
  cat "$out/run-header.txt"
  while read -r version name; do
    printf '\n=== libcurl %s (%s) ===\n' "$version" "$name"
    mkdir -p "$out/plot-$version"
    "$bin/load_report" --libcurl "$version" --plot-dir "$out/plot-$version" "${micro_args[@]}" \
      <"$out/results-$version.txt"
    if [ "$plots" -eq 1 ]; then plot_libcurl "$version"; fi
  done <"$out/libcurls.txt"
  echo
  echo "raw result lines: $out/results-*.txt; callgrind files: $out/callgrind/"
  [ "$plots" -eq 1 ] && echo "images: $out/images/"
  return 0
}

if [ "$report_only" -eq 1 ]; then
  [ -e "$out/libcurls.txt" ] || { echo "bench.sh: $out holds no run" >&2; exit 1; }
  report | tee "$out/report.txt"
  exit 0
fi

# Only what an earlier run of this script left there.
rm -rf "$out"/results-*.txt "$out/report.txt" "$out/callgrind" "$out"/plot-* "$out/images" \
  "$out/libcurls.txt" "$out/run-header.txt" "$out"/micro.json "$out"/own-cost.json \
  "$out"/transports.txt "$out"/threads.txt "$out"/ops.txt "$out"/clients.txt
mkdir -p "$out/callgrind" "$out/images"
echo "$transports" >"$out/transports.txt"
echo "$threads" >"$out/threads.txt"
echo "$ops" >"$out/ops.txt"
echo "$clients" >"$out/clients.txt"

# The libcurl each name stands for: its directory (empty: the system's, as the
# dynamic loader finds it) and the version the loader then gives a program.
libcurl_dir_of() {
  case "$1" in
    system) echo "" ;;
    backports) scripts/fetch-backports-libcurl.sh ;;
  esac
}
libcurl_version_in() {  # libcurl_version_in DIR: "8.14.1"
  local loader=()
  [ -z "$1" ] || loader=(env "LD_LIBRARY_PATH=$1${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}")
  "${loader[@]}" python3 -c '
import ctypes
lib = ctypes.CDLL("libcurl.so.4")
lib.curl_version.restype = ctypes.c_char_p
print(lib.curl_version().decode().split()[0].split("/")[1])'
}
declare -A libcurl_dirs libcurl_versions
runs=()
for name in "${libcurls[@]}"; do
  if ! dir=$(libcurl_dir_of "$name"); then
    if [ "$libcurl" = both ]; then
      echo "bench: the backports libcurl cannot be fetched; the run is on the system's alone" >&2
      continue
    fi
    echo "bench: the backports libcurl cannot be fetched" >&2
    exit 1
  fi
  version=$(libcurl_version_in "$dir")
  if [ ${#runs[@]} -gt 0 ] && [ "${libcurl_versions[${runs[0]}]}" = "$version" ]; then
    echo "bench: the backports libcurl is the system's ($version); it runs once" >&2
    continue
  fi
  libcurl_dirs[$name]=$dir
  libcurl_versions[$name]=$version
  runs+=("$name")
  echo "$version $name" >>"$out/libcurls.txt"
done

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

{
  echo "machine: $cores CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
  echo "$placement"
  echo "nginx: $nginx_workers workers (paired run and callgrind: 1); wrk: up to $wrk_threads" \
    "threads; $calls requests per phase (at most $seconds s), $rounds rounds, clients" \
    "interleaved; $sittings paired sittings per libcurl"
} >"$out/run-header.txt"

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
# The paired runs' server, which the callgrind runs use too (one worker, as there).
if [ "$paired" -eq 1 ] || [ "$callgrind" -eq 1 ]; then
  start_nginx paired 1 "$paired_server_cpu"
fi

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
  on_cpus "$client_cpus" "${libcurl_env[@]}" "$driver" --mode "$client" --op "$op" --url "$(base_of load "$transport")" \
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

# The libcurl of the phases now running: its name, version and the environment that
# makes a driver load it (nothing for the system's).
libcurl_name="" libcurl_version="" libcurl_env=() results=""
use_libcurl() {
  libcurl_name=$1
  libcurl_version=${libcurl_versions[$1]}
  local dir=${libcurl_dirs[$1]}
  libcurl_env=()
  [ -z "$dir" ] || libcurl_env=(env "LD_LIBRARY_PATH=$dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}")
  results=$out/results-$libcurl_version.txt
  : >"$results"
}

# tag_lines: the result lines of stdin, each naming the libcurl of the run.
tag_lines() { sed "s/\$/ libcurl=$libcurl_version/"; }

# One sitting of the paired driver: every transport and operation. Each line names
# the libcurl the driver loaded, which must be the one asked for.
run_paired_sitting() {
  local sitting=$1 transport op line
  for transport in $transports; do
    for op in $ops; do
      echo "bench: libcurl $libcurl_version, paired sitting $sitting, $op over $transport," \
        "$paired_blocks block pairs of $paired_block_calls calls" >&2
      line=$(on_cpus "$paired_client_cpu" "${libcurl_env[@]}" "$bin/paired_driver" \
        --url "$(base_of paired "$transport")" --ca-file "$ca_file" --op "$op" \
        --blocks "$paired_blocks" --block-calls "$paired_block_calls" --sitting "$sitting")
      if [[ " $line " != *" libcurl=$libcurl_version "* ]]; then
        echo "bench: the paired driver did not load libcurl $libcurl_version: $line" >&2
        exit 1
      fi
      echo "$line" >>"$results"
    done
  done
}

# callgrind_run MODE OP TRANSPORT CALLS: one load driver run under callgrind, one
# thread against the single-worker nginx, bounded by --callgrind-timeout.
callgrind_run() {
  local mode=$1 op=$2 transport=$3 n=$4
  local file=$out/callgrind/$libcurl_version-$mode-$op-$transport-$n
  if ! on_cpus "$paired_client_cpu" "${libcurl_env[@]}" timeout "$callgrind_timeout" \
    valgrind --tool=callgrind --callgrind-out-file="$file.out" "$bin/load_driver" \
    --mode "$mode" --op "$op" --url "$(base_of paired "$transport")" --ca-file "$ca_file" \
    --threads 1 --calls "$n" --seconds 3600 >"$file.log" 2>&1 ||
    ! grep -q "^result .* requests=$n failures=0 " "$file.log"; then
    echo "bench: the callgrind run $file did not make $n good calls:" >&2
    tail -n 5 "$file.log" >&2
    exit 1
  fi
}

# Instructions per call of the library and the anchor: the difference of a run of
# the higher and of the lower count of calls, over their difference.
run_callgrind() {
  local transport op mode n prefix
  for transport in $callgrind_transports; do
    for op in $callgrind_ops; do
      for mode in library anchor; do
        echo "bench: libcurl $libcurl_version, callgrind, $mode $op over $transport," \
          "$callgrind_low and $callgrind_high calls" >&2
        for n in "$callgrind_low" "$callgrind_high"; do callgrind_run "$mode" "$op" "$transport" "$n"; done
        prefix=$out/callgrind/$libcurl_version-$mode-$op-$transport
        python3 bench/callgrind_per_call.py "$prefix-$callgrind_low.out" "$prefix-$callgrind_high.out" \
          "$callgrind_low" "$callgrind_high" --functions "$prefix-functions.txt" \
          --fields "libcurl=$libcurl_version mode=$mode op=$op transport=$transport" >>"$results"
      done
    done
  done
}

run_load_round() {
  local round=$1 order transport t op client
  order=$(rotated_clients "$round")
  for transport in $transports; do
    for t in $threads; do
      for op in $ops; do
        echo "bench: libcurl $libcurl_version, round $round, $transport, T=$t, $op: $order" >&2
        for client in $order; do
          run_client "$client" "$op" "$transport" "$t" "$round" | tag_lines >>"$results"
        done
      done
    done
  done
}

run_growth() {
  local mode
  for mode in library anchor; do
    echo "bench: libcurl $libcurl_version, memory growth, $mode, $growth_calls tenant calls" \
      "on $growth_threads threads" >&2
    on_cpus "$client_cpus" "${libcurl_env[@]}" "$bin/load_driver" --mode "$mode" --op tenant \
      --url "$load_http" --threads "$growth_threads" --growth "$growth_calls" --seconds 3600 |
      tag_lines >>"$results"
  done
}

# Everything that depends on the libcurl, on one of them. The paired sittings are
# spread over the run (the k-th before load round k), so that they see the machine
# in different states, as separate sittings would.
run_on_libcurl() {
  use_libcurl "$1"
  local sitting=0 round
  echo "bench: libcurl $libcurl_version ($libcurl_name): $placement" >&2
  if [ "$callgrind" -eq 1 ]; then run_callgrind; fi
  echo "bench: load nginx on $load_http and $load_https ($nginx_workers workers), $rounds rounds" \
    "of $calls requests per phase, threads: $threads" >&2
  for round in $(seq "$rounds"); do
    if [ "$paired" -eq 1 ] && [ "$sitting" -lt "$sittings" ]; then
      sitting=$((sitting + 1))
      run_paired_sitting "$sitting"
    fi
    run_load_round "$round"
  done
  while [ "$paired" -eq 1 ] && [ "$sitting" -lt "$sittings" ]; do
    sitting=$((sitting + 1))
    run_paired_sitting "$sitting"
  done
  if [ "$growth" -eq 1 ]; then run_growth; fi
}

for name in "${runs[@]}"; do run_on_libcurl "$name"; done

if [ "$micro" -eq 1 ]; then
  echo "bench: micro-benchmarks" >&2
  micro_flags=(--benchmark_repetitions=3 --benchmark_min_time=0.2
    --benchmark_report_aggregates_only=true)
  on_cpus "$client_cpus" "$bin/micro_benchmarks" "${micro_flags[@]}" \
    --benchmark_out="$out/micro.json" --benchmark_out_format=json >&2
  echo "bench: the library's own cost per call" >&2
  on_cpus "$client_cpus" "$bin/own_cost_benchmark" "${micro_flags[@]}" \
    --benchmark_out="$out/own-cost.json" --benchmark_out_format=json >&2
fi

stop_nginx
trap - EXIT

report | tee "$out/report.txt"
