# Shared by the kelmo end-to-end tests: re-runs the calling script inside a
# private root (so /usr/X11R6/bin, /etc and /usr/doc are throw-away), and a
# few checks.  Usage in a test: source lib.sh "$@"  (args: kelmo binary, dir)
KELMO=$1
TESTDIR=$2
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  # The build tree may live outside the work tree (even under /tmp).
  ZARN_BIND="$(cd "$(dirname "$KELMO")" && pwd)${ZARN_BIND:+:$ZARN_BIND}"
  export ZARN_BIND
  exec bash "$ZARN_TESTS_DIR/private-root.sh" -w /usr/X11R6/bin -w /usr/doc -- bash "$0" "$@"
fi
set -u
failures=0
T=$(mktemp -d /tmp/kelmo-test.XXXXXX)

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# run_kelmo ARGS...: sets out, err, rc
run_kelmo() {
  rc=0
  "$KELMO" "$@" >"$T/out" 2>"$T/err" || rc=$?
  out=$(cat "$T/out"; echo .); out=${out%.}
  err=$(cat "$T/err"; echo .); err=${err%.}
}

expect_eq() { # NAME GOT WANT
  if [ "$2" != "$3" ]; then
    fail "$1"
    printf '  got:  %q\n  want: %q\n' "$2" "$3" >&2
  fi
}

expect_file_eq() { # NAME FILE WANTFILE
  if ! cmp -s "$2" "$3"; then
    fail "$1"
    diff -u "$3" "$2" | head -40 >&2 || true
  fi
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

finish() {
  rm -rf "$T"
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
  exit 0
}
