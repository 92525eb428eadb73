#!/usr/bin/env bash
# Tries the IRC client on this machine without a server of your own: starts
# ngircd on 127.0.0.1:6667 inside a private, throw-away view of the file
# system with its own network (tests/private-root.sh -n), with the channel
# #zarn.try and its topic, and runs zpel on your display with a server list
# that names it.  Nothing of the machine changes.  Needs root (or sudo),
# ngircd (./install.sh) and a local X display (DISPLAY=:N; a display
# reached over the network, as ssh -X gives, is not reachable from the
# private network).  In zpel: type a nickname and Return, Return again in
# "Server Selection", Connect, then /join #zarn.try; File/Exit (and OK)
# leaves, the server goes with it, and the script ends with zpel's status.
# usage: irc-try.sh [BUILD-DIR]   (default: build)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build=$PWD/$build ;; esac
[ -x "$build/zpel/irc/zpel" ] || { echo "irc-try.sh: zpel is not built in $build" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "irc-try.sh: zpel needs an X display, and DISPLAY is not set" >&2; exit 1; }
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ] || [ "$(ip -o link show 2>/dev/null | grep -vc ': lo:')" != 0 ]; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  # The display's socket directory comes along into the private root.
  exec $sudo env ZARN_BUILD_DIR="$build" DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}" \
    bash "$repo/tests/private-root.sh" -n -b /tmp/.X11-unix -- bash "$repo/doc/examples/irc-try.sh" "$build"
fi

# Inside the private root, with loopback as the only network.
command -v ngircd >/dev/null || { echo "irc-try.sh: ngircd is not installed (./install.sh)" >&2; exit 1; }
source "$repo/tests/wait-scale.sh"
try=$(mktemp -d)
ng=""
stop() {
  if [ -n "$ng" ]; then kill "$ng" 2>/dev/null || true; wait "$ng" 2>/dev/null || true; fi
  rm -rf "$try"
}
trap stop EXIT
cat >"$try/ngircd.conf" <<CONF
[Global]
Name = irc.zarn.try
Info = zarn try server
Listen = 127.0.0.1
Ports = 6667
MotdPhrase = Welcome to the zarn try server: /join #zarn.try
[Options]
DNS = no
Ident = no
PAM = no
[Channel]
Name = #zarn.try
Topic = Say hello; File/Exit leaves
Modes = tn
CONF
ngircd -n -f "$try/ngircd.conf" >"$try/ngircd.log" 2>&1 &
ng=$!
zarn_wait_until 20 grep -q 'Now listening' "$try/ngircd.log" || { cat "$try/ngircd.log" >&2; exit 1; }

# zpel's server list: Group:Country:State:City:Server:Port, found through the
# resource ZPEL*ServerDialog.Path in the home's .Xdefaults.
mkdir -p "$try/home" "$try/servers"
printf 'Try:Local::Loopback:127.0.0.1:6667\n' >"$try/servers/.servers"
printf 'ZPEL*ServerDialog.Path: %s\n' "$try/servers" >"$try/home/.Xdefaults"
status=0
HOME=$try/home "$build/zpel/irc/zpel" || status=$?
exit "$status"
