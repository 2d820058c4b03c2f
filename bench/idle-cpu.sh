#!/usr/bin/env bash
# Measures, under a virtual X server, how much of a core the game takes while little or nothing moves,
# beside a minimal SDL program presenting a still 640 x 480 picture at 60 Hz (still_picture). The two
# are measured in alternation in the one run, so a loaded machine weighs on both alike.
#   bench/idle-cpu.sh [build folder, default build-rel] [rounds, default 2]
# The build needs the bench programs (CAROMBLE_BENCH=ON); tests may be off.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-rel}" && pwd)"
rounds="${2:-2}"
game="$(sed -n 's/^game=//p' "$build/programs.env")"
content_builder="$(sed -n 's/^content_builder=//p' "$build/programs.env")"
still="$build/bench/still_picture"

work="$(mktemp -d)"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY="$display" SDL_AUDIODRIVER=dummy
sleep 1
"$content_builder" "$work/content" >/dev/null
cp "$game" "$work/content/caromble"

ticks="$(getconf CLK_TCK)"
# CPU time of the process in clock ticks (user + system).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Percent of one core the process used over the next $2 seconds.
sample() {
  local pid="$1" seconds="$2" before after
  before="$(cpu_ticks "$pid")"
  sleep "$seconds"
  after="$(cpu_ticks "$pid")"
  awk -v a="$after" -v b="$before" -v s="$seconds" -v t="$ticks" 'BEGIN { printf "%.1f", (a - b) * 100 / (s * t) }'
}
now_ms() { date +%s%3N; }

for round in $(seq 1 "$rounds"); do
  "$still" 9 &
  pid=$!
  sleep 1
  still_cpu="$(sample "$pid" 6)"
  wait "$pid" || true

  "$still" 9 --moving &
  pid=$!
  sleep 1
  moving_cpu="$(sample "$pid" 6)"
  wait "$pid" || true

  (cd "$work/content" && exec ./caromble >/dev/null 2>&1) &
  pid=$!
  start="$(now_ms)"
  # The window shown: the nearest outside sign of the first picture.
  xdotool search --sync --onlyvisible --name "" >/dev/null 2>&1 || true
  shown_ms=$(($(now_ms) - start))
  startup_cpu="$(sample "$pid" 6)"
  # Past the logo's and the splash's minimum times and the load to the main menu. No key is typed:
  # one that lands after the menu's fade-in would press its default button and start a game.
  sleep 8
  menu_cpu="$(sample "$pid" 5)"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  echo "round $round: still picture ${still_cpu} %, moving picture ${moving_cpu} %," \
    "game start-up (logo, splash) ${startup_cpu} %, main menu ${menu_cpu} %, window shown after ${shown_ms} ms"
done
