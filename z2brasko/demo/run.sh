#!/usr/bin/env bash
# Runs the bundled z2brasko demo: the demo level directory is installed as
# /usr/local/lib/Zarn2 inside a private, throw-away view of the file system
# (tests/private-root.sh), so the demo changes nothing on the machine.
# The demo asks through dialogs, on the default front-end:
#   "qt"       when DISPLAY names a display that answers: a window;
#   "ncurses"  else when standard input and output are a terminal;
#   "cat"      else: every request of the script is printed as one line in
#              parentheses, and the answer is read from standard input as a
#              ZSL value (`Id(`ok) for the OK button, "Anna" with the
#              quotes, or nil).  Without input the script goes on with its
#              defaults.
# ZARN_DEMO_UI=qt|ncurses|cat chooses the front-end instead.
# usage: run.sh [BUILD-DIR]   (default: build, relative to the repository)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build=$repo/$build ;; esac
z2=$build/z2brasko/runtime/z2brasko
if [ ! -x "$z2" ]; then
  echo "run.sh: z2brasko is not built in $build" >&2
  exit 1
fi

if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  export ZARN_BUILD_DIR=$build
  if [ -z "${ZARN_DEMO_UI:-}" ]; then
    if [ -n "${DISPLAY:-}" ] && timeout 5 xdpyinfo >/dev/null 2>&1; then
      ZARN_DEMO_UI=qt
    elif [ -t 0 ] && [ -t 1 ]; then
      ZARN_DEMO_UI=ncurses
    else
      ZARN_DEMO_UI='cat'
    fi
  fi
  export ZARN_DEMO_UI
  wrap=(bash "$repo/tests/private-root.sh" -w /usr/local/lib/Zarn2 -w /var/log -w /floppy
        -w /z2update -w /usr/lib/Zarn2 -w /var/lib/Zarn2)
  # The private root has a /tmp of its own: the display's socket is bound in.
  if [ "$ZARN_DEMO_UI" = qt ] && [ -d /tmp/.X11-unix ]; then wrap+=(-b /tmp/.X11-unix); fi
  wrap+=(--)
  if [ "$(id -u)" != 0 ]; then
    # A user namespace gives the mount rights the private root needs; some
    # kernels and containers refuse an overlay there, and then only root can
    # make the private view.
    status=0
    unshare -r -- "${wrap[@]}" bash "$here/run.sh" "$build" || status=$?
    if [ "$status" != 0 ]; then
      echo "run.sh: if the demo did not start, this system lets only root make its private" >&2
      echo "        view of the file system: run it as root or with sudo." >&2
    fi
    exit "$status"
  fi
  exec "${wrap[@]}" bash "$here/run.sh" "$build"
fi

# Inside the private root.
cp -a "$here/level/." /usr/local/lib/Zarn2/
# z2brasko runs no component file that others than root could change, and
# a checkout may belong to a user or be group-writable.
chown -R 0:0 /usr/local/lib/Zarn2
chmod -R go-w /usr/local/lib/Zarn2
ln -sf "$z2" /usr/local/bin/z2gf
status=0
case "$ZARN_DEMO_UI" in
  cat)
    {
      echo "== z2brasko demo: the script clients/demo.zsl on the \"cat\" front-end"
      echo "== Each request is a line in parentheses.  Type the answer as a ZSL value"
      echo "== and press Enter: \`Id(\`ok) for the OK button of a UserInput, a text"
      echo "== in double quotes such as \"Anna\" for a QueryWidget (a bare word is no"
      echo "== value), or nil for everything else."
    } >&2
    z2gf demo || status=$?
    ;;
  *)
    echo "== z2brasko demo: the script clients/demo.zsl on the \"$ZARN_DEMO_UI\" front-end" >&2
    z2gf "$ZARN_DEMO_UI" demo || status=$?
    ;;
esac
echo "== settings kept by the agent program:"
cat /usr/local/lib/Zarn2/demo/settings
echo "== log (/var/log/z2log):"
sed 's/^[0-9-]* [0-9:]* //' /var/log/z2log
exit "$status"
