#!/usr/bin/env bash
# Fails when a test that sets one of the test switches (the CAROMBLE_ variables platform/TestSwitches.cpp
# reads) would run, and fail, in a build without them: such a test skips there, saying why
# (platform::AreTestSwitchesBuiltIn), or lives in tests/kill/, which only a build with the switches
# registers. So a plain RelWithDebInfo build's ctest passes without being built and run here.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

switches="$(grep -o 'Variable("CAROMBLE_[A-Z0-9_]*")' platform/TestSwitches.cpp | sed 's/^Variable("\(.*\)")$/\1/' |
  sort -u | paste -sd'|')"
if [ -z "$switches" ]; then
  echo "check-test-switches: no switches found in platform/TestSwitches.cpp" >&2
  exit 1
fi
git ls-files -z 'tests/*.cpp' ':!tests/kill/*' ':!tests/platform/release-form/*' | xargs -0 awk -v switches="$switches" '
  function check() {
    if (name != "" && body ~ switches && body !~ /AreTestSwitchesBuiltIn/) {
      printf "%s: %s sets a test switch but runs in a build without them; skip it there\n", file, name
      bad = 1
    }
    name = ""
  }
  FNR == 1 { check(); file = FILENAME }
  /^(TEST|TEST_F|TEST_P)\(/ { check(); name = $0; sub(/\).*/, ")", name); body = ""; next }
  { body = body "\n" $0 }
  END { check(); exit bad }'
