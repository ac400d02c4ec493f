#!/usr/bin/env bash
# The bash completion of account-server-client: sub-commands first, then the options of
# the sub-command on the line, and the values of options as "--name value" and as
# "--name=value", split at "=" or not: files (a directory without the space after it)
# and the suggested words.
set -uo pipefail
source "$1"
failures=0

# Readline's compopt only works inside a completion it runs; here it notes the request.
compopt() { [ "$1 ${2:-}" != "-o nospace" ] || nospace=1; }

# complete WORDS... -> the candidates for the last word, sorted, on one line, and
# "(no space)" when readline is asked not to add a space
complete_words() {
  nospace=0
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _account_server_client
  if [ ${#COMPREPLY[@]} -ne 0 ]; then printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '; fi
  if ((nospace)); then printf '(no space)'; fi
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
# An option's value is no sub-command, in either form.
expect "" account-server-client --id token --cl
expect "" account-server-client --id = token --cl
expect "--retries --retry-all --retry-delay " account-server-client --id = token tenant --re

# Suggested words, split at "=" (before and after the value is begun) or not.
expect "agent service " account-server-client register --type =
expect "agent " account-server-client register --type = a
expect "client_secret_basic client_secret_post " account-server-client register --auth-method \
  client_secret
expect "none " account-server-client register --auth-method = n
expect "--auth-method=client_secret_basic " account-server-client register \
  --auth-method=client_secret_b
# Values nothing is known of, and "=" after a flag, get nothing.
expect "" account-server-client tenant --id =
expect "" account-server-client tenant --json =
expect "" account-server-client tenant --timeout 1

directory=$(mktemp -d)
touch "$directory/ca.pem"
mkdir "$directory/certs"
expect "$directory/ca.pem $directory/certs/ (no space)" account-server-client tenant --ca-file \
  "$directory/c"
expect "$directory/ca.pem " account-server-client tenant --ca-file "$directory/ca"
expect "$directory/certs/ (no space)" account-server-client tenant --cert = "$directory/ce"
expect "$directory/ca.pem " account-server-client tenant --key = "$directory/ca"
expect "--access-token-file=$directory/certs/ (no space)" account-server-client tenant \
  "--access-token-file=$directory/ce"
expect "--client-secret-file=$directory/ca.pem " account-server-client token \
  "--client-secret-file=$directory/ca"
(cd "$directory" && expect "ca.pem certs/ (no space)" account-server-client register \
  --authorization-file =) || failures=$((failures + 1))
expect "$directory/ca.pem " account-server-client storage --proxy-user-file "$directory/ca"
expect "--noproxy " account-server-client agent --nop
rm -r "$directory"

# Names with spaces and quotes come back escaped, in both forms, whether the word so far
# was escaped or not yet at the space; inside a begun quote (either kind) they stay as they are.
directory=$(mktemp -d)
mkdir "$directory/my dir"
touch "$directory/my file.pem" "$directory/it's.pem"
expect "$directory/my\\ dir/ $directory/my\\ file.pem (no space)" account-server-client tenant \
  --ca-file "$directory/my"
expect "$directory/my\\ file.pem " account-server-client tenant --ca-file "$directory/my\\ f"
expect "$directory/my\\ dir/ (no space)" account-server-client tenant --cert = "$directory/my\\ d"
expect "--key=$directory/my\\ file.pem " account-server-client tenant "--key=$directory/my\\ f"
expect "$directory/it\\'s.pem " account-server-client token --client-secret-file "$directory/it"
expect "$directory/my file.pem " account-server-client tenant --ca-file "\"$directory/my f"
expect "$directory/my file.pem " account-server-client tenant --ca-file "'$directory/my f"
rm -r "$directory"
exit $((failures != 0))
