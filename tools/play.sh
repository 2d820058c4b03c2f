#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to the game
# (for example /ScreenBitDepth 32). CAROMBLE_WERROR=ON stops the build on a warning (CI sets it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CAROMBLE_BUILD:-$root/build}"

"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAROMBLE_TESTS=OFF -DCAROMBLE_BENCH=OFF \
  -DCAROMBLE_WERROR="${CAROMBLE_WERROR:-OFF}"
cmake --build "$build" -j "$(nproc)"

# The build names the programs it made; nothing else in the build folder is trusted.
programs="$build/programs.env"
game="$(sed -n 's/^game=//p' "$programs")"
content_builder="$(sed -n 's/^content_builder=//p' "$programs")"

# The game runs from its own folder, where it keeps its settings and data.
content="$root/content"
mkdir -p "$content"
# The sample content: rewritten only where its bytes change, so the frame caches stay current.
"$content_builder" "$content"
cp "$game" "$content/caromble"
cd "$content"
exec ./caromble "$@"
