#!/usr/bin/env bash
# Installs the default build into a scratch prefix, builds the example host against it
# with find_package and with pkg-config, and runs both and the installed CLI against the
# local account server from the same prefix. Nothing sets LD_LIBRARY_PATH: installed
# binaries must find their libraries through their own run paths.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=$(mktemp -d)
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  server_pid=""
}
cleanup() {
  stop_server
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package: $*" >&2; exit 1; }
unset LD_LIBRARY_PATH

[ -d build/default ] || { cmake --preset default >/dev/null && cmake --build --preset default -j "$(nproc)"; }

token=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["tokens"][0])' \
  tools/local_server/seed.json)
tenant=$(python3 -c 'import json,sys; print(next(iter(json.load(open(sys.argv[1]))["tenants"])))' \
  tools/local_server/seed.json)

# check_tree LABEL PREFIX LIBDIR: builds the example host against the package installed
# at PREFIX (libraries in LIBDIR) both ways and runs it and the CLI from there.
check_tree() {
  local label=$1 prefix=$2 libdir=$3 out="$work/$1"
  mkdir -p "$out"

  echo "package ($label): build with find_package"
  cmake -S examples/host -B "$out/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$out/cmake-build" >/dev/null

  echo "package ($label): build with pkg-config"
  local flags
  flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs account_server_client)
  # shellcheck disable=SC2086 # the flags are words
  g++ -std=c++17 examples/host/main.cpp -o "$out/pkg-example" $flags

  "$prefix/bin/asc-local-server" --port 0 >"$out/server.out" 2>"$out/server.err" &
  server_pid=$!
  for _ in $(seq 100); do grep -q '^listening on ' "$out/server.out" 2>/dev/null && break; sleep 0.1; done
  local base_url
  base_url=$(sed -n 's/^listening on \([^ ]*\).*/\1/p' "$out/server.out" | head -n 1)
  [ -n "$base_url" ] || { cat "$out/server.err" >&2; fail "the local server did not start"; }

  local example output
  for example in "$out/cmake-build/tenant-example" "$out/pkg-example"; do
    output=$(ASC_ACCESS_TOKEN="$token" "$example" "$base_url" "$tenant")
    echo "package ($label): $output"
    case "$output" in "tenant $tenant: name="*) ;; *) fail "unexpected output of $example" ;; esac
  done
  output=$(ASC_ACCESS_TOKEN="$token" "$prefix/bin/account-server-client" tenant \
    --base-url "$base_url" --id "$tenant")
  echo "package ($label): CLI: ${output//$'\n'/; }"
  case "$output" in "name: "*) ;; *) fail "unexpected output of the installed CLI" ;; esac
  stop_server
}

prefix="$work/prefix"
cmake --install build/default --prefix "$prefix" >/dev/null
check_tree prefix "$prefix" "$prefix/lib"

echo "package: the installed package works as installed"
