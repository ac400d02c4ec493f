#!/usr/bin/env bash
# Runs the demo non-interactively and checks its output for the lines every step
# must show. Exits non-zero when the demo fails or a line is missing.
#
#   scripts/demo-check.sh
set -uo pipefail
cd "$(dirname "$0")/.."

output=$(scripts/demo.sh </dev/null 2>&1)
status=$?
printf '%s\n' "$output"

failures=0
expect() {
  if ! grep -qE -- "$1" <<<"$output"; then
    echo "demo-check: missing: $1" >&2
    failures=$((failures + 1))
  fi
}

expect '^==== Set-up ====$'
expect '^==== Build \(preset default\) ====$'
expect '^listening on http://127\.0\.0\.1:[0-9]+ \(pid [0-9]+\)$'
expect '^==== Register a client ====$'
expect '^\{"client_id": "demo-agent-[0-9]+", "client_secret": ".+", "registration_access_token": ".+"\}$'
expect '^==== Fetch a token for the client ====$'
expect '^\{"access_token": ".+"\}$'
expect '^==== Read a tenant ====$'
expect '^name: '
expect '^parent_id: '
expect '^==== Read an agent ====$'
expect '^agent_type: backup$'
expect '^hostname: demo-host\.example$'
expect '^==== Read a storage ====$'
expect '^url: '
expect '^==== Read the client secret ====$'
expect '^==== Unregister the client ====$'
expect '^unregistered client demo-agent-[0-9]+$'
expect '^==== A failure and its decoded error chain ====$'
expect '^\$ .*/account-server-client tenant --id no-such-tenant$'
expect '^account-server-client: tenant no-such-tenant not found \(HTTP 404\)$'
expect '^> GET /api/account_server/v2/tenants/no-such-tenant HTTP/1\.1$'
expect '^> Authorization: Bearer \[redacted\]$'
expect '^< HTTP/1\.1 404 Not Found$'
expect '^error 0x00040011'
expect '^caused by 0x0295002E: '
expect 'HttpStatus = 404'
expect '^exit code 4$'
expect '^==== A retried exchange with its log lines ====$'
expect 'account_server_client.*(retry|Retry|attempt)'
expect '^==== Stop the local account server ====$'
expect '^server stopped \(pid [0-9]+\)$'
expect '^==== Demo finished ====$'

if [ "$status" -ne 0 ]; then
  echo "demo-check: the demo exited with $status" >&2
  exit 1
fi
if [ "$failures" -ne 0 ]; then
  echo "demo-check: $failures expected line(s) missing" >&2
  exit 1
fi
echo "demo-check: all expected lines found"
