#!/usr/bin/env bash
# The demo: set-up, build, start the local account server on 127.0.0.1, run every
# operation through account-server-client, show a failure in one line and with
# --verbose (its exchange and decoded error chain), a retried exchange with its log
# lines, and stop the server again.
#
#   scripts/demo.sh
#   ASC_DEMO_BUILD_DIR=DIR scripts/demo.sh   build in DIR instead of the default preset's
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${ASC_DEMO_BUILD_DIR:-build/default}
cli=$build_dir/tools/cli/account-server-client
server=$build_dir/tools/local_server/asc-local-server
seed=tools/local_server/seed.json

section() { printf '\n==== %s ====\n' "$*"; }
# Shows a command line, then runs it.
show() {
  printf '$ %s\n' "$*"
  "$@"
}

section "Set-up"
scripts/setup.sh
echo "packages are installed"

section "Build (preset default)"
if [ -n "${ASC_DEMO_BUILD_DIR:-}" ]; then
  cmake -S . -B "$build_dir" >/dev/null
  cmake --build "$build_dir" -j "$(nproc)" --target account-server-client asc-local-server
else
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$(nproc)" --target account-server-client asc-local-server
fi
echo "built $cli and $server"

section "Start the local account server"
server_pid=""
stop_server() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid"
    wait "$server_pid" 2>/dev/null || true
    echo "server stopped (pid $server_pid)"
  fi
  server_pid=""
}
trap stop_server EXIT
# The server prints "listening on URL" as its first line; port 0 picks a free port.
exec {server_out}< <(exec "$server" --port 0 --seed "$seed" --enable-faults 2>/dev/null)
server_pid=$!
if ! read -r -t 20 first_line <&"$server_out" || [[ $first_line != "listening on "* ]]; then
  echo "the local account server did not start" >&2
  exit 1
fi
base_url=${first_line#listening on }
echo "$first_line (pid $server_pid)"

# Values of the sample seed: a bearer token, a tenant and a storage.
read -r bearer tenant storage < <(python3 - "$seed" <<'EOF'
import json, sys
seed = json.load(open(sys.argv[1]))
tenant = next(iter(seed["tenants"]))
storage = next(i for i, s in seed["storages"].items()
               if s.get("capabilities") == ["zolt+murin2.0"])
print(seed["tokens"][0], tenant, storage)
EOF
)

export ASC_BASE_URL=$base_url
# Secrets reach the program through the environment, never on its command line.
export ASC_AUTHORIZATION="Bearer $bearer"
client_id="demo-agent-$$"

section "Register a client"
register=("$cli" register --client-id "$client_id" --tenant-id "$tenant" --agent-type backup
  --hostname demo-host.example --json)
printf '$ %s\n' "${register[*]}"
credentials=$("${register[@]}")
echo "$credentials"
ASC_CLIENT_SECRET=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["client_secret"])' \
  <<<"$credentials")
export ASC_CLIENT_SECRET

section "Fetch a token for the client"
show "$cli" token --client-id "$client_id" --json
ASC_ACCESS_TOKEN=$("$cli" token --client-id "$client_id")
export ASC_ACCESS_TOKEN

section "Read a tenant"
show "$cli" tenant --id "$tenant"

section "Read an agent"
show "$cli" agent --id "$client_id"

section "Read a storage"
show "$cli" storage --id "$storage"

section "Read the client secret"
show "$cli" client-secret --id "$client_id"

section "Unregister the client"
show "$cli" unregister --client-id "$client_id"

# The unregistered client's tokens are void now; the seed's bearer token goes on.
export ASC_ACCESS_TOKEN=$bearer

section "A failure and its decoded error chain"
# By default a failure is one line; --verbose adds the exchange before it (secrets
# and bodies left out) and the decoded chain after it.
status=0
show "$cli" tenant --id no-such-tenant || status=$?
echo "exit code $status"
status=0
show "$cli" tenant --id no-such-tenant --verbose 2>&1 || status=$?
echo "exit code $status"

section "A retried exchange with its log lines"
fault='{"action": "status", "method": "GET", "status": 502, "count": 1,
        "path_prefix": "/api/account_server/v2/tenants/"}'
printf '$ curl -X POST %s/_faults -d %s\n' "$base_url" "'$(echo $fault)'"
curl -sS --noproxy '*' -X POST "$base_url/_faults" -H 'Content-Type: application/json' -d "$fault"
echo
show "$cli" tenant --id "$tenant" --retries 2 --retry-delay 1 --verbose 2>&1

section "Stop the local account server"
stop_server
trap - EXIT

section "Demo finished"
