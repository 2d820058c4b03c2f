#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to the game
# (for example /ScreenBitDepth 32).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CAROMBLE_BUILD:-$root/build}"

"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAROMBLE_TESTS=OFF -DCAROMBLE_BENCH=OFF
cmake --build "$build" -j "$(nproc)"

# The game runs from its own folder, where it keeps its settings and data.
content="$root/content"
mkdir -p "$content"
# The sample content: rewritten only where its bytes change, so the frame caches stay current.
"$build/tools/caromble-content" "$content"
cp "$build/shell/caromble" "$content/caromble"
cd "$content"
exec ./caromble "$@"
