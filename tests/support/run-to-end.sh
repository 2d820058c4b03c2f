#!/usr/bin/env bash
# Runs one test program for ctest, which otherwise takes exit code 0 for a pass even when the program
# ended in the middle of a test (an exit or _exit in the code under test): such a run fails here. The
# program is told of a file that stands for its run (TEST_PREMATURE_EXIT_FILE) and removes it once the
# run has reached its end: GoogleTest's main loop does so as it returns (a death test's child leaves it
# alone), the fuzz replay driver as it returns. The file is made here, before the program starts, so an
# end before the main loop has even begun counts too. The exit code stays what the program gave, and
# still fails the run (a sanitizer's report after the last test, say).
set -u
marker="$(mktemp "${TMPDIR:-/tmp}/run-to-end.XXXXXX")" || exit 1
trap 'rm -f "$marker"' EXIT
export TEST_PREMATURE_EXIT_FILE="$marker"
"$@"
status=$?
if [ "$status" -eq 0 ] && [ -e "$marker" ]; then
  echo "run-to-end: $1 ended with exit code 0 before the end of its run" >&2
  status=1
fi
exit "$status"
