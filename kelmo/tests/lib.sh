# Shared by the kelmo end-to-end tests: re-runs the calling script inside a
# private root (so /usr/X11R6/bin, /etc and /usr/doc are throw-away), and a
# few checks.  Usage in a test: source lib.sh "$@"  (args: kelmo binary, dir)
# shellcheck disable=SC2034 # set here for the scripts that source this file
KELMO=$1
TESTDIR=$2
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  # The build tree may live outside the work tree (even under /tmp).
  ZARN_BIND="$(cd "$(dirname "$KELMO")" && pwd)${ZARN_BIND:+:$ZARN_BIND}"
  export ZARN_BIND
  exec bash "$ZARN_TESTS_DIR/private-root.sh" -w /usr/X11R6/bin -w /usr/doc -- bash "$0" "$@"
fi
set -u
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d -t kelmo-test.XXXXXX)
trap 'rm -rf "$T"' EXIT

# run_kelmo ARGS...: sets out, err, rc
run_kelmo() {
  rc=0
  "$KELMO" "$@" >"$T/out" 2>"$T/err" || rc=$?
  out=$(cat "$T/out"; echo .); out=${out%.}
  err=$(cat "$T/err"; echo .); err=${err%.}
}

# probe FILE KEY=VALUE...: writes records exactly as the X-configuration agent does
probe() {
  local f=$1; shift
  : >"$f"
  for kv in "$@"; do printf '#\n#%s\n#\n%s\n\n' "probed value" "$kv" >>"$f"; done
}

# stub NAME: a mode-line program that logs its arguments, one run per line,
# and answers with a mode that depends only on the resolution and dot clock.
stub() {
  cat >"/usr/X11R6/bin/$1" <<STUB
#!/bin/sh
printf '%s|' "\$@" >>$T/$1.log
echo >>$T/$1.log
echo \$((\$4 / 1000))
echo "\$5"
echo "Modeline \"\$1x\$2\" \$((\$3 / 1000000)) \$1 \$((\$1 + 40)) \$((\$1 + 200)) \$((\$1 + 300)) \$2 \$((\$2 + 3)) \$((\$2 + 9)) \$((\$2 + 30))"
STUB
  chmod 755 "/usr/X11R6/bin/$1"
}
