#!/usr/bin/env bash
# Measures, under a virtual X server, how much of a core the installer wrapper's splash takes while it
# waits out its time: with the progress bar moving by the time alone (PROGRESS_BAR_TYPE=TOTAL, the copy
# long done) and without a bar. The two are measured in alternation, so a loaded machine weighs on both
# alike.
#   bench/splash-cpu.sh [build folder, default build-rel] [rounds, default 3]
# SPLASH_CPU_DISPLAY sets the X display (default :66), SPLASH_CPU_TIME the SPLASH_TIME in ms (default
# 12000). The build needs parcelo, make-wrapper and the tests' recording installer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-rel}" && pwd)"
rounds="${2:-3}"
display="${SPLASH_CPU_DISPLAY:-:66}"
splash_time="${SPLASH_CPU_TIME:-12000}"

work="$(mktemp -d)"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY="$display" SDL_AUDIODRIVER=dummy TMPDIR="$work" XDG_RUNTIME_DIR="$work"
sleep 1

for bar in TRUE FALSE; do
  mkdir -p "$work/package-$bar"
  cp "$build/tests/wrapper-test-installer" "$work/package-$bar/Setup.exe"
  printf 'SPLASH_TIME=%s\nSHOW_PROGRESS_BAR=%s\nPROGRESS_BAR_TYPE=TOTAL\nSPLASH_WINDOW_BORDER_STYLE=THIN\n' \
    "$splash_time" "$bar" >"$work/package-$bar/settings.txt"
  "$build/tools/make-wrapper" "$build/parcelo" "$work/package-$bar" -o "$work/wrapped-$bar" >/dev/null 2>&1
done

ticks="$(getconf CLK_TCK)"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Percent of one core the process used over the middle of its splash: from 2 s after the window
# shows to 2 s before the splash time ends.
window=$((splash_time / 1000 - 4))
for round in $(seq 1 "$rounds"); do
  line="round $round:"
  for bar in TRUE FALSE; do
    (cd "$work" && exec "$work/wrapped-$bar") &
    pid=$!
    until xdotool search --classname Parcelo >/dev/null 2>&1; do sleep 0.05; done
    sleep 2
    before="$(cpu_ticks "$pid")"
    sleep "$window"
    after="$(cpu_ticks "$pid")"
    wait "$pid" || true
    line="$line $(awk -v a="$after" -v b="$before" -v s="$window" -v t="$ticks" -v bar="$bar" \
      'BEGIN { printf "%s %.1f %%", (bar == "TRUE" ? "bar" : "no bar"), (a - b) * 100 / (s * t) }')"
  done
  echo "$line"
done
