#!/usr/bin/env bash
# Without HOME tarvo ends at once with its fatal-error line and status 255,
# before it opens a display.
set -u
bin=$1
err=$(env -u HOME DISPLAY=:none "$bin" 2>&1 >/dev/null)
rc=$?
[ "$rc" = 255 ] || { echo "exit status $rc, wanted 255" >&2; exit 1; }
[ "$err" = "*** FATAL ERROR: Environment variable HOME not set" ] || {
  echo "unexpected message: $err" >&2
  exit 1
}
