#!/usr/bin/env bash
# The bash completion of account-server-client: sub-commands first, then the options of
# the sub-command on the line, and files after an option that takes a file.
set -uo pipefail
source "$1"
failures=0

# complete WORDS... -> the candidates for the last word, sorted, on one line
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _account_server_client
  if [ ${#COMPREPLY[@]} -ne 0 ]; then printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '; fi
}

expect() {
  local expected=$1
  shift
  local actual
  actual=$(complete_words "$@")
  if [ "$actual" != "$expected" ]; then
    echo "completion of '$*': expected '$expected', got '$actual'" >&2
    failures=$((failures + 1))
  fi
}

expect "tenant token " account-server-client t
expect "help " account-server-client h
expect "tenant token " account-server-client help t
expect "--client-id --client-secret-file " account-server-client token --cl
expect "--client-id " account-server-client client-secret --cl
expect "--tenant-id --timeout --type " account-server-client register --client-id c --t
expect "--retries --retry-all --retry-delay " account-server-client --json agent --re
expect "" account-server-client unregister --retr
directory=$(mktemp -d)
touch "$directory/ca.pem"
expect "$directory/ca.pem " account-server-client tenant --ca-file "$directory/c"
rm -r "$directory"
exit $((failures != 0))
