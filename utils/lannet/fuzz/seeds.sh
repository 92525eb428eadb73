#!/usr/bin/env bash
# Writes lannet's fuzzing seed into the directory given: the help text of
# the tests, a NUL, then their menu script without its source lines, as the
# fuzz target splits its input.
set -euo pipefail
here=$(dirname "$0")/../tests
{ cat "$here/help.txt"; printf '\0'; grep -v '^source' "$here/script.in"; } >"$1/menu"
