#!/usr/bin/env bash
# z2brasko ncurses in a tmux pane: the title line's column and colours, the
# checkerboard background, a monochrome terminal, the screen on standard
# error's terminal when standard output is a pipe, the debug file over two
# runs, and an uncaught layer error that leaves the terminal modes alone.
# usage: session_test.sh Z2BRASKO NCURSES-THROW
set -u
source "$ZARN_TESTS_DIR/check.sh"
command -v tmux >/dev/null || { echo "tmux missing" >&2; exit 77; }
z2=$1 thrower=$2
TMUX_DIR=$(mktemp -d)
source "$ZARN_TESTS_DIR/tmux.sh"
dir=$TMUX_DIR
trap 'tmux_kill; rm -rf "$dir"' EXIT
sed "s|DIR|$dir|g" "$(dirname "$0")/session.zsl" >"$dir/session.zsl"
esc=$(printf '\033')

# session COLS TERM [SHELL-SUFFIX]: one run of the script in a fresh pane,
# left on the screen until `release`.
session() {
  tmux_kill
  rm -f "$dir/go"
  tmux_start "$1" 24 "VA_ROVI_DBG='$dir/dbg' TERM=$2 '$z2' ncurses '$dir/session.zsl' -f '$dir/log' ${3:-}"
}
release() {
  touch "$dir/go"
  expect_eq "$1: exit status" "$(tmux_status 20)" 0
}

# 80 columns in colour: title at column 38, black on green; the background
# is the checkerboard in white on black.
session 80 xterm
if tmux_wait Zarn2; then
  line0=$(tmux_capture | sed -n 1p)
  prefix=${line0%%Zarn2*}
  expect_eq "title column on 80" "${#prefix}" 38
  colour0=$(tmux_capture -e | sed -n 1p)
  colour1=$(tmux_capture -e | sed -n 2p)
  case $colour0 in *"${esc}[42m"*"${esc}[30m"* | *"${esc}[30m"*"${esc}[42m"*) ;; *) fail "title not black on green: $colour0" ;; esac
  case $colour1 in *"${esc}[37m"*"${esc}[40m"* | *"${esc}[40m"*"${esc}[37m"*) ;; *) fail "background not white on black: $colour1" ;; esac
  # The pane shows line drawing as the alternate set's letters after SO.
  expect_eq "checkerboard line" "$(tmux_capture | sed -n 2p)" "$(printf 'a%.0s' $(seq 80))"
  case $colour1 in *$'\016'a*) ;; *) fail "background not in the line-drawing set" ;; esac
  expect_eq "no title below line 0" "$(tmux_capture | grep -c Zarn2)" 1
fi
release "80 columns"
expect_eq "debug file first line" "$(head -n1 "$dir/dbg")" "tdbg+++[ START ] DEBUG is on! ====="
expect_eq "debug file last line" "$(tail -n1 "$dir/dbg")" "tdbg---[ END ]"
grep -qx 'ZGuiNcurses' "$dir/dbg" || fail "no ZGuiNcurses line in the debug file"
grep -qx '~ZGuiNcurses' "$dir/dbg" || fail "no ~ZGuiNcurses line in the debug file"

# 3 columns: the title starts at column 0 and is cut; a second run appends.
session 3 xterm
tmux_wait Zar && expect_eq "title on 3 columns" "$(tmux_capture | sed -n 1p)" "Zar"
release "3 columns"
expect_eq "two start lines" "$(grep -c '^tdbg+++\[ START \]' "$dir/dbg")" 2
expect_eq "two end lines" "$(grep -c '^tdbg---\[ END \]' "$dir/dbg")" 2
expect_eq "debug file still ends with the end line" "$(tail -n1 "$dir/dbg")" "tdbg---[ END ]"

# A monochrome terminal: no colour pairs, a bold title, the bare pattern.
session 80 vt100
if tmux_wait Zarn2; then
  screen=$(tmux_capture -e)
  case $screen in *"${esc}[1m"*) ;; *) fail "monochrome title not bold" ;; esac
  case $screen in *"${esc}[3"[0-7]m* | *"${esc}[4"[0-7]m*) fail "colours on a monochrome terminal" ;; esac
  grep -q 'colors()1' "$dir/dbg" || fail "monochrome colour count not logged"
fi
release "monochrome"

# Standard output a pipe: the screen opens on standard error's terminal.
session 80 xterm "| cat >'$dir/piped'"
tmux_wait Zarn2 || fail "no screen with standard output a pipe"
release "piped"
expect_eq "nothing of the screen on the pipe" "$(wc -c <"$dir/piped")" 0

# The server's own word "-t" after the script: the panel test instead of
# the script; q ends the whole program.
session 80 xterm -t
if tmux_wait std1; then
  grep -qx 'handleArgs Args: 2' "$dir/dbg" || fail "-t not handed to the server"
  tmux_keys q
fi
expect_eq "-t: exit status" "$(tmux_status 20)" 0

# A signal that ends the program while a dialog waits for a key, a fault's
# too: the terminal comes back in the modes it had, and the status is the
# signal's.
cat >"$dir/wait.zsl" <<'ZSL'
{ any d = UI(`Dialog(`VBox(`Pushbutton(`Id(`ok), "Waiting")))); UI(`ShowDialog(d)); UI(`UserInput(d)); return true; }
ZSL
# A sanitized build's own handlers for SEGV, BUS and FPE would answer
# first; the program's are what is tried here.
faults_to_program="${ASAN_OPTIONS:-}:handle_segv=0:handle_sigbus=0:handle_sigfpe=0"
for case in HUP:129 QUIT:131 TERM:143 INT:130 ABRT:134 SEGV:139 BUS:135 FPE:136 ILL:132 TRAP:133 SYS:159; do
  signal=${case%%:*}
  tmux_kill
  rm -f "$dir/pid"
  tmux_start 80 24 "ulimit -c 0; a=\$(stty -g); TERM=xterm ASAN_OPTIONS='$faults_to_program' sh -c 'echo \$\$ >\"$dir/pid\"; exec \"$z2\" ncurses \"$dir/wait.zsl\" -f \"$dir/log\"'; rc=\$?; [ \"\$(stty -g)\" = \"\$a\" ] && echo MODES=same; (exit \$rc)"
  if tmux_wait Waiting; then
    kill -s "$signal" "$(cat "$dir/pid")"
    expect_eq "$signal: exit status" "$(tmux_status 20)" "${case#*:}"
    tmux_capture | grep -q '^MODES=same$' || fail "$signal: terminal modes changed"
  fi
done

# An uncaught layer error: the terminal comes back in the modes it had, and
# the error is named on standard error.
tmux_kill
tmux_start 80 24 "a=\$(stty -g); TERM=xterm '$thrower' 2>'$dir/err'; rc=\$?; [ \"\$(stty -g)\" = \"\$a\" ] && echo MODES=same; (exit \$rc)"
rc=$(tmux_status 20)
[ "$rc" != 0 ] || fail "the failing run reported success"
tmux_capture | grep -q MODES=same || fail "terminal modes changed by the failing run"
grep -q '^NCursesWindow: Cannot construct subwindow$' "$dir/err" || { fail "error not named"; cat "$dir/err" >&2; }
finish
