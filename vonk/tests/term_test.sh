#!/usr/bin/env bash
# The terminal layer in a real terminal (tmux): one-key commands through the
# key maps, arrow keys and macro files, command-line editing with escape
# expansion, paged output, typeahead, window resizing, the xterm mouse and
# the terminal modes put back at exit.
set -u
D=$1
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
    exec "$ZARN_TESTS_DIR/private-root.sh" -- bash "$0" "$@"
fi
command -v tmux >/dev/null || exit 77
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-term.XXXXXX")
source "$ZARN_TESTS_DIR/check.sh"
TMUX_DIR=$work
source "$ZARN_TESTS_DIR/tmux.sh"
trap 'tmux_kill; rm -rf "$work"' EXIT

cat >"$work/.jupmac" <<'MAC'
# a comment line
K :macro^j
L ^(L^)
MAC

screen() { tmux_capture -J -S -400; }
shows() { screen | grep -qF -- "$1"; }
wait_screen() {
    zarn_wait_until 10 shows "$1" && return 0
    echo "FAIL: waiting for '$1'"
    screen | tail -20
    failures=$((failures + 1))
    return 1
}
count() { screen | grep -cF -- "$1"; }
# seen N TEXT: TEXT is on the screen N times or more
seen() { [ "$(count "$2")" -ge "$1" ]; }
keys() { tmux_keys "$@"; }
# a line typed in (its letters may be bytes of no locale)
typed_line() { screen | grep -qa "line="; }

tmux_start 80 24 \
    "a=\$(stty -g); env HOME=$(printf %q "$work") TERM=xterm $(printf %q "$D") term; echo EXIT=\$?;
     [ \"\$(stty -g)\" = \"\$a\" ] && echo MODES=restored"
wait_screen "term xterm 24x80" || exit 1
wait_screen "cmd> "

keys x;                 wait_screen "key=120"
keys Up;                wait_screen "key=40"     # '(' in the article level
keys K;                 wait_screen "line=[:macro]"
keys : a b c BSpace d Enter; wait_screen "line=[:abd]"
keys : BSpace;          wait_screen "cancelled"
keys : z z C-u
zarn_wait_until 5 seen 2 cancelled
[ "$(count cancelled)" = 2 ] || { echo "FAIL: kill did not cancel"; failures=$((failures + 1)); }
keys : Escape '~' Enter; wait_screen "line=[:$work]"
keys : '%~/q' Escape Escape Enter; wait_screen "line=[:$work/q]"
keys : a '\' Enter;     wait_screen 'line=[:a\]'
keys : a b Space c d C-w Enter; wait_screen "line=[:ab ]"
keys : r s C-r;         wait_screen "^R"
keys t Enter;           wait_screen "line=[:rst]"

# paged output: 23 lines, a newline shows one more, q stops
keys M;                 wait_screen "[Type space to continue]"
screen | grep -qx "line 23" || { echo "FAIL: first page"; failures=$((failures + 1)); }
keys Enter;             wait_screen "line 24"
keys q;                 wait_screen "print_lines=-1"
screen | grep -qx "line 25" && { echo "FAIL: line 25 shown"; failures=$((failures + 1)); }

# a %"question" reads a whole line in cooked mode, then one-key reading resumes
keys Q;                 wait_screen "Your name?"
keys B o b Enter;       wait_screen "got=Bob[Bob]"
keys x
zarn_wait_until 5 seen 2 key=120
[ "$(count key=120)" = 2 ] || { echo "FAIL: one-key mode not back"; failures=$((failures + 1)); }

keys P;                 wait_screen "Really? [yn]"
keys Enter;             wait_screen "answer=y"

# typeahead: the second key of one burst is thrown away at the next prompt
keys bc;                wait_screen "key=98"
sleep 0.3
[ "$(count key=99)" = 0 ] || { echo "FAIL: typeahead kept"; failures=$((failures + 1)); }

# a window resize redraws once (mode a)
tmux_cmd resize-window -t t -x 100 -y 30
wait_screen "redraw 30x100"

# xterm mouse reporting on and off
keys o;                 wait_screen "mouse=1"
[ "$(tmux_cmd display -p -t t '#{mouse_standard_flag}')" = 1 ] || { echo "FAIL: mouse not on"; failures=$((failures + 1)); }
keys o;                 wait_screen "mouse=0"
[ "$(tmux_cmd display -p -t t '#{mouse_standard_flag}')" = 0 ] || { echo "FAIL: mouse not off"; failures=$((failures + 1)); }

keys L;                 wait_screen "macro loop?"
sleep 0.5 # the bell and the discarded typeahead come first
keys q;                 wait_screen "EXIT=0"
wait_screen "MODES=restored"

# typed letters above 127: kept whole in a UTF-8 locale (an erase takes the
# whole letter), the top bit stripped in a 7-bit one
for c in "C.UTF-8|Mül" "C|MC<l"; do
    # a server of its own each time (tmux_start): the last one may still be
    # going away
    tmux_kill
    tmux_start -u 80 24 "env -u LANG -u LC_CTYPE HOME=$(printf %q "$work") TERM=xterm LC_ALL=${c%%|*} $(printf %q "$D") term"
    wait_screen "cmd> " || continue
    if [ "${c%%|*}" = C ]; then keys : M ü l Enter; else keys : M ü ü BSpace l Enter; fi
    zarn_wait_until 10 typed_line
    got=$(screen | sed -n 's/^line=\[:\(.*\)\]$/\1/p' | tail -1)
    [ "$got" = "${c#*|}" ] || { echo "FAIL: LC_ALL=${c%%|*}: typed '$got', want '${c#*|}'"; failures=$((failures + 1)); }
done
finish
