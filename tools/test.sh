#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test under ctest, then the test programs whole in the ways ctest does not run them.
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
ctest_jobs="$((jobs + (jobs + 1) / 2))"

# Runs ctest with the arguments given, then fails when its log, Testing/Temporary/LastTest.log, lacks a
# test the run names in its output: a test that runs ctest in the build folder replaces the log of the
# run it belongs to, and nothing else would notice.
run_ctest() {
  local output="$build/Testing/Temporary/LastTestOutput.log"
  local log="$build/Testing/Temporary/LastTest.log"
  mkdir -p "$build/Testing/Temporary"
  ctest -j "$ctest_jobs" --output-on-failure --timeout 300 -O "$output" "$@"
  local ran logged missing
  ran="$(sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+)( .*)?$/\1/p' "$output" | sort -u)"
  logged="$( (sed -nE 's/^[0-9]+\/[0-9]+ Test: ([^ ]+).*$/\1/p' "$log" 2>/dev/null || true) | sort -u)"
  if [ -z "$ran" ]; then
    echo "ctest $*: no test ran" >&2
    exit 1
  fi
  missing="$(comm -23 <(echo "$ran") <(echo "$logged"))"
  if [ -n "$missing" ]; then
    echo "ctest's log $log lacks $(echo "$missing" | wc -l) of the $(echo "$ran" | wc -l) tests the run" \
      "ran (replaced while it ran?), among them:" >&2
    echo "$missing" | head -5 | sed 's/^/  /' >&2
    exit 1
  fi
  echo "ctest's log names each of the $(echo "$ran" | wc -l) tests the run ran"
}

# The programs that ctest runs a suite at a time (the lower layers'): each "<Suite>.*" test runs its
# suite repeated in its process (what a test leaves for the next iteration of its own suite), then
# every other test once.
GTEST_REPEAT=2 run_ctest -R '\.\*$'
run_ctest -E '\.\*$'

# What a run of a whole program meets that ctest's runs of one test or one suite never do: those same
# programs, and app_tests, run whole, bare and shuffled (a seed taken from the commit, so that a failure
# comes back on the same tree); app_tests repeated rather than bare (a message a test leaves queued ends
# the next test that pumps, in whatever order). ctest starts each test with SIGHUP at its default: the
# programs whose tests send SIGHUP in their own process (platform_tests, app_tests, BoxEndTest of
# shell_tests) also run under nohup. Each run must reach its end and pass or skip every test it lists
# (tools/run-test-programs.sh).
commit="$(git -C "$root" rev-parse --short=7 HEAD 2>/dev/null || true)"
seed=1
[ -z "$commit" ] || seed="$((0x$commit % 99999 + 1))"
echo "Whole test programs, shuffled with --gtest_random_seed=$seed (from commit ${commit:-unknown})"
programs="$build/Testing/programs"
rm -rf "$programs"
suite_programs=()
for include in "$build"/tests/*_suites.cmake; do
  suite_programs+=("$(basename "$include" _suites.cmake)")
done
run_programs() {
  local folder="$1"
  shift
  CAROMBLE_TEST_BUILD="$build" "$root/tools/run-test-programs.sh" -o "$programs/$folder" "$@"
}
# The runs of app_tests and BoxEndTest mostly wait (the game's starts on the real clock): they go
# beside the others.
(
  status=0
  run_programs app -j 2 -m repeat,shuffle,nohup -s "$seed-$seed" app_tests || status=1
  run_programs nohup -j 2 -m nohup platform_tests 'shell_tests=BoxEndTest.*' || status=1
  exit "$status"
) &
beside=$!
status=0
run_programs lower -j "$ctest_jobs" -m bare,shuffle -s "$seed-$seed" "${suite_programs[@]}" || status=1
wait "$beside" || status=1
exit "$status"
