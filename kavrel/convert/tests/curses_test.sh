#!/usr/bin/env bash
# kavrelconvert's curses display in a tmux pane of 80x24: the texts at their
# places, the pause and sync screens, continue, quit and the terminal modes.
CONVERT=$1
set -u
# Columns count characters: the border is drawn with line-drawing characters.
export LC_ALL=C.UTF-8
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
TMUX_DIR=$T
source "$ZARN_TESTS_DIR/tmux.sh"
trap 'tmux_kill; rm -rf "$T"' EXIT
cd "$T" || exit 1

python3 - <<'PY'
for n in range(400):
    with open("in_%04d.raw" % n, "wb") as f:
        f.write(bytes((n + i) % 256 for i in range(64 * 48 * 3)))
PY
long=$(printf 'x%.0s' $(seq 90))

# row N of the screen (from 0)
row() { tmux_capture | sed -n "$(($1 + 1))p"; }
# shows TEXT: until the screen shows TEXT (10 s at most)
shows() { tmux_wait "$1" 10 || fail "screen never showed: $1"; }
at() { # at NAME ROW COL TEXT: TEXT stands at ROW, COL
  local line
  line=$(row "$2")
  expect_eq "$1" "${line:$3:${#4}}" "$4"
}

cat >run.sh <<RUN
stty -g >stty.before
"$CONVERT" -w 64 -i raw24 -s in_%04d.raw -o raw24 -f "$long%d" -m 100
echo \$? >status
stty -g >stty.after
RUN
tmux_start 80 24 "bash run.sh"
shows "Working..."
shows "xxxx"
at "time label" 5 32 "Time (secs.) :"
at "fps label" 6 2 "FPS          :"
at "status label" 9 2 "Status       :"
at "working" 9 17 "Working..."
at "keys label" 14 2 "Keys : "
at "quit key" 14 10 "Q     - Quit"
at "pause key" 15 10 "P     - Pause"
at "writing label" 17 2 "Writing      :"
at "upper rule" 3 1 "$(printf -- '-%.0s' $(seq 78))"
at "lower rule" 11 1 "$(printf -- '-%.0s' $(seq 78))"
at "title" 0 2 "<kavrelconvert"
at "file name" 17 17 "xxxxxxxxxx"
# A long name stops short of the border.
line=$(row 17)
below=$(row 18)
expect_eq "right border kept" "${line:79:1}" "${below:79:1}"
expect_eq "name cut at column 78" "${line:17:62}" "${long:0:62}"
at "elapsed time" 5 47 "0:0."

tmux_keys p
shows "PAUSED - Push any key (except s/q) to continue"
at "sync key" 15 10 "S     - Sync HDDs"
tmux_keys s
shows "PAUSED - Press any key (except q) to continue"
expect_eq "sync key gone" "$(row 15 | cut -c11-46 | tr -d ' ')" ""
tmux_keys x
shows "Working...                        "
at "pause key back" 15 10 "P     - Pause"
tmux_keys q
zarn_wait_until 10 test -s status
expect_eq "quit status" "$(cat status 2>/dev/null)" 0
zarn_wait_until 5 test -s stty.after
expect_eq "terminal modes restored" "$(cat stty.after)" "$(cat stty.before)"
finish
