#!/usr/bin/env python3
"""Names what the game's main thread did in each gap over 50 ms of a present-gap log, from a perf
recording on the monotonic clock (perf script -F tid,time,event,trace,ip,sym,dso, with call chains):
how long it ran and in which functions, how long it was ready but waiting for a processor (taken off
one while runnable), and how long it slept and where (the first user-space function of the stack).
   present-gaps-profile.py <gap log> <perf script output> <main thread id>"""
import collections
import re
import sys

LONG_GAP_MS = 50.0
HEADER = re.compile(r"^\s*(\d+)\s+(\d+\.\d+):\s+(?:\d+\s+)?([\w:-]+):(.*)$")
FRAME = re.compile(r"^\s+[0-9a-f]+\s+(.*?)\s+\((.*)\)\s*$")
STATE = re.compile(r"prev_state=(\S+)")


class Event:
    def __init__(self, seconds, kind, trace):
        self.seconds = seconds
        self.kind = kind
        state = STATE.search(trace)
        self.state = state.group(1) if state else None
        self.frames = []  # (symbol, dso), leaf first


def read_events(path, main_thread):
    events = []
    current = None
    with open(path, errors="replace") as text:
        for line in text:
            header = HEADER.match(line)
            if header:
                current = None
                if int(header.group(1)) == main_thread:
                    current = Event(float(header.group(2)), header.group(3), header.group(4))
                    events.append(current)
                continue
            frame = FRAME.match(line)
            if frame and current is not None:
                current.frames.append((frame.group(1), frame.group(2)))
    return events


def user_function(frames):
    for symbol, dso in frames:
        if "kernel" not in dso and not dso.startswith("["):
            return f"{symbol} ({dso.rsplit('/', 1)[-1]})"
    return frames[0][0] if frames else "?"


# The game's own function on the stack, else the first user-space one with its library.
def own_function(frames):
    for symbol, dso in frames:
        if dso.endswith("/caromble"):
            return symbol
    return user_function(frames)


def top(counter, count=3, unit=""):
    return ", ".join(f"{name} {n:.0f}{unit}" for name, n in counter.most_common(count)) or "none"


def describe(events, start, end):
    ran = collections.Counter()
    slept = collections.Counter()
    waited = 0.0
    for i, event in enumerate(events):
        if event.kind == "cpu-clock" and start <= event.seconds <= end:
            ran[own_function(event.frames)] += 1
        if not event.kind.startswith("sched") or event.seconds > end:
            continue
        # Off the processor from this switch to the thread's next event, clipped to the gap.
        back = events[i + 1].seconds if i + 1 < len(events) else end
        off = (min(back, end) - max(event.seconds, start)) * 1000.0
        if off <= 0:
            continue
        if event.state is not None and event.state.startswith("R"):
            waited += off
        else:
            slept[user_function(event.frames)] += off
    return ran, waited, slept


def main():
    gaps_path, profile_path, main_thread = sys.argv[1], sys.argv[2], int(sys.argv[3])
    events = read_events(profile_path, main_thread)
    with open(gaps_path) as gaps:
        rows = [line.split() for line in gaps if not line.startswith("#")]
    for row in rows:
        end_ms, gap_ms, cpu_ms = float(row[0]), float(row[1]), float(row[2])
        if gap_ms <= LONG_GAP_MS:
            continue
        ran, waited, slept = describe(events, (end_ms - gap_ms) / 1000.0, end_ms / 1000.0)
        print(f"gap {gap_ms:.1f} ms: ran {cpu_ms:.1f} ms (samples in {top(ran)});"
              f" ready but waiting for a processor {waited:.1f} ms;"
              f" slept {sum(slept.values()):.1f} ms (in {top(slept, unit=' ms')})")


if __name__ == "__main__":
    main()
