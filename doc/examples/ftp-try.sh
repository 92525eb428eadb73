#!/usr/bin/env bash
# Tries an FTP client on this machine without a server of your own: starts
# proftpd on 127.0.0.1 inside a private, throw-away view of the file system
# with its own network (tests/private-root.sh -n), with a few files for a
# user and for anonymous logins, and runs pelko (connected to it through a
# URL) or tarvo on your display.  Nothing of the machine changes.  Needs
# root (or sudo), proftpd (./install.sh) and a local X display (DISPLAY=:N;
# a display reached over the network, as ssh -X gives, is not reachable
# from the private network).  The server, port, user and password are
# printed first (tarvo: Connect menu, then the host and port).  Leave the
# client as usual (pelko: FTP, Exit; tarvo: File, Quit); the server goes
# with it, and the script ends with the client's status.
# usage: ftp-try.sh [BUILD-DIR] [pelko|tarvo]   (default: build pelko)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-build}
client=${2:-pelko}
case "$build" in /*) ;; *) build=$PWD/$build ;; esac
case "$client" in
  pelko) program=$build/pelko/pelko ;;
  tarvo) program=$build/tarvo/tarvo ;;
  *) echo "usage: ftp-try.sh [BUILD-DIR] [pelko|tarvo]" >&2; exit 2 ;;
esac
[ -x "$program" ] || { echo "ftp-try.sh: $client is not built in $build" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "ftp-try.sh: $client needs an X display, and DISPLAY is not set" >&2; exit 1; }
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ] || [ "$(ip -o link show 2>/dev/null | grep -vc ': lo:')" != 0 ]; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  # The display's socket directory comes along into the private root.
  exec $sudo env ZARN_BUILD_DIR="$build" DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}" \
    bash "$repo/tests/private-root.sh" -n -b /tmp/.X11-unix -- bash "$repo/doc/examples/ftp-try.sh" "$build" "$client"
fi

# Inside the private root, with loopback as the only network.
source "$repo/tests/ftp-server.sh"
try=$(mktemp -d)
# The server reads its users' files as nobody.
chmod 755 "$try"
ftp_server_start "$try/server"
printf 'Fetched from the zarn try server.\n' >"$FTP_HOME/hello.txt"
mkdir -p "$FTP_HOME/docs" "$FTP_ANON/pub"
cp "$repo/README.md" "$FTP_HOME/docs/"
head -c 1048576 /dev/zero >"$FTP_HOME/one-megabyte.bin"
printf 'Anyone may read this.\n' >"$FTP_ANON/pub/welcome.txt"
chown -R 65534:65534 "$FTP_HOME"
echo "ftp-try.sh: server 127.0.0.1 port $FTP_PORT, user $FTP_USER, password $FTP_PASS (or anonymous)"
mkdir -p "$try/home" "$try/files"
status=0
case "$client" in
  pelko) (cd "$try/files" && HOME=$try/home "$program" "ftp://$FTP_USER:$FTP_PASS@127.0.0.1:$FTP_PORT/") || status=$? ;;
  tarvo) (cd "$try/files" && HOME=$try/home "$program") || status=$? ;;
esac
ftp_server_stop
rm -rf "$try"
exit "$status"
