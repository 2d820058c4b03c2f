#!/usr/bin/env bash
# Flips bits in a wrapped installer the way a damaged download would and runs each result headless,
# counting what it did: the damaged-download box, another box, a crash, a partner value stored, a
# "Channel.dat" installed, an installer run. Two series: one bit of the program part (the bytes
# before the archive) at every 1/200 of its length, and every bit of the checks entry's name, each
# together with a flipped byte in the installer (a second fault).
#
#   tools/wrapper-flip-campaign.sh <parcelo> <make-wrapper> <installer program> [runs]
#
# Pack the release build of parcelo, stripped, as a distributor does. Everything happens in a
# temporary folder that is removed at the end; each run gets 30 seconds.
set -euo pipefail

if [[ $# -lt 3 ]]; then
    sed -n '2,12p' "$0" >&2
    exit 2
fi
parcelo=$(realpath "$1")
make_wrapper=$(realpath "$2")
installer=$(realpath "$3")
runs=${4:-200}

work=$(mktemp -d "${TMPDIR:-/tmp}/flip-campaign.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/package"
cp "$installer" "$work/package/Setup.exe"
printf 'APPLICATION_ID=2\r\nCHANNEL_ID=4\r\nCHANNEL_NAME=Partner\r\nSPLASH_TIME=0\r\nEND\r\n' >"$work/package/settings.txt"
printf 'partner data' >"$work/package/Channel.dat"
"$make_wrapper" "$parcelo" "$work/package" -o "$work/whole" >/dev/null

u32() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }
size=$(stat -c %s "$work/whole")
directory=$(u32 "$work/whole" $((size - 4)))
program_length=$(stat -c %s "$parcelo")
# The checks entry's record is the first of the directory; its name starts 12 bytes in. The
# installer's record is the last (names in order: Channel.dat, settings.txt, Setup.exe).
checks_name=$((directory + 12))
record=$directory
for ((i = 0; i < 3; i++)); do
    record=$((record + $(u32 "$work/whole" "$record")))
done
installer_data=$(($(u32 "$work/whole" $((record + 4))) + 4))

flip() {  # file offset mask
    local byte
    byte=$(od -An -tu1 -j"$2" -N1 "$1" | tr -d ' ')
    printf "\\x$(printf %02x $((byte ^ $3)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

declare -A count=()
details=""
tally() { count[$1]=$((${count[$1]:-0} + 1)); }

# Runs the damaged copy from a fresh folder and tallies what it did; runs that show no damaged-download
# box are listed with their exit status and what they wrote on standard error.
run_one() {  # label where
    local run="$work/run"
    rm -rf "$run"
    mkdir -p "$run/tmp" "$run/config" "$run/data"
    cp "$work/damaged" "$run/setup"
    chmod 700 "$run/setup"
    local status=0
    (cd "$run" && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TMPDIR="$run/tmp" XDG_DATA_HOME="$run/data" \
        XDG_RUNTIME_DIR="$run/runtime" CAROMBLE_CONFIG_DIR="$run/config" timeout -s KILL 30 ./setup \
        >/dev/null 2>"$run/stderr") || status=$?
    tally "$1 runs"
    if [[ $status -ge 128 ]] && grep -q "Found a damaged file in wrapper" "$run/stderr"; then
        tally "$1 crashed after the damaged-download box (signal $((status - 128)))"
    elif [[ $status -ge 128 ]]; then
        tally "$1 crashed or hung before the check (signal $((status - 128)))"
    elif grep -q "Found a damaged file in wrapper" "$run/stderr"; then
        tally "$1 damaged-download box"
    elif grep -q "^Error: " "$run/stderr"; then
        tally "$1 other box: $(grep -m1 '^Error: ' "$run/stderr" | cut -c8-60)"
    else
        tally "$1 no box"
    fi
    if ! grep -q "Found a damaged file in wrapper" "$run/stderr"; then
        details+="$1 $2: exit status $status; $(head -c 160 "$run/stderr" | tr '\n' ' ')"$'\n'
    fi
    if grep -rqs "ChannelID\|ChannelName" "$run/config"; then
        tally "$1 partner value stored"
        if ! grep -rqs 'QuillonArcade\\2\]' "$run/config"; then
            tally "$1 partner stored under a wrong key"
        fi
    fi
    if [[ -n $(find "$run/data" -mindepth 1 -print -quit) ]]; then
        tally "$1 partner folder made"
    fi
    if [[ -e "$run/installer-record.txt" ]]; then
        tally "$1 installer run"
    fi
}

for ((k = 0; k < runs; k++)); do
    cp "$work/whole" "$work/damaged"
    at=$((k * program_length / runs))
    flip "$work/damaged" $at $((1 << (k % 8)))
    run_one "program part:" "byte $at, bit $((k % 8))"
done
name_length=14  # "ZipLite/checks"
for ((i = 0; i < name_length; i++)); do
    for ((bit = 0; bit < 8; bit++)); do
        cp "$work/whole" "$work/damaged"
        flip "$work/damaged" $((checks_name + i)) $((1 << bit))
        flip "$work/damaged" $((installer_data + 100)) 1
        run_one "checks name + installer:" "name byte $i, bit $bit"
    done
done
# The whole package, as a control.
cp "$work/whole" "$work/damaged"
run_one "whole:" "(control)"

for key in "${!count[@]}"; do
    printf '%6d  %s\n' "${count[$key]}" "$key"
done | sort -k2
printf '\nRuns without the damaged-download box:\n%s' "$details"
