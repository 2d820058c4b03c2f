#!/usr/bin/env bash
# Runs clang-tidy's fault-finding checks (the bugprone and performance checks of .clang-tidy) and its
# braces check on the .cpp files a change touches, so CI stays quick. The change is the branch
# against its merge base with main; where that cannot be found or is the commit itself (a fresh clone
# of main), it is the last commit. Any finding fails. Needs the compile commands of the test build.
#   tools/check-tidy.sh              the files of the change
#   tools/check-tidy.sh FILE...      the given files
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CAROMBLE_TEST_BUILD:-$root/build-test}"
jobs="${CAROMBLE_TIDY_JOBS:-$(nproc)}"
cd "$root"

if ! command -v clang-tidy >/dev/null; then
  echo "check-tidy: clang-tidy is not installed" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check-tidy: no $build/compile_commands.json; build the test build first" >&2
  exit 1
fi

changed_files() {
  local base=""
  for branch in main origin/main; do
    if git rev-parse --verify -q "$branch" >/dev/null; then
      base="$(git merge-base HEAD "$branch" 2>/dev/null || true)"
      [ -n "$base" ] && break
    fi
  done
  if [ -n "$base" ] && [ "$base" != "$(git rev-parse HEAD)" ]; then
    git diff --name-only --diff-filter=d "$base" HEAD
  elif git rev-parse --verify -q HEAD~1 >/dev/null; then
    git diff --name-only --diff-filter=d HEAD~1 HEAD
  else
    git show --name-only --format= HEAD
  fi
  # Uncommitted changes are part of the change too.
  git diff --name-only --diff-filter=d HEAD
}

if [ $# -gt 0 ]; then
  candidates=("$@")
else
  mapfile -t candidates < <(changed_files | sort -u)
fi
files=()
for file in "${candidates[@]}"; do
  if [[ "$file" =~ ^(engine|game|platform|shell|tools|tests|bench|wrapper)/.*\.cpp$ ]] && [ -f "$file" ] &&
    grep -qF "\"$root/$file\"" "$build/compile_commands.json"; then
    files+=("$file")
  fi
done
if [ ${#files[@]} -eq 0 ]; then
  echo "check-tidy: no compiled .cpp file changed"
  exit 0
fi

# The fault-finding checks and the braces of the tree's configuration; the rest stays with
# tools/tidy.sh. A site that is meant as it stands carries "// NOLINT(check): why".
# Left out: checks that find intended code in the tree today (a call that skips the direct parent on
# purpose, the bytes of a stored pointer copied by size, row numbers divided as integers, int index
# arithmetic widened afterwards, a method named like a virtual one of the base). tools/tidy.sh still
# runs them.
left_out="bugprone-parent-virtual-call|bugprone-sizeof-expression|bugprone-integer-division"
left_out+="|bugprone-misplaced-widening-cast|bugprone-virtual-near-miss"
checks="-*,$(sed -nE 's/^[[:space:]]*((bugprone|performance)-[a-z-]+|readability-braces-around-statements),?[[:space:]]*$/\1/p' \
  .clang-tidy | grep -vxE "$left_out" | paste -sd, -)"
echo "check-tidy: ${#files[@]} file(s)"
# The build compiles with GCC: its own warning options mean nothing to clang.
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 4 clang-tidy -quiet -p "$build" --checks="$checks" \
  --warnings-as-errors='*' -extra-arg=-Wno-unknown-warning-option -extra-arg=-Wno-error 2>/dev/null
