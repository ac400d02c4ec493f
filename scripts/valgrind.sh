#!/usr/bin/env bash
# Runs every integration test of the default build under valgrind memcheck; any
# memory error or leak fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d build/default ] || { cmake --preset default >/dev/null; }
cmake --build --preset default -j "$(nproc)" >/dev/null

mapfile -t commands < <(ctest --test-dir build/default -L integration --show-only=json-v1 |
  python3 -c '
import json, shlex, sys
for test in json.load(sys.stdin)["tests"]:
    print(shlex.join(test["command"]))')

[ ${#commands[@]} -gt 0 ] || { echo "valgrind: no integration tests found" >&2; exit 1; }
for command in "${commands[@]}"; do
  echo "valgrind: $command"
  # Tests that need real time-outs get more of it under valgrind.
  # The load tests run 256 host threads against a server with a thread per connection.
  ASC_TEST_SLOW=1 valgrind --quiet --error-exitcode=97 --leak-check=full --max-threads=2000 \
    --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
    --suppressions=tests/valgrind.supp --gen-suppressions=all $command
done
echo "valgrind: ${#commands[@]} integration test programs clean"
