#!/usr/bin/env bash
# Tries the news reader on this machine without a news server of your own:
# starts INN on 127.0.0.1 inside a private, throw-away view of the file
# system with its own network (tests/private-root.sh -n), posts a few
# articles to the group "zarn.try", and runs vonk on them in this terminal.
# Nothing of the machine changes.  Needs root (or sudo) and inn2
# (./install.sh).  q leaves vonk, and the server goes with it.
# usage: vonk-try.sh [BUILD-DIR]   (default: build)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build=$PWD/$build ;; esac
[ -x "$build/vonk/vonk" ] || { echo "vonk-try.sh: vonk is not built in $build" >&2; exit 1; }
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ] || [ "$(ip -o link show 2>/dev/null | grep -vc ': lo:')" != 0 ]; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  exec $sudo env ZARN_BUILD_DIR="$build" TERM="${TERM:-xterm}" \
    bash "$repo/tests/private-root.sh" -n -- bash "$repo/doc/examples/vonk-try.sh" "$build"
fi

# Inside the private root, with loopback as the only network.
source "$repo/tests/news-server.sh"
news_server_start
news_group zarn.try
news_post zarn.try '<first@try>' 'Welcome to vonk' 'Space pages, n goes to the next article, q leaves.'
news_post zarn.try '<second@try>' 'Re: Welcome to vonk' 'A reply: it hangs below the first in the thread tree.' 'References: <first@try>'
news_post zarn.try '<third@try>' 'Another topic' 'Press + at the group prompt for the thread selector.'
home=$(mktemp -d)
printf 'zarn.try: \n' >"$home/.newsrc"
status=0
HOME=$home NNTPSERVER=127.0.0.1 "$build/vonk/vonk" || status=$?
rm -rf "$home"
exit "$status"
