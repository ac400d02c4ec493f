#!/usr/bin/env bash
# Runs the C interface's cost benchmarks once against nginx (bench/nginx.conf, one worker,
# plain HTTP on 127.0.0.1), started here and stopped by its pid:
#   bench/c_layer/run.sh BUILD_DIR     (a build configured with -DASC_BUILD_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: bench/c_layer/run.sh BUILD_DIR}
work=$(mktemp -d)
nginx_pid=""
cleanup() {
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
tls_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed -e "s|@DIR@|$work|g" -e "s|@PORT@|$port|g" -e "s|@TLS_PORT@|$tls_port|g" \
  -e "s|@CERT@|$work/cert.pem|g" -e "s|@KEY@|$work/key.pem|g" -e "s|@WORKERS@|1|g" \
  -e "s|@AFFINITY@|# not pinned|g" bench/nginx.conf >"$work/nginx.conf"
nginx -c "$work/nginx.conf" -p "$work" -e "$work/error.log" &
nginx_pid=$!
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null && break
  sleep 0.1
done
url="http://127.0.0.1:$port"
ASC_LOG_LEVEL=9 "$build/bench/c_layer/c_layer_paired" --url "$url" --blocks "${ASC_C_BENCH_BLOCKS:-300}"
ASC_LOG_LEVEL=9 PYTHONPATH=python ASC_C_LIBRARY="$build/src/c_client/libaccount_server_client_c.so.1" \
  /usr/bin/python3 bench/c_layer/python_overhead.py --url "$url"
