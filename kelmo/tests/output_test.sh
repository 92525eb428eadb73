#!/usr/bin/env bash
# Whole output files: a complete probe, and the server kinds.
source "$(dirname "$0")/lib.sh" "$@"
stub Vorlin

sed "s|@OUT@|$T/full.out|" "$TESTDIR/full.mervo" >"$T/full.mervo"
run_kelmo -f "$T/full.mervo"
expect_eq "full probe status" "$rc" 0
expect_eq "full probe quiet" "$out$err" ""
expect_file_eq "full probe output" "$T/full.out" "$TESTDIR/full.XF86Config"

# Server kinds, end to end: Device and Screen sections of the file.
sections() { sed -n '/^Section "Device"/,$p' "$1"; }
probe "$T/p" "SERVER=XF86_VGA16" "CONFIG=$T/vga16.out"
run_kelmo -f "$T/p"
expect_eq "VGA16 status" "$rc" 0
expect_eq "VGA16 sections" "$(sections "$T/vga16.out")" 'Section "Device"
  Identifier  	"Primary-Card"
  VendorName  	"auto-detected"
  BoardName  	"auto-detected"
  Chipset 	"generic"
EndSection

Section "Screen"
  Driver  	"VGA16"
  Device  	"Primary-Card"
  Monitor  	"Primary-Monitor"
  DefaultColorDepth  	8
  SubSection "Display"
    Depth  	4
    Modes  	"640x480" 
  EndSubSection
EndSection'

probe "$T/p" "SERVER=xf86_fbdev" "RESOLUTION=1024x768" "CONFIG=$T/fbdev.out"
run_kelmo -f "$T/p"
expect_eq "fbdev screens" "$(grep -c '^Section "Screen"' "$T/fbdev.out")" 1
expect_eq "fbdev driver" "$(grep -c '^  Driver  	"fbdev"$' "$T/fbdev.out")" 1
expect_eq "fbdev modes" "$(grep -c '^    Modes  	"default"$' "$T/fbdev.out")" 4
expect_eq "fbdev no chipset" "$(grep -c Chipset "$T/fbdev.out")" 0

# Languages: the extra font directory comes first and only once.
for case in "de 8 /usr/X11R6/lib/X11/fonts/75dpi:unscaled" \
            "it 9 /usr/X11R6/lib/X11/fonts/latin1/75dpi" \
            "ja 8 /usr/X11R6/lib/X11/fonts/75dpi:unscaled"; do
  set -- $case
  probe "$T/p" "LANGUAGE=$1" "CONFIG=$T/lang.out"
  run_kelmo -f "$T/p"
  expect_eq "font paths for $1" "$(grep -c FontPath "$T/lang.out")" "$2"
  expect_eq "first font path for $1" "$(grep -m1 FontPath "$T/lang.out")" "  FontPath  	\"$3\""
done

# Only comments: the default output.
rm -f "$T/Vorlin.log"
printf '#\n#nothing\n#\n\n # SERVER=VGA16\nmaxdac=1\nMAXDAC=\nMAXDAC==1\nCONFIG=%s\n' "$T/c.out" >"$T/p"
run_kelmo -f "$T/p"
expect_file_eq "comments and skipped lines only" "$T/c.out" "$TESTDIR/default.XF86Config"
[ -e "$T/Vorlin.log" ] && fail "default probe ran the mode-line program"

# What the output path names decides how it is written: a regular file with
# one name is replaced whole and keeps its owner, group and mode; other
# kinds are written in place.
outto() { probe "$T/p" "CONFIG=$1"; run_kelmo -f "$T/p"; }
printf 'old\n' >"$T/owned"
chown 65534:65534 "$T/owned"
chmod 640 "$T/owned"
outto "$T/owned"
expect_eq "owned file status" "$rc" 0
expect_eq "owned file keeps owner, group, mode" "$(stat -c '%u:%g %a' "$T/owned")" "65534:65534 640"
expect_file_eq "owned file content" "$T/owned" "$TESTDIR/default.XF86Config"

printf 'old\n' >"$T/linked"
ln "$T/linked" "$T/other-name"
outto "$T/linked"
expect_eq "hard link status" "$rc" 0
expect_eq "hard link kept" "$(stat -c %h "$T/linked")" 2
expect_file_eq "hard link, other name" "$T/other-name" "$TESTDIR/default.XF86Config"

mknod "$T/null" c 1 3
ln -s "$T/null" "$T/to-null"
outto "$T/to-null"
expect_eq "link to a device status" "$rc$err" 0
expect_eq "device stays a device" "$(stat -c %F "$T/null")" "character special file"

mkfifo "$T/fifo"
timeout 20 cat "$T/fifo" >"$T/from-fifo" &
reader=$!
outto "$T/fifo"
wait "$reader" || true
expect_eq "FIFO status" "$rc" 0
expect_eq "FIFO stays a FIFO" "$(stat -c %F "$T/fifo")" "fifo"
expect_file_eq "FIFO reader got the file" "$T/from-fifo" "$TESTDIR/default.XF86Config"

# An end while the file is written (at the write and at the flush) leaves
# the directory holding the configuration alone, old or new but whole.
for call in write fsync; do
  mkdir -p "$T/ended-$call"
  printf 'old\n' >"$T/ended-$call/XF86Config"
  probe "$T/p" "CONFIG=$T/ended-$call/XF86Config"
  rc=0
  strace -o /dev/null -e trace="$call" -e inject="$call":signal=TERM "$KELMO" -f "$T/p" 2>"$T/err" || rc=$?
  expect_eq "ended at $call: status" "$rc" 143
  expect_eq "ended at $call: directory" "$(ls -A "$T/ended-$call")" "XF86Config"
  got=$(cat "$T/ended-$call/XF86Config")
  [ "$got" = old ] || expect_file_eq "ended at $call: whole file" "$T/ended-$call/XF86Config" "$TESTDIR/default.XF86Config"
done

# A name ending in "/" is a directory's, existing or not: a create fails there.
mkdir -p "$T/confdir"
: >"$T/confdir/keep"
for name in "$T/confdir/" "$T/missing/"; do
  outto "$name"
  expect_eq "create at $name: status" "$rc" 21
  expect_eq "create at $name: message" "$err" "Kelmo: could not create $name: Is a directory
"
done
expect_eq "directory left as it was" "$(ls -A "$T/confdir")" "keep"
[ -e "$T/missing" ] && fail "a name ending in / was created"

ln -s "$T/loop-b" "$T/loop-a"
ln -s "$T/loop-a" "$T/loop-b"
outto "$T/loop-a"
expect_eq "symlink loop status" "$rc" 40
expect_eq "symlink loop message" "$err" "Kelmo: could not create $T/loop-a: Too many levels of symbolic links
"

finish
