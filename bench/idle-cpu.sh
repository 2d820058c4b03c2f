#!/usr/bin/env bash
# Measures, under a virtual X server, how much of a core the game takes while little or nothing moves,
# beside a minimal SDL program presenting a 640 x 480 picture at 60 Hz (still_picture, still and
# moving) and the same program at rest (--idle: its events pumped at 60 Hz, nothing presented), silent
# and playing sound (--sound: its audio device open as the game opens its own). The pictures are
# measured in alternation with the game and the programs at rest beside its dialog, at the same time,
# so a loaded machine weighs on all alike.
# Cases: the logo and splash, the main menu with its balls moving (against the moving picture), and
# the statistics dialog open over the menu, at rest (against the programs at rest, measured at the
# same time on servers of their own), plus the time from the game's start to its first presented frame.
# The game runs with a configuration folder and a lock folder of its own, both temporary: the
# user's own settings are neither read nor written.
#   bench/idle-cpu.sh [build folder, default build-rel] [rounds, default 2]
# IDLE_CPU_SCREEN=<width>x<height>x<depth> sets the virtual screen (default 1024x768x24).
# IDLE_CPU_SHOTS=<folder> keeps a screenshot of each round's statistics dialog there.
# IDLE_CPU_DISPLAY=:<n> gives the game's server that display (default: a random one from :90 to :189);
# the programs at rest go to :<n + 1000> and :<n + 2000>.
# The build needs the bench programs (CAROMBLE_BENCH=ON); tests may be off. The first present is
# read from the line the game writes when CAROMBLE_NOTE_FIRST_PRESENT=1, which only a build with
# CAROMBLE_TEST_SWITCHES=ON honours; without it that time is reported as not known.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-rel}" && pwd)"
rounds="${2:-2}"
game="$(sed -n 's/^game=//p' "$build/programs.env")"
content_builder="$(sed -n 's/^content_builder=//p' "$build/programs.env")"
still="$build/bench/still_picture"

work="$(mktemp -d)"
display="${IDLE_CPU_DISPLAY:-:$((90 + RANDOM % 100))}"
rest_display=":$((${display#:} + 1000))"
sound_display=":$((${display#:} + 2000))"
servers=()
for server in "$display" "$rest_display" "$sound_display"; do
  Xvfb "$server" -screen 0 "${IDLE_CPU_SCREEN:-1024x768x24}" -nolisten tcp >/dev/null 2>&1 &
  servers+=($!)
done
cleanup() {
  kill "${servers[@]}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A lock folder of its own: a game started by someone else on the machine would otherwise hold the
# one-copy lock, and the game measured here would end at once and show as 0 %. A configuration
# folder of its own: the game's registry store goes there, not into the user's.
export DISPLAY="$display" SDL_AUDIODRIVER=dummy CAROMBLE_LOCK_DIR="$work" CAROMBLE_CONFIG_DIR="$work/config"
sleep 1
"$content_builder" "$work/content" >/dev/null
cp "$game" "$work/content/caromble"

# CPU time of the process's threads in nanoseconds (the scheduler's own count: a program at rest
# takes a few clock ticks in a sample, too few to tell apart).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f", sum }'; }
# Percent of one core the process used over the next $2 seconds.
sample() {
  local pid="$1" seconds="$2" before after
  before="$(cpu_ns "$pid")"
  sleep "$seconds"
  after="$(cpu_ns "$pid")"
  awk -v a="$after" -v b="$before" -v s="$seconds" 'BEGIN { printf "%.2f", (a - b) / (s * 1e7) }'
}
# Percent of one core each process used over the same next $1 seconds.
sample_together() {
  local seconds="$1" pid before=() after=() i
  shift
  for pid in "$@"; do before+=("$(cpu_ns "$pid")"); done
  sleep "$seconds"
  for pid in "$@"; do after+=("$(cpu_ns "$pid")"); done
  for i in "${!before[@]}"; do
    awk -v a="${after[$i]}" -v b="${before[$i]}" -v s="$seconds" 'BEGIN { printf "%.2f ", (a - b) / (s * 1e7) }'
  done
  echo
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

  # The same moving picture stretched over the whole screen, as the game's full screen window is.
  "$still" 9 --moving --cover &
  pid=$!
  sleep 1
  cover_cpu="$(sample "$pid" 6)"
  wait "$pid" || true


  # Every round starts as a first launch: the saved statistics count launches down to the update
  # reminder, which would otherwise open over the menu at the third and hold the statistics key.
  rm -f "$work/content/Stats.dat"
  log="$work/game-$round.log"
  start="$(now_ms)"
  (cd "$work/content" && CAROMBLE_NOTE_FIRST_PRESENT=1 exec ./caromble >/dev/null 2>"$log") &
  pid=$!
  # The window shown: the nearest outside sign of the first picture.
  xdotool search --sync --onlyvisible --name "" >/dev/null 2>&1 || true
  shown_ms=$(($(now_ms) - start))
  startup_cpu="$(sample "$pid" 6)"
  first_ms="not known"
  first="$(sed -n 's/^first present //p' "$log" | head -n 1)"
  if [ -n "$first" ]; then
    first_ms="$((first - start)) ms"
  fi
  # Past the logo's and the splash's minimum times and the load to the main menu. No key is typed:
  # one that lands after the menu's fade-in would press its default button and start a game.
  sleep 8
  menu_cpu="$(sample "$pid" 5)"
  # The statistics dialog through its button's key (no focus change: the window has it, and one made
  # by xdotool would make the game rest as a program in the background); its opening is over within
  # two seconds.
  xdotool key alt+s >/dev/null 2>&1 || true
  # The programs at rest, each on a server of its own, measured over the same seconds as the dialog:
  # the window over the whole screen, its events pumped at 60 Hz, nothing presented, silent and
  # with its audio device playing (silence, in the game's format and blocks), as the menu's music
  # plays under the dialog. They live far past the sample (a screenshot on a loaded machine takes
  # seconds) and are killed after it: their loop leaves SDL's quit event, a SIGTERM, unanswered.
  DISPLAY="$rest_display" "$still" 300 --idle --cover &
  rest=$!
  DISPLAY="$sound_display" "$still" 300 --idle --cover --sound &
  rest_sound=$!
  sleep 2
  if [ -n "${IDLE_CPU_SHOTS:-}" ]; then
    import -window root "$IDLE_CPU_SHOTS/statistics-$round.png"
  fi
  read -r stats_cpu rest_cpu rest_sound_cpu < <(sample_together 20 "$pid" "$rest" "$rest_sound")
  kill "$pid" 2>/dev/null || true
  kill -KILL "$rest" "$rest_sound" 2>/dev/null || true
  wait "$pid" "$rest" "$rest_sound" 2>/dev/null || true

  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
  echo "round $round: still picture ${still_cpu} %, moving picture ${moving_cpu} %," \
    "moving picture over the screen ${cover_cpu} %, game start-up (logo, splash) ${startup_cpu} %," \
    "main menu (balls moving) ${menu_cpu} % ($(ratio "$menu_cpu" "$moving_cpu")x the moving picture," \
    "$(ratio "$menu_cpu" "$cover_cpu")x over the screen)," \
    "statistics dialog open ${stats_cpu} % ($(ratio "$stats_cpu" "$rest_cpu")x the program at rest," \
    "${rest_cpu} %, $(ratio "$stats_cpu" "$rest_sound_cpu")x it playing sound, ${rest_sound_cpu} %)," \
    "window shown after ${shown_ms} ms, first present after ${first_ms}"
done
