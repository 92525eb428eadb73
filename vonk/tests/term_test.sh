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
work=$(mktemp -d /tmp/vonk-term.XXXXXX)
sock=$work/tmux.sock
source "$ZARN_TESTS_DIR/check.sh"
T() { tmux -S "$sock" "$@"; }
trap 'T kill-server 2>/dev/null; rm -rf "$work"' EXIT

cat >"$work/.jupmac" <<'MAC'
# a comment line
K :macro^j
L ^(L^)
MAC

screen() { T capture-pane -p -J -S -400 -t v; }
wait_screen() {
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    echo "FAIL: waiting for '$1'"
    screen | tail -20
    failures=$((failures + 1))
    return 1
}
count() { screen | grep -cF -- "$1"; }
keys() { T send-keys -t v "$@"; }

T -f /dev/null new-session -d -s v -x 80 -y 24 \
    "a=\$(stty -g); env HOME=$work TERM=xterm $D term; echo EXIT=\$?;
     [ \"\$(stty -g)\" = \"\$a\" ] && echo MODES=restored; sleep 60"
wait_screen "term xterm 24x80" || exit 1
wait_screen "cmd> "

keys x;                 wait_screen "key=120"
keys Up;                wait_screen "key=40"     # '(' in the article level
keys K;                 wait_screen "line=[:macro]"
keys : a b c BSpace d Enter; wait_screen "line=[:abd]"
keys : BSpace;          wait_screen "cancelled"
keys : z z C-u
for _ in $(seq 50); do [ "$(count cancelled)" -ge 2 ] && break; sleep 0.1; done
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
for _ in $(seq 50); do [ "$(count key=120)" -ge 2 ] && break; sleep 0.1; done
[ "$(count key=120)" = 2 ] || { echo "FAIL: one-key mode not back"; failures=$((failures + 1)); }

keys P;                 wait_screen "Really? [yn]"
keys Enter;             wait_screen "answer=y"

# typeahead: the second key of one burst is thrown away at the next prompt
keys bc;                wait_screen "key=98"
sleep 0.3
[ "$(count key=99)" = 0 ] || { echo "FAIL: typeahead kept"; failures=$((failures + 1)); }

# a window resize redraws once (mode a)
T resize-window -t v -x 100 -y 30
wait_screen "redraw 30x100"

# xterm mouse reporting on and off
keys o;                 wait_screen "mouse=1"
[ "$(T display -p -t v '#{mouse_standard_flag}')" = 1 ] || { echo "FAIL: mouse not on"; failures=$((failures + 1)); }
keys o;                 wait_screen "mouse=0"
[ "$(T display -p -t v '#{mouse_standard_flag}')" = 0 ] || { echo "FAIL: mouse not off"; failures=$((failures + 1)); }

keys L;                 wait_screen "macro loop?"
sleep 0.5 # the bell and the discarded typeahead come first
keys q;                 wait_screen "EXIT=0"
wait_screen "MODES=restored"

# typed letters above 127: kept whole in a UTF-8 locale (an erase takes the
# whole letter), the top bit stripped in a 7-bit one
for c in "C.UTF-8|Mül" "C|MC<l"; do
    # a server of its own each time: the last one may still be going away
    T kill-server 2>/dev/null
    sock=$work/tmux-${c%%|*}.sock
    T -u -f /dev/null new-session -d -s v -x 80 -y 24 \
        "env -u LANG -u LC_CTYPE HOME=$work TERM=xterm LC_ALL=${c%%|*} $D term; sleep 60"
    wait_screen "cmd> " || continue
    if [ "${c%%|*}" = C ]; then keys : M ü l Enter; else keys : M ü ü BSpace l Enter; fi
    for _ in $(seq 100); do screen | grep -qa "line=" && break; sleep 0.1; done
    got=$(screen | sed -n 's/^line=\[:\(.*\)\]$/\1/p' | tail -1)
    [ "$got" = "${c#*|}" ] || { echo "FAIL: LC_ALL=${c%%|*}: typed '$got', want '${c#*|}'"; failures=$((failures + 1)); }
done
finish
