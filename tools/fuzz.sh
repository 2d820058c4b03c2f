#!/usr/bin/env bash
# Fuzzes every target (or the named ones) for a while each with libFuzzer, outside CI.
#   tools/fuzz.sh [-t seconds per target] [-j targets at once] [target...]
# Builds with clang into $CAROMBLE_FUZZ_BUILD (default build-fuzz), writes each target's seeds, and
# keeps the growing corpus in <build>/corpus/<target>, findings in <build>/findings/<target>/ and
# the log in <build>/logs/<target>.log. Exits non-zero when any target found something.
# CAROMBLE_FUZZ_BUILD_JOBS sets the build's parallel jobs (default 4).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CAROMBLE_FUZZ_BUILD:-$root/build-fuzz}"
seconds=60
parallel=1
while getopts "t:j:" option; do
  case "$option" in
    t) seconds="$OPTARG" ;;
    j) parallel="$OPTARG" ;;
    *) echo "usage: $0 [-t seconds] [-j parallel] [target...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

# clang and its runtime libraries (libFuzzer and the sanitizers) besides what every build needs.
"$root/tools/install-deps.sh" clang libclang-rt-dev
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCAROMBLE_FUZZ=ON -DCAROMBLE_TESTS=OFF -DCAROMBLE_BENCH=OFF >/dev/null
cmake --build "$build" -j "${CAROMBLE_FUZZ_BUILD_JOBS:-4}" --target fuzz-replay

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  mapfile -t targets < <("$build/tests/fuzz/fuzz-replay" list)
fi
cmake --build "$build" -j "${CAROMBLE_FUZZ_BUILD_JOBS:-4}" --target "${targets[@]/#/fuzz-}"
"$build/tests/fuzz/fuzz-replay" seeds "$build/seeds" "${targets[@]}" >/dev/null

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"

run_one() {
  local name="$1"
  mkdir -p "$build/corpus/$name" "$build/findings/$name" "$build/logs"
  local regressions="$root/tests/fuzz/regressions/$name"
  local extra=()
  [ -d "$regressions" ] && extra+=("$regressions")
  if "$build/tests/fuzz/fuzz-$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
      -artifact_prefix="$build/findings/$name/" -print_final_stats=1 \
      "$build/corpus/$name" "$build/seeds/$name" "${extra[@]}" >"$build/logs/$name.log" 2>&1; then
    echo "$name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$build/logs/$name.log" | tail -1)"
  else
    echo "$name: FINDING, see $build/logs/$name.log and $build/findings/$name/"
    return 1
  fi
}
export -f run_one
export build root seconds
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {}
