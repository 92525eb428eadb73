#!/usr/bin/env bash
# The mode-line program: which runs, in which order, with which arguments,
# and the ranges derived from the modes it returns.
source "$(dirname "$0")/lib.sh" "$@"
stub Vorlin

# 800x600 comes first (last entry first), rates sorted, maxvrange 90 added;
# 20 MHz steps to 100; the sync table gives 35 and 45 kHz for 800.
probe "$T/p" "RESOLUTION=1024x768@70,60:800x600@60,75" "VSYNC=50-90" "MAXDAC=80-110" "CONFIG=$T/o"
run_kelmo -f "$T/p"
expect_eq "status" "$rc" 0
want=""
for r in "800 600 60" "800 600 75" "800 600 90" "1024 768 60" "1024 768 70" "1024 768 90"; do
  set -- $r
  if [ "$1" = 800 ]; then lo=35000 hi=45000; else lo=45000 hi=62000; fi
  for d in 80000000 100000000; do
    want+="$1|$2|$d|$lo|$3|"$'\n'"$1|$2|$d|$hi|$3|"$'\n'
  done
done
expect_eq "call order and arguments" "$(cat "$T/Vorlin.log")" "${want%$'\n'}"
# One mode per resolution and dot clock: 4 kept, each once.
expect_eq "kept modes" "$(grep -c '^  #Mode: [0-9]*x' "$T/o")" 4
expect_eq "first kept mode" "$(grep -m2 -A1 '^  #Mode: 800x600' "$T/o" | head -2)" '  #Mode: 800x600 60 Hz : 35 Khz
  Modeline  	"800x600" 80 800 840 1000 1100 600 603 609 630'
# Line rates 72, 90 (800x600) and 60, 75 kHz (1024x768); refresh 115, 144, 75, 94 Hz.
expect_eq "ranges" "$(grep -E '^  (VertRefresh|HorizSync)' "$T/o")" '  VertRefresh  	74-145
  HorizSync    	59-91'

# A width outside the sync table: 31 and 90 kHz; a fixed HSYNC for all.
: >"$T/Vorlin.log"
probe "$T/p" "RESOLUTION=1400x1050@60" "MAXDAC=135" "CONFIG=$T/o"
run_kelmo -f "$T/p"
expect_eq "unknown width limits" "$(cat "$T/Vorlin.log")" "1400|1050|135000000|31000|60|
1400|1050|135000000|90000|60|"
: >"$T/Vorlin.log"
probe "$T/p" "RESOLUTION=1400x1050@60" "MAXDAC=135" "HSYNC=30-64" "CONFIG=$T/o"
run_kelmo -f "$T/p"
expect_eq "HSYNC limits" "$(cut -d'|' -f4 "$T/Vorlin.log" | tr '\n' ' ')" "30000 64000 "

# Probe values reach the program as plain arguments, never through a shell.
: >"$T/Vorlin.log"
probe "$T/p" 'RESOLUTION=1024x768@60;touch$IFS/tmp/pwned' "MAXDAC=80" "CONFIG=$T/o"
run_kelmo -f "$T/p"
expect_eq "no shell" "$(head -1 "$T/Vorlin.log")" '1024|768|80000000|45000|60;touch$IFS/tmp/pwned|'
[ -e /tmp/pwned ] && fail "a probe value was run as a command"

# Started with standard input and output closed (the pipe then takes
# descriptors 0 and 1), the program's answers still arrive.
probe "$T/p" "RESOLUTION=800x600@60" "MAXDAC=80" "CONFIG=$T/o"
rc=0
"$KELMO" -f "$T/p" <&- >&- 2>"$T/err" || rc=$?
expect_eq "closed stdio: status" "$rc" 0
expect_eq "closed stdio: modes kept" "$(grep -c '^  #Mode: 800x600' "$T/o")" 1

# A program that prints the same mode every time: kept once, counted once;
# one that prints nothing, or is missing, yields no mode and the fallback ranges.
cat >/usr/X11R6/bin/Vorlin <<'STUB'
#!/bin/sh
printf '56.476\n70.07\nModeline "1024x768" 75 1024 1048 1184 1328 768 771 777 806\n'
STUB
probe "$T/p" "RESOLUTION=1024x768@60,70,75" "CONFIG=$T/o"
run_kelmo -f "$T/p"
expect_eq "duplicate kept once" "$(grep -c '^  Modeline  	"1024x768"' "$T/o")" 1
expect_eq "duplicate ranges" "$(grep -E '^  (VertRefresh|HorizSync)' "$T/o")" '  VertRefresh  	69-71
  HorizSync    	55-57'
printf '#!/bin/sh\necho oops >&2\n' >/usr/X11R6/bin/Vorlin
run_kelmo -f "$T/p"
expect_eq "silent program: status" "$rc" 0
expect_eq "silent program: its stderr passes" "$(printf %s "$err" | sort -u)" "oops"
expect_eq "silent program: ranges" "$(grep -E '^  (VertRefresh|HorizSync)' "$T/o")" '  VertRefresh  	47-120
  HorizSync    	27-64'
rm /usr/X11R6/bin/Vorlin
run_kelmo -f "$T/p"
expect_eq "missing program: status" "$rc" 0
expect_eq "missing program: no modes" "$(grep -c '#Mode: 1024' "$T/o")" 0

finish
