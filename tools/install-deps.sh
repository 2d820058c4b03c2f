#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need. Safe to run again:
# only what is missing is installed. Packages named as arguments are installed too (tools/fuzz.sh
# names clang and its libFuzzer runtime).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git lld
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libxcb1-dev zlib1g-dev libjpeg62-turbo-dev libvorbis-dev libogg-dev libcurl4-openssl-dev libssl-dev libcpp-httplib-dev
  fonts-dejavu-core libfreetype-dev
  clang-format clang-tidy python3
  xvfb openbox
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
