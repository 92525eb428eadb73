#!/usr/bin/env bash
# Resource precedence as xtk-probe builds its database: $HOME/.Xdefaults,
# built-in lines, the application defaults file (named after the program)
# and lines merged later, in a private root so that the machine's
# /usr/lib/X11/app-defaults is never touched.  Also the probe's line formats.
set -euo pipefail
source "$ZARN_TESTS_DIR/check.sh"
probe=$1

if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  exec bash "$ZARN_TESTS_DIR/private-root.sh" -w /usr/lib/X11/app-defaults -- bash "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
appdef=/usr/lib/X11/app-defaults/xtk-probe

res() { "$probe" "$@" 2>/dev/null; }

# One resource line in every source: the stronger source wins.
printf 'ZPEL*BaseColor: from-home\n' >"$HOME/.Xdefaults"
printf 'ZPEL*BaseColor: from-appdefaults\nZPEL*Other: app-only\n' >"$appdef"
all=(-b 'ZPEL*BaseColor: light yellow' -i 'ZPEL*BaseColor: from-widget')
expect_eq "home beats built-in" "$(res "${all[@]}" res basecolor BaseColor)" "from-home"
rm "$HOME/.Xdefaults"
expect_eq "built-in beats app defaults" "$(res "${all[@]}" res basecolor BaseColor)" "light yellow"
expect_eq "app defaults beat widget lines" \
  "$(res -i 'ZPEL*BaseColor: from-widget' res basecolor BaseColor)" "from-appdefaults"
rm "$appdef"
expect_eq "widget lines last" "$(res -i 'ZPEL*BaseColor: from-widget' -i 'ZPEL*BaseColor: second' res basecolor BaseColor)" "from-widget"
expect_eq "nothing set" "$(res res basecolor BaseColor)" "(null)"

# Between different resource names Xrm's matching decides, whatever the source.
printf 'zpel.basecolor: tight-instance\n' >"$appdef"
printf 'ZPEL*BaseColor: loose-class\n' >"$HOME/.Xdefaults"
expect_eq "a tighter binding from a weaker source wins" "$(res res basecolor BaseColor)" "tight-instance"
expect_eq "an unknown colour name is no colour" "$(res palette x X)" \
  "bg=195,195,195 fg=0,0,0 base=0,0,0 text=0,0,0 light=255,255,255 dark=97,97,97 mid=162,162,162"
rm "$HOME/.Xdefaults" "$appdef"
expect_eq "a built-in background" \
  "$(res -b 'ZPEL*Background: 0x102030' palette x X)" \
  "bg=16,32,48 fg=0,0,0 base=16,32,48 text=0,0,0 light=24,48,72 dark=8,16,24 mid=13,27,40"

# The application defaults file is the program's base name.
ln -s "$probe" "$work/otherprobe"
printf 'ZPEL*Title: other\n' >/usr/lib/X11/app-defaults/otherprobe
expect_eq "base name of argv[0]" "$("$work/otherprobe" res title Title 2>/dev/null)" "other"
expect_eq "not another program's file" "$(res res title Title)" "(null)"

# A HOME longer than any fixed buffer is read whole.
long=$work$(printf '/%.0s0123456789' $(seq 1 30))
mkdir -p "$long"
printf 'ZPEL*Deep: found\n' >"$long/.Xdefaults"
expect_eq "long HOME" "$(HOME=$long res res deep Deep)" "found"

# The menu bar's extension arrow is read as the PNG it is: asking every
# image format plugin whether it reads the file would load them all.
expect_eq "a menu bar loads no image format plugin" "$(res menubar)" "0"

# Line formats other tests and issues rely on.
expect_eq "path" "$(res path bandialog BanDialog pushbtn PushBtn)" "zpel.bandialog.pushbtn ZPEL.BanDialog.PushBtn"
expect_eq "color" "$(res color 'Navy Blue')" "0,0,128"
expect_eq "weight" "$(res weight Bold - 600 heavy)" "75 50 600 50"
expect_eq "buildlist" "$(res buildlist 'a:b\:c;d')" "[a][b:c]"
expect_eq "teststring" "$(res teststring abc 'ab.*')" "true"
expect_eq "frame" "$(res frame row,fw=1,m=5:6,s=2 30x10 20x10)" "7,6 30x10 39,6 20x10 frame 67x22"
expect_eq "grid" "$(res grid 18)" "6 6 6"
expect_eq "dialog" "$(res dialog m=0:0 s=0 200x20 80x30)" "frame 200x50 dialog 200x50"
expect_eq "autofocus" "$(res autofocus - t yes)" "on on off"
rc=0
res bogus >/dev/null 2>&1 || rc=$?
expect_eq "unknown command" "$rc" 2
finish
