#!/usr/bin/env bash
# Runs test programs whole, each in the ways a test program must pass: bare, repeated
# (--gtest_repeat=2), shuffled (--gtest_shuffle, one run per seed) and started with SIGHUP ignored
# (nohup). A run passes when it ends with 0, reaches its end (run-to-end.sh) and passes or skips every
# test it lists, in each iteration: a program that ends early with 0 fails here.
#
#   tools/run-test-programs.sh [-j JOBS] [-m MODES] [-s SEEDS] [-o FOLDER] PROGRAM[=FILTER]...
#
# PROGRAM is a test program's name in the build's tests/ folder (tools_tests and kill_tests in
# tools/); FILTER a GoogleTest filter. MODES is a comma-separated list of bare, repeat, shuffle and
# nohup (all four by default); SEEDS the shuffle's seeds as FIRST-LAST (1-20); JOBS the runs at once
# (4). Each run's output goes to FOLDER (a fresh temporary folder), one file per run; the last line
# says how many runs passed. Build with CAROMBLE_TEST_BUILD (build-test/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CAROMBLE_TEST_BUILD:-$root/build-test}"
jobs=4
modes="bare,repeat,shuffle,nohup"
seeds="1-20"
out=""
while getopts "j:m:s:o:" option; do
  case "$option" in
    j) jobs="$OPTARG" ;;
    m) modes="$OPTARG" ;;
    s) seeds="$OPTARG" ;;
    o) out="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -eq 0 ]; then
  sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
[ -n "$out" ] || out="$(mktemp -d "${TMPDIR:-/tmp}/test-programs.XXXXXX")"
mkdir -p "$out"

export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset GTEST_REPEAT GTEST_SHUFFLE GTEST_RANDOM_SEED GTEST_FILTER

# One line per run: program path, filter, mode name, then the mode's arguments.
list="$out/runs"
: >"$list"
for spec in "$@"; do
  name="${spec%%=*}"
  filter="*"
  [ "$spec" = "$name" ] || filter="${spec#*=}"
  program="$build/tests/$name"
  [ -x "$program" ] || program="$build/tools/$name"
  if [ ! -x "$program" ]; then
    echo "no test program $name in $build" >&2
    exit 1
  fi
  for mode in ${modes//,/ }; do
    case "$mode" in
      bare) echo "$program $filter bare" >>"$list" ;;
      repeat) echo "$program $filter repeat --gtest_repeat=2" >>"$list" ;;
      nohup) echo "$program $filter nohup" >>"$list" ;;
      shuffle)
        for seed in $(seq "${seeds%-*}" "${seeds#*-}"); do
          echo "$program $filter shuffle-$seed --gtest_shuffle --gtest_random_seed=$seed" >>"$list"
        done
        ;;
      *)
        echo "unknown mode $mode" >&2
        exit 2
        ;;
    esac
  done
done

run_one() {
  local program="$1" filter="$2" mode="$3"
  shift 3
  local log
  log="$out/$(basename "$program").$mode.log"
  # The tests the run must pass or skip, in each iteration (a disabled test is listed, never run).
  local expected
  expected="$("$program" --gtest_list_tests "--gtest_filter=$filter" | grep -c '^  [^ ]' || true)"
  expected=$((expected - $("$program" --gtest_list_tests "--gtest_filter=$filter" |
    awk '/^[^ ]/ { suite = $1 } /^  [^ ]/ { if (suite ~ /^DISABLED_/ || $1 ~ /^DISABLED_/) n++ } END { print n + 0 }')))
  local iterations=1 starter=()
  [ "$mode" = repeat ] && iterations=2
  [ "$mode" = nohup ] && starter=(nohup)
  local status=0
  (cd "$out" && "${starter[@]}" "$root/tests/support/run-to-end.sh" "$program" "--gtest_filter=$filter" "$@") \
    >"$log" 2>&1 </dev/null || status=$?
  local ran
  # Each iteration's summary: the line that says the tests ran, then the passed and skipped counts.
  ran="$(awk '/^\[==========\] [0-9]+ tests? from .* ran\./ { if (seen) print p + s; seen = 1; p = 0; s = 0 }
              /^\[  PASSED  \] [0-9]+ test/ { p = $4 } /^\[  SKIPPED \] [0-9]+ test/ { s = $4 }
              END { if (seen) print p + s }' "$log" | tr '\n' ' ')"
  local want
  want="$(for _ in $(seq "$iterations"); do printf '%s ' "$expected"; done)"
  if [ "$status" -eq 0 ] && [ "$ran" = "$want" ]; then
    echo "pass $(basename "$program") $mode: ${ran% } of $expected tests"
  else
    echo "FAIL $(basename "$program") $mode: exit $status, passed or skipped [${ran% }] of $expected tests in each of $iterations ($log)"
  fi
}
export -f run_one
export root out

results="$out/results"
xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _ <"$list" | tee "$results"
passed="$(grep -c '^pass' "$results" || true)"
total="$(wc -l <"$list")"
echo "$passed of $total runs passed; output in $out"
[ "$passed" -eq "$total" ]
