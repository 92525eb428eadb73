#!/usr/bin/env bash
# Server list load: a 50,000-line ".servers" file (random groups and
# locations, one server name a line) read, sorted and shown by the server
# dialog as start-up builds it (zpel-server-probe, offscreen), beside
# `sort -t: -k1,4` of the same file.  Needs the build tree (BUILD, default
# ./build) and hyperfine (install.sh bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
probe=$build/zpel/irc/tests/zpel-server-probe
lines=${SERVER_LINES:-50000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen
python3 - "$work/.servers" "$lines" <<'P'
import random, sys
random.seed(7)
words = ["Net%d" % i for i in range(40)]
with open(sys.argv[1], "w") as f:
    for i in range(int(sys.argv[2])):
        f.write("%s:C%d:S%d:City%d:irc%d.example.net:6667,6668\n" % (
            random.choice(words), random.randrange(60), random.randrange(30),
            random.randrange(500), i))
P
echo "shown: $("$probe" "$work/.servers") of $lines"
hyperfine -w 2 -r 10 -N "$probe $work/.servers" "sort -t: -k1,4 -o $work/sorted $work/.servers"
