#!/usr/bin/env bash
# Installs the default build into a temporary prefix, builds the example host against
# it with find_package and with pkg-config, and runs both against the local account
# server from the same prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

[ -d build/default ] || { cmake --preset default >/dev/null && cmake --build --preset default -j "$(nproc)"; }
cmake --install build/default --prefix "$work/prefix" >/dev/null
prefix="$work/prefix"
export LD_LIBRARY_PATH="$prefix/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

echo "package: build with find_package"
cmake -S examples/host -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake-build" >/dev/null

echo "package: build with pkg-config"
PKG_CONFIG_PATH="$prefix/lib/pkgconfig" \
  g++ -std=c++17 examples/host/main.cpp -o "$work/pkg-example" \
  $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs account_server_client)

"$prefix/bin/asc-local-server" --port 0 --seed "$root/tools/local_server/seed.json" \
  >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
for _ in $(seq 100); do grep -q '^listening on ' "$work/server.out" 2>/dev/null && break; sleep 0.1; done
base_url=$(sed -n 's/^listening on //p' "$work/server.out" | head -n 1)
[ -n "$base_url" ] || { echo "package: the local server did not start" >&2; cat "$work/server.err" >&2; exit 1; }

token=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["tokens"][0])' \
  tools/local_server/seed.json)
tenant=$(python3 -c 'import json,sys; print(next(iter(json.load(open(sys.argv[1]))["tenants"])))' \
  tools/local_server/seed.json)
for example in "$work/cmake-build/tenant-example" "$work/pkg-example"; do
  output=$(ASC_ACCESS_TOKEN="$token" "$example" "$base_url" "$tenant")
  echo "package: $output"
  case "$output" in "tenant $tenant: name="*) ;; *) echo "package: unexpected output" >&2; exit 1 ;; esac
done
echo "package: both example builds work"
