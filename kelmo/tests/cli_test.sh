#!/usr/bin/env bash
# Command line, messages and exit statuses of kelmo.
source "$(dirname "$0")/lib.sh" "$@"

usage='usage: Kelmo [ options ]
options:
[ -f < Filename > ]
  Filename contains a list of probe values
[ -h ]
  show this message
[ -m < secure | standard > ]
  choose modeline mode
'
wrong="Kelmo: wrong option specifier
$usage"

# -h wins over everything, and reads or writes nothing.
run_kelmo -x -f /nonexistent -h -m secure
expect_eq "-h status" "$rc" 0
expect_eq "-h usage" "$out" "$usage"
expect_eq "-h unknown warning" "$err" "Unknown option: x
"

while read -r args; do
  # shellcheck disable=SC2086
  run_kelmo $args
  expect_eq "status of '$args'" "$rc" 1
  expect_eq "output of '$args'" "$out" "$wrong"
done <<'CASES'
name
name -h
-f
-x
-
CASES

# No arguments: the default probe-value file, which is missing.
run_kelmo
expect_eq "default file missing: status" "$rc" 2
expect_eq "default file missing: message" "$err" "Kelmo: could not open /usr/doc/packages/kelmo/rc.mervo
"
run_kelmo -f /nonexistent/dir/rc
expect_eq "missing -f file status" "$rc" 2
expect_eq "missing -f file message" "$err" "Kelmo: could not open /nonexistent/dir/rc
"
run_kelmo -f /tmp
expect_eq "directory as probe file" "$rc" 21

# With the default file present and empty, the default output goes to /etc.
mkdir -p /usr/doc/packages/kelmo
: >/usr/doc/packages/kelmo/rc.mervo
rm -f /etc/XF86Config
run_kelmo
expect_eq "default run status" "$rc" 0
expect_file_eq "default run output" /etc/XF86Config "$TESTDIR/default.XF86Config"

# Unknown option only warns; "--" is the unknown option "-".
probe "$T/p" "CONFIG=$T/out1"
run_kelmo -x -- -f "$T/p"
expect_eq "unknown option status" "$rc" 0
expect_eq "unknown option warnings" "$err" "Unknown option: x
Unknown option: -
"
expect_file_eq "unknown option output" "$T/out1" "$TESTDIR/default.XF86Config"
run_kelmo "-f$T/p"
expect_eq "value joined to -f" "$rc" 0

# -m secure alone uses the default probe file and Tessgard.
stub Tessgard
stub Vorlin
printf 'RESOLUTION=800x600@60\nMAXDAC=80\nCONFIG=%s\n' "$T/out2" >/usr/doc/packages/kelmo/rc.mervo
run_kelmo -m secure
expect_eq "-m secure status" "$rc" 0
expect_eq "-m secure runs Tessgard" "$(cat "$T/Tessgard.log")" "800|600|80000000|35000|60|
800|600|80000000|45000|60|"
[ -e "$T/Vorlin.log" ] && fail "-m secure ran Vorlin"
run_kelmo -m standard
expect_eq "-m standard runs Vorlin" "$(wc -l <"$T/Vorlin.log")" 2
run_kelmo -mfoo
expect_eq "-m other runs Vorlin" "$(wc -l <"$T/Vorlin.log")" 4

# The output path in a missing directory: the builders ran, then the error.
rm -f "$T/Vorlin.log"
probe "$T/p" "RESOLUTION=800x600@60" "MAXDAC=80" "CONFIG=/nonexistent/XF86Config"
run_kelmo -f "$T/p"
expect_eq "missing output dir status" "$rc" 2
expect_eq "missing output dir message" "$err" "Kelmo: could not create /nonexistent/XF86Config: No such file or directory
"
expect_eq "builders ran before the error" "$(wc -l <"$T/Vorlin.log")" 2

# A full disk: the old file stays whole and the failure is reported.
mkdir -p /mnt/small
mount -t tmpfs -o size=16k small /mnt/small
echo "old configuration" >/mnt/small/XF86Config
chmod 640 /mnt/small/XF86Config
head -c 12288 /dev/zero >/mnt/small/filler 2>/dev/null || true
probe "$T/p" "CONFIG=/mnt/small/XF86Config"
run_kelmo -f "$T/p"
expect_eq "full disk status" "$rc" 28
expect_eq "full disk message" "$err" "Kelmo: could not write /mnt/small/XF86Config: No space left on device
"
expect_eq "full disk keeps the old file" "$(cat /mnt/small/XF86Config)" "old configuration"
expect_eq "full disk leaves no temporary file" "$(ls -A /mnt/small | tr '\n' ' ')" "XF86Config filler "
rm /mnt/small/filler
run_kelmo -f "$T/p"
expect_eq "replaced after space was freed" "$rc" 0
expect_eq "replacement keeps the mode" "$(stat -c %a /mnt/small/XF86Config)" 640
expect_file_eq "replacement content" /mnt/small/XF86Config "$TESTDIR/default.XF86Config"
umount /mnt/small

# A directory as output path cannot be created.
mkdir -p "$T/isdir"
probe "$T/p" "CONFIG=$T/isdir"
run_kelmo -f "$T/p"
expect_eq "directory output status" "$rc" 21

# An output path that is a link: the file it names is written, the link stays
# (also when that file does not exist yet).
mkdir -p "$T/real"
echo "old configuration" >"$T/real/XF86Config"
ln -s real/XF86Config "$T/link"
ln -s "$T/real/new" "$T/dangling"
for l in link dangling; do
  probe "$T/p" "CONFIG=$T/$l"
  run_kelmo -f "$T/p"
  expect_eq "link $l: status" "$rc" 0
  [ -L "$T/$l" ] || fail "link $l was replaced by a file"
  expect_file_eq "link $l: target written" "$(readlink -f "$T/$l")" "$TESTDIR/default.XF86Config"
done

finish
