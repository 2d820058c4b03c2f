#!/usr/bin/env bash
# Runs clang-tidy with the tree's .clang-tidy over the tree's sources, using the compile commands of
# the test build. Too slow for CI (about ten minutes at four jobs); run it by hand.
#   tools/tidy.sh                      every source
#   tools/tidy.sh engine/core/         only paths matching the given patterns
#   tools/tidy.sh -fix ...             apply the fixes (options start with "-" and go to run-clang-tidy)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CAROMBLE_TEST_BUILD:-$root/build-test}"
jobs="${CAROMBLE_TIDY_JOBS:-4}"

options=()
patterns=()
for arg in "$@"; do
  if [[ "$arg" == -* ]]; then
    options+=("$arg")
  else
    patterns+=("$root/$arg")
  fi
done
if [ ${#patterns[@]} -eq 0 ]; then
  patterns=("^$root/(engine|game|platform|shell|tools|tests|bench|wrapper)/")
fi

if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCAROMBLE_SANITIZE=ON -DCAROMBLE_WERROR=ON
fi
# The build compiles with GCC: its own warning options mean nothing to clang, and -Werror must not turn
# clang's diagnostics into failures of the checks.
run-clang-tidy -quiet -p "$build" -j "$jobs" -extra-arg=-Wno-unknown-warning-option -extra-arg=-Wno-error \
  "${options[@]}" "${patterns[@]}"
