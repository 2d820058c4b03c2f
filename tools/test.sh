#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CAROMBLE_TEST_BUILD:-$root/build-test}"
jobs="$(nproc)"

"$root/tools/install-deps.sh"
"$root/tools/check-format.sh"
"$root/tools/check-layers.sh"
# The build below has the test switches; a player's configuration (RelWithDebInfo) has not, and its
# ctest passes only when every test that sets a switch skips without them: checked here, in under a
# second, instead of building and running that configuration too.
"$root/tools/check-test-switches.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCAROMBLE_SANITIZE=ON -DCAROMBLE_WERROR=ON -DCAROMBLE_BENCH=ON
cmake --build "$build" -j "$jobs"
CAROMBLE_TEST_BUILD="$build" "$root/tools/check-tidy.sh"

# A leak of a system library would be suppressed in tests/lsan.supp, by library, never our code; the
# file is empty, as no test needs one today.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cd "$build"
# The tests spend about a fifth of their time waiting (the saves' syncs, the programs they start): half
# again as many tests as processors keep every processor busy.
ctest -j "$((jobs + (jobs + 1) / 2))" --output-on-failure --timeout 300
