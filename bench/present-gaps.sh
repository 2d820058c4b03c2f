#!/usr/bin/env bash
# Measures stalls in play under a virtual X server: the gaps between the frames the game's main loop
# runs while a round is played (a frame whose picture stands still presents nothing and still counts),
# beside those of a minimal SDL program presenting a moving 640 x 480 picture at 60 Hz
# (still_picture --moving --cover) under the same server and the same input in the same run.
# For each program: frames and those presented, median gap, gaps over 20, 50 and 100 ms, the 99th
# percentile and the longest; then each of the game's gaps over 50 ms with its main thread's own CPU
# time in it.
#   bench/present-gaps.sh [build folder, default build-rel] [seconds, default 60]
# The build needs CAROMBLE_TEST_SWITCHES=ON (the game writes its gap log when CAROMBLE_PRESENT_GAPS
# names a file, which only a test-switch build honours) and CAROMBLE_BENCH=ON (still_picture).
# PRESENT_GAPS_SCREEN=<width>x<height>x<depth> sets the virtual screen (default 640x480x16).
# PRESENT_GAPS_PROFILE=1 records the game with perf (CPU samples and the scheduler's switches, on the
# monotonic clock the log uses) and names, for each gap over 50 ms, where its main thread ran and
# where it slept. PRESENT_GAPS_KEEP=<folder> keeps the logs (and the profile) there.
# PRESENT_GAPS_CPUS=<list> pins both programs and the server to those CPUs (taskset -c).
# PRESENT_GAPS_DISPLAY=:<n> gives the server that display (default: a random one from :90 to :189).
# PRESENT_GAPS_LOSE=1 holds the paddle at the playfield's left edge for the last 8 s before each
# round skip, so that balls are lost and games with points end and are filed (the statistics saved)
# during the measured time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-rel}" && pwd)"
seconds="${2:-60}"
game="$(sed -n 's/^game=//p' "$build/programs.env")"
content_builder="$(sed -n 's/^content_builder=//p' "$build/programs.env")"
still="$build/bench/still_picture"
pin=()
if [ -n "${PRESENT_GAPS_CPUS:-}" ]; then
  pin=(taskset -c "$PRESENT_GAPS_CPUS")
fi

work="$(mktemp -d)"
display="${PRESENT_GAPS_DISPLAY:-:$((90 + RANDOM % 100))}"
"${pin[@]}" Xvfb "$display" -screen 0 "${PRESENT_GAPS_SCREEN:-640x480x16}" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
game_pid=""
still_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$still_pid" ] && kill "$still_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  if [ -n "${PRESENT_GAPS_KEEP:-}" ]; then
    mkdir -p "$PRESENT_GAPS_KEEP"
    cp "$work"/*.log "$work"/*.data "$PRESENT_GAPS_KEEP"/ 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# A lock folder of its own: a game started by someone else on the machine would hold the one-copy lock.
# A configuration folder of its own: the game's registry store goes there, not into the user's.
export DISPLAY="$display" SDL_AUDIODRIVER=dummy CAROMBLE_LOCK_DIR="$work" CAROMBLE_CONFIG_DIR="$work/config"
sleep 1
"$content_builder" "$work/content" >/dev/null
cp "$game" "$work/content/caromble"

# The player's input, for the given seconds: the paddle sweeps with the mouse, a click now and then
# (a click launches the ball). Every 15 s the round is skipped by its typed code, so a new round and
# theme load in the middle of play. Return every 0.5 s does nothing in play and, after a lost game,
# closes the statistics and starts the next game through the same three choices as soon as each
# shows (at one Return every 2 s a lost game kept the game in its menus for 10-15 s, half of the
# minute after the first lost game). Each step's move, click and key are one xdotool call, a new
# client of the server, which the server serves between the frames: the minimal program gets the
# same input, so that both measure the same server.
play_input() {
  local end=$((SECONDS + $1)) next_round=$((SECONDS + 15)) step=0 x input
  while [ "$SECONDS" -lt "$end" ]; do
    x=$(((step * 37) % (screen_width * 3 / 4)))
    if [ "${PRESENT_GAPS_LOSE:-0}" = "1" ] && [ "$SECONDS" -ge $((next_round - 8)) ]; then
      x=0
    fi
    input=(mousemove "$x" $((screen_height * 5 / 6)))
    if [ $((step % 10)) -eq 0 ]; then
      input+=(click 1)
    fi
    if [ $((step % 5)) -eq 2 ]; then
      input+=(key Return)
    fi
    xdotool "${input[@]}" >/dev/null 2>&1 || true
    if [ "$SECONDS" -ge "$next_round" ]; then
      xdotool type --delay 20 HackAhead >/dev/null 2>&1 || true
      next_round=$((SECONDS + 15))
    fi
    step=$((step + 1))
    sleep 0.1
  done
}
read -r screen_width screen_height < <(xdotool getdisplaygeometry)

# The reference: the moving picture over the whole screen, as the game's full screen window is,
# under the same input (it takes none of it).
"${pin[@]}" "$still" "$seconds" --moving --cover --gaps "$work/still-gaps.log" &
still_pid=$!
play_input "$seconds"
wait "$still_pid"
still_pid=""

# The game: past the logo and the splash to the main menu; its default button, the player's and
# the first round's choices are taken at a key each. The paddle follows the mouse and a click
# launches the ball.
rm -f "$work/content/Stats.dat"
(cd "$work/content" && CAROMBLE_PRESENT_GAPS="$work/game-gaps.log" exec "${pin[@]}" ./caromble >/dev/null 2>&1) &
game_pid=$!
main_thread="$game_pid"
xdotool search --sync --onlyvisible --name "" >/dev/null 2>&1 || true
sleep 10
for _ in 1 2 3; do
  xdotool key Return >/dev/null 2>&1 || true
  sleep 2
done
if [ ! -f "$work/game-gaps.log" ]; then
  echo "the game wrote no gap log: build it with CAROMBLE_TEST_SWITCHES=ON" >&2
  exit 1
fi
perf_pid=""
if [ "${PRESENT_GAPS_PROFILE:-0}" = "1" ]; then
  perf record -q -k CLOCK_MONOTONIC -F 1000 -g -e cpu-clock -e sched:sched_switch -p "$game_pid" \
    -o "$work/game-profile.data" >/dev/null 2>&1 &
  perf_pid=$!
  sleep 1
fi
first_line="$(wc -l <"$work/game-gaps.log")"
play_input "$seconds"
last_line="$(wc -l <"$work/game-gaps.log")"
if [ -n "${PRESENT_GAPS_SHOT:-}" ]; then
  import -window root "$PRESENT_GAPS_SHOT"
fi
if [ -n "$perf_pid" ]; then
  kill -INT "$perf_pid" 2>/dev/null || true
  wait "$perf_pid" 2>/dev/null || true
fi
kill "$game_pid" 2>/dev/null || true
wait "$game_pid" 2>/dev/null || true
game_pid=""
sed -n "$((first_line + 1)),${last_line}p" "$work/game-gaps.log" >"$work/game-play.log"

# Columns: monotonic ms at the frame's end, gap ms, main thread CPU ms in the gap, presented.
summary() {
  grep -v '^#' "$2" | awk '{print $2, $4}' | sort -g | awk -v name="$1" '
    { gap[NR] = $1; shown += $2; if ($1 > 20) o20++; if ($1 > 50) o50++; if ($1 > 100) o100++ }
    END {
      if (NR == 0) { printf "%s: no frames\n", name; exit }
      p99 = gap[int(NR * 0.99 + 0.999)]; if (p99 == "") p99 = gap[NR]
      printf "%s: %d frames (%d presented), median %.1f ms, over 20 ms %d, over 50 ms %d, over 100 ms %d, 99th percentile %.1f ms, longest %.1f ms\n",
        name, NR, shown, gap[int((NR + 1) / 2)], o20, o50, o100, p99, gap[NR]
    }'
}
summary "minimal SDL program" "$work/still-gaps.log"
summary "game in play" "$work/game-play.log"
still_p99="$(grep -v '^#' "$work/still-gaps.log" | awk '{print $2}' | sort -g | awk '{g[NR]=$1} END {print g[int(NR*0.99+0.999)]}')"
game_p99="$(awk '{print $2}' "$work/game-play.log" | sort -g | awk '{g[NR]=$1} END {print g[int(NR*0.99+0.999)]}')"
awk -v a="$game_p99" -v b="$still_p99" 'BEGIN { if (b > 0) printf "99th percentile: game %.2fx the minimal program\n", a / b }'

# Each long gap: when in the round, how long, and how much of it the main thread ran.
awk -v start="$(head -n 1 "$work/game-play.log" | awk '{print $1}')" '$2 > 50 {
  printf "gap at %.2f s of play: %.1f ms, main thread CPU %.1f ms (%.0f %%)%s\n", ($1 - start) / 1000, $2, $3,
    $3 * 100 / $2, $4 == 0 ? ", nothing presented" : ""
}' "$work/game-play.log"

if [ -f "$work/game-profile.data" ]; then
  perf script -i "$work/game-profile.data" -F tid,time,event,trace,ip,sym,dso 2>/dev/null >"$work/game-profile.log" || true
  python3 "$root/bench/present-gaps-profile.py" "$work/game-play.log" "$work/game-profile.log" "$main_thread" || true
fi
