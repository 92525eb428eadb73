#!/usr/bin/env bash
# Times kelmo on a probe of 3 resolutions x 4 rates under the default sync
# ranges (288 mode-line runs), side by side with a shell loop that runs the
# same fast stub 288 times.  Runs in a private root, where the stub is
# /usr/X11R6/bin/Vorlin.
# usage: bench/kelmo/run-bench.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
export ZARN_BIND=$build
source "$root/tests/private-self.sh" -w /usr/X11R6/bin -- "$build"
cp "$build/bench/kelmo/kelmo_fast_modeline" /usr/X11R6/bin/Vorlin
t=$(mktemp -d -t kelmo-bench.XXXXXX)
printf 'RESOLUTION=1024x768@60,70,75,85:800x600@60,70,75,85:640x480@60,70,75,85\nCONFIG=%s/XF86Config\n' "$t" >"$t/probe"
"$build/kelmo/kelmo" -f "$t/probe"
echo "mode-line runs per kelmo run: 288; kept modes: $(grep -c '^  #Mode: [0-9]' "$t/XF86Config")"
cat >"$t/floor.sh" <<'FLOOR'
for ((i = 0; i < 288; i++)); do /usr/X11R6/bin/Vorlin 1024 768 80000000 45000 60 >/dev/null; done
FLOOR
hyperfine -N --warmup 3 --runs 20 \
  -n kelmo "$build/kelmo/kelmo -f $t/probe" \
  -n "shell loop, 288 runs" "bash $t/floor.sh"
rm -rf "$t"
