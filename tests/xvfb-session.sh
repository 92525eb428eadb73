#!/usr/bin/env bash
# Runs a command inside a private X session: its own Xvfb display, and with
# --wm the Motif window manager.  DISPLAY is set for the command; the server
# and the window manager end with it.
#
# usage: xvfb-session.sh [--wm] [--size WxHxD] [--xvfb ARG]... -- command [args...]
# (--xvfb passes one more argument to Xvfb, e.g. "-extension" "MIT-SHM").
# Helpers for the command (source "$ZARN_TESTS_DIR/xlib.sh"): x_wait_window,
# x_wait_no_window, x_click, x_menu_pick, x_wait_until, x_drawn,
# x_wait_drawn, x_screenshot.
set -euo pipefail
wm=0
size=1024x768x24
xvfb_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --wm) wm=1; shift ;;
    --size) size=$2; shift 2 ;;
    --xvfb) xvfb_args+=("$2"); shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: xvfb-session.sh [--wm] [--size WxHxD] -- command" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "xvfb-session.sh: Xvfb is not installed" >&2; exit 77; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/xvfb-session.XXXXXX")
xpid=""
wmpid=""
# A window manager stuck at the end of the session (mwm can ignore SIGTERM
# while a client's modal box goes away) gets SIGKILL after a short grace, so
# the clean-up never hangs a test.
stop_process() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.02
  done
  kill -9 "$pid" 2>/dev/null || true
}
cleanup() {
  stop_process "$wmpid"
  stop_process "$xpid"
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
# Ended by a signal (a test's time-out), the shell still cleans up.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb compiles its keymap into /var/lib/xkb: it gets a mount namespace of
# its own with a fresh one there (/tmp, where clients find its socket, stays
# shared).
bash "$(dirname "${BASH_SOURCE[0]}")/private-root.sh" -m -w /var/lib/xkb -w /run -- \
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "$size" -noreset ${xvfb_args[@]+"${xvfb_args[@]}"} 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xpid=$!
export ZARN_XVFB_PID=$xpid
for _ in $(seq 1 100); do
  [ -s "$dir/display" ] && break
  sleep 0.05
done
[ -s "$dir/display" ] || { echo "xvfb-session.sh: Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
DISPLAY=":$(head -n1 "$dir/display")"
export DISPLAY
export XAUTHORITY=/dev/null

if [ "$wm" = 1 ]; then
  command -v mwm >/dev/null || { echo "xvfb-session.sh: mwm is not installed" >&2; exit 77; }
  mwm >"$dir/mwm.log" 2>&1 &
  wmpid=$!
  # mwm owns the WM_S0 selection once it manages the screen.
  for _ in $(seq 1 100); do
    xprop -root _MOTIF_WM_INFO 2>/dev/null | grep -q window && break
    sleep 0.05
  done
fi

rc=0
"$@" || rc=$?
exit $rc
