#!/usr/bin/env bash
# Times 200 Writes of a 50-entry map to ag_xf86config, with /bin/true
# standing as kelmo, side by side with a dash loop that starts /bin/true
# 200 times.  Runs in a private root, where /bin/true is
# /usr/X11R6/bin/kelmo and the probe-value files land in a private /tmp.
# usage: bench/agents/xf86config.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
export ZARN_BIND=$build
source "$root/tests/private-self.sh" -w /usr/X11R6/bin -- "$build"
cp /bin/true /usr/X11R6/bin/kelmo
t=$(mktemp -d -t agents-bench.XXXXXX)
map='$['
for ((k = 0; k < 50; k++)); do
  map+="\"KEY$k\": [\"value number $k\", \"comment for key $k\"]"
  [ $k -lt 49 ] && map+=', '
done
map+=']'
for ((i = 0; i < 200; i++)); do echo "(Write(., $map))"; done >"$t/requests"
# The requests reach the agent before the client starts (-p), as a script's
# would: a pipe conversation reads its values one byte at a time, which
# would time the pipe, not the agent.
cat >"$t/agent.sh" <<RUN
rm -f /tmp/rc_mervo*
echo '(result(nil))' | "$build/z2brasko/runtime/z2brasko" ag_xf86config stdio -p "$t/requests" -f "$t/log" >/dev/null
RUN
# The same requests on a path the agent ignores: what parsing and
# evaluating them costs without any file or kelmo.
sed 's/(Write(\., /(Write(.x, /' "$t/requests" >"$t/ignored"
cat >"$t/floor.sh" <<'FLOOR'
i=0
while [ $i -lt 200 ]; do /bin/true; i=$((i + 1)); done
FLOOR
bash "$t/agent.sh"
echo "probe-value files: $(ls /tmp/rc_mervo* | wc -l), $(cat /tmp/rc_mervo* | wc -c) bytes"
hyperfine -N --warmup 3 --runs 20 \
  -n "ag_xf86config, 200 Writes" "bash $t/agent.sh" \
  -n "dash loop, 200 runs" "dash $t/floor.sh" \
  -n "same Writes to .x (requests only)" \
  "bash -c \"echo '(result(nil))' | $build/z2brasko/runtime/z2brasko ag_xf86config stdio -p $t/ignored -f $t/log >/dev/null\""
rm -rf "$t" /tmp/rc_mervo*
