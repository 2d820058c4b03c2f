#!/usr/bin/env python3
"""Prints the include graph of one source folder (sub-folders included) and its cycles.

A unit is a header with its source file (shell/Game.h and shell/Game.cpp are "shell/Game"); a unit
includes another when either of its files names the other's header. Only includes inside the folder
count. The output lists each unit with the units it includes, the folder-level matrix, and the
groups of units that reach one another (strongly connected components); with --check, any such
group makes the exit status 1, and so does a unit of a sub-folder that includes a unit named with
--top (the folder's own top, which its sub-folders' units must not reach up to).

    tools/include-graph.py shell                            # the shell's graph
    tools/include-graph.py shell --check --top shell/Game   # fails on a cycle or an include of the game object
"""

import argparse
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_graph(root, folder):
    units = {}
    for path in sorted((root / folder).rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        unit = str(path.relative_to(root).with_suffix(""))
        edges = units.setdefault(unit, set())
        for line in path.read_text(errors="replace").splitlines():
            match = INCLUDE.match(line)
            if not match:
                continue
            target = str(pathlib.PurePosixPath(match.group(1)).with_suffix(""))
            if target.startswith(folder.rstrip("/") + "/") and target != unit:
                edges.add(target)
    for unit in units:
        units[unit] = {target for target in units[unit] if target in units}
    return units


def strongly_connected(units):
    """Tarjan's algorithm, iterative; answers the components of more than one unit."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    found = []
    counter = 0
    for start in sorted(units):
        if start in index:
            continue
        work = [(start, iter(sorted(units[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(units[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def two_way_pairs(units):
    return sorted((a, b) for a in units for b in units[a] if a < b and a in units[b])


def count_cycles(units, limit):
    """Counts the simple cycles (each once, from its smallest unit), up to the limit."""
    count = 0
    order = sorted(units)
    rank = {unit: i for i, unit in enumerate(order)}
    for start in order:
        path = [start]
        on_path = {start}
        work = [iter(sorted(units[start]))]
        while work:
            advanced = False
            for child in work[-1]:
                if rank[child] < rank[start]:
                    continue
                if child == start:
                    count += 1
                    if count >= limit:
                        return count
                elif child not in on_path:
                    path.append(child)
                    on_path.add(child)
                    work.append(iter(sorted(units[child])))
                    advanced = True
                    break
            if not advanced:
                work.pop()
                on_path.discard(path.pop())
    return count


def folder_of(unit):
    return unit.rsplit("/", 1)[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--check", action="store_true", help="exit with 1 when the folder has a cycle")
    parser.add_argument("--limit", type=int, default=1000000, help="stop counting cycles here")
    parser.add_argument("--top", action="append", default=[],
                        help="a unit of the folder itself that no unit of a sub-folder may include")
    args = parser.parse_args()
    root = pathlib.Path(__file__).resolve().parent.parent
    units = read_graph(root, args.folder)

    prefix = args.folder.rstrip("/") + "/"
    short = lambda unit: unit[len(prefix):]
    print(f"Units of {args.folder}/ and the units of it they include:")
    for unit in sorted(units):
        print(f"  {short(unit)}: {' '.join(short(t) for t in sorted(units[unit])) or '-'}")

    folders = sorted({folder_of(unit) for unit in units})
    if len(folders) > 1:
        print("\nFolders (row includes column, number of unit pairs):")
        names = [f[len(prefix):] if f.startswith(prefix) else "." for f in folders]
        width = max(len(name) for name in names)
        print(" " * (width + 2) + " ".join(f"{name:>{max(len(name), 3)}}" for name in names))
        for row, row_name in zip(folders, names):
            cells = []
            for column, column_name in zip(folders, names):
                pairs = sum(1 for unit in units if folder_of(unit) == row
                            for target in units[unit] if folder_of(target) == column)
                cells.append(f"{pairs if pairs else '.':>{max(len(column_name), 3)}}")
            print(f"  {row_name:<{width}}" + " ".join(cells))

    components = strongly_connected(units)
    pairs = two_way_pairs(units)
    cycles = count_cycles(units, args.limit)
    print(f"\nUnits: {len(units)}, includes: {sum(len(t) for t in units.values())}")
    print(f"Units that include each other: {len(pairs)} pairs")
    for a, b in pairs:
        print(f"  {short(a)} <-> {short(b)}")
    shown = f"{cycles}" if cycles < args.limit else f"at least {cycles}"
    print(f"Simple cycles: {shown}; groups of units that reach one another: {len(components)}")
    for component in components:
        print(f"  {len(component)} units: {' '.join(short(unit) for unit in component)}")
    reaching_up = sorted((unit, top) for unit in units for top in args.top
                         if top in units[unit] and folder_of(unit) != args.folder.rstrip("/"))
    if args.top:
        print(f"Units of sub-folders that include {', '.join(short(top) for top in args.top)}: {len(reaching_up)}")
    for unit, top in reaching_up:
        print(f"  {short(unit)} -> {short(top)}")
    return 1 if args.check and (components or reaching_up) else 0


if __name__ == "__main__":
    sys.exit(main())
