#!/usr/bin/env bash
# The scripts that give a newcomer a server to try the clients on
# (doc/examples/irc-try.sh and ftp-try.sh), run as the pages say under a
# private display: the client comes up on the script's server, is quit as a
# user quits it, and the script then ends with status 0.
set -u
source "$ZARN_TESTS_DIR/check.sh"
src=${ZARN_SOURCE_DIR:?}
build=${ZARN_BINARY_DIR:?}
[ "$(id -u)" = 0 ] || { echo "needs root for the private roots"; exit 77; }
for t in ngircd proftpd Xvfb xdotool; do
  command -v "$t" >/dev/null || { echo "$t missing: skipped"; exit 77; }
done
# In the build tree, which the private root binds.
work=$(mktemp -d "$PWD/try-scripts.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The FTP server reads its users' files as nobody.
chmod 755 "$work"

cat >"$work/run.sh" <<'R'
set -u
work=$1 src=$2 build=$3
export HOME=$work/home XDG_RUNTIME_DIR=$work
mkdir -p "$HOME"
. "$ZARN_TESTS_DIR/xlib.sh"
. "$src/zpel/irc/tests/zpel_x_steps.sh"
bad() { echo "$*" >>"$work/errors"; x_screenshot "$work/fail.png" 2>/dev/null; }
# ended NAME PID: waits for the script to end by itself, notes its status
ended() {
  if ! zarn_wait_until 30 eval "! kill -0 $2 2>/dev/null"; then
    bad "$1: still running after its client was quit"
    kill -- -"$2" 2>/dev/null
  fi
  wait "$2"
  echo "$1 $?" >>"$work/rc"
}
# listed: the server of pelko's script logged a listing command
listed() { grep -qE '^(LIST|NLST|MLSD)' "$work"/tmp-pelko/*/server/log/commands.log 2>/dev/null; }

setsid bash "$src/doc/examples/irc-try.sh" "$build" >"$work/irc.out" 2>&1 &
pid=$!
if zpel_register zarntry; then
  w=$(x_wait_window "zPel- zarntry" 5)
  if x_menu_pick "$w" 27 11 40 100 "Quit Message"; then
    w=$(x_wait_window "Quit Message" 5)
    x_click "$w" 100 40; xdotool type --delay 20 'bye now'; xdotool key Return
  else
    bad "irc: File/Exit did not ask for the quit message"
  fi
else
  bad "irc: zpel did not register on the script's server"
fi
ended irc "$pid"

for client in pelko tarvo; do
  mkdir -p "$work/tmp-$client"
  chmod 755 "$work/tmp-$client"
  TMPDIR=$work/tmp-$client setsid bash "$src/doc/examples/ftp-try.sh" "$build" "$client" >"$work/$client.out" 2>&1 &
  pid=$!
  name=pelko
  [ "$client" = tarvo ] && name="QOST TARVO"
  if w=$(x_wait_window "$name" 30); then
    # pelko was given the server in a URL: it logs in and lists
    if [ "$client" = pelko ]; then
      x_wait_until 30 listed ||
        bad "pelko: no listing asked of the script's server"
    fi
    "$build/tests/zarn_x_close" "$w"
  else
    bad "$client: no window"
  fi
  ended "$client" "$pid"
done
R
bash "$ZARN_TESTS_DIR/private-root.sh" -n -- \
  bash "$ZARN_TESTS_DIR/xvfb-session.sh" --wm -- bash "$work/run.sh" "$work" "$src" "$build"

[ -e "$work/errors" ] && fail "$(cat "$work/errors")"
expect_eq "statuses after quitting" "$(cat "$work/rc" 2>/dev/null)" "irc 0
pelko 0
tarvo 0"
grep -q '^ftp-try.sh: server 127.0.0.1 port [0-9]*, user zarntest' "$work/pelko.out" ||
  fail "ftp-try.sh did not say where its server is"
[ "$failures" = 0 ] || tail -n 20 "$work"/*.out >&2
finish
