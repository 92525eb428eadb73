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

finish
