#!/usr/bin/env bash
# Runs every example of the README and the doc pages twice, each in a
# private root (with a private network) in a fresh directory whose path
# holds a blank and a dot, where every top-level entry of the checkout is
# linked and `build` is the build tree, with HOME a fresh directory there.
# The second run, in the same directory, must pass as the first did.
#   plain: must end with status 0 and, when an output block follows it,
#          print those lines on standard output (blanks at line ends aside);
#   x:     runs under a private display with a window manager, beside a
#          client of the runner's own, and passes when a new window shows
#          on any display and that client is still there;
#   tty:   runs in a tmux pane and passes when its screen shows text; with
#          a quit key the key is sent and the program must then end with
#          status 0.
# An X or terminal program still running then is ended.  No example may
# leave a file in the checkout.  ZARN_DOC_EXAMPLES=REGEX runs only the
# examples whose page:line matches.
set -u
here=$(cd "$(dirname "$0")" && pwd)
src=${ZARN_SOURCE_DIR:-$(cd "$here/../.." && pwd)}
tests=${ZARN_TESTS_DIR:-$src/tests}
build=${ZARN_BINARY_DIR:?set ZARN_BINARY_DIR to the build tree}
source "$tests/check.sh"
source "$tests/wait-scale.sh"
[ "$(id -u)" = 0 ] || { echo "needs root for the private roots"; exit 77; }
# In the build tree, which the private root binds; /tmp is private there.
work=$(mktemp -d "$PWD/doc-examples.XXXXXX")
trap 'rm -rf "$work"' EXIT
count=$(python3 "$here/extract_examples.py" "$src" "$work/examples") || { echo "extracting failed"; exit 1; }
[ "$count" -gt 0 ] || fail "no examples found"

# In the sanitizer run the examples' programs are sanitized: they preload
# the device simulator as a user would, and leaks are the unit tests' to find.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:detect_leaks=0

limit=$(zarn_wait 120)
shown=$(zarn_wait 30)

# the directory an example runs in
fresh_dir() {
  local d=$1 e
  mkdir -p "$d/home"
  for e in "$src"/* "$src"/.[!.]*; do
    [ -e "$e" ] || continue
    case "$(basename "$e")" in build* | .git | stage) continue ;; esac
    ln -s "$e" "$d/$(basename "$e")"
  done
  ln -s "$build" "$d/build"
}

# what runs inside the private root for an X example: starts a client of
# its own, waits for a new client window (one with a class: the window
# manager's own have none) on any display (an example may start a display
# of its own), then ends the example; the runner's client must have lived
# through it
cat >"$work/x-run.sh" <<'X'
source "$ZARN_TESTS_DIR/xlib.sh"
displays() { local s; for s in /tmp/.X11-unix/X*; do [ -S "$s" ] && echo ":${s##*/X}"; done; }
clients() {
  local d
  for d in $(displays); do
    { DISPLAY=$d _x_search --onlyvisible --classname . || true; } | sed "s/^/$d /"
  done | sort
}
xlogo -geometry 120x120+600+0 >/dev/null 2>&1 &
own=$!
x_wait_window xlogo >/dev/null || { echo "the runner's own client did not show"; exit 1; }
before=$(clients)
setsid bash -e "$1" >"$2" 2>&1 &
pid=$!
ended() { kill -- -"$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
for ((i = 0; i < $3 * 10; i++)); do
  if comm -13 <(echo "$before") <(clients) | grep -q .; then
    kill -0 "$own" 2>/dev/null || { ended; echo "the example ended another client of the display"; exit 1; }
    ended
    kill -0 "$own" 2>/dev/null || { echo "the example ended another client of the display"; exit 1; }
    kill "$own"
    exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; echo "ended with status $? before a window showed"; exit 1; fi
  sleep 0.1
done
ended
echo "no window within $3 s"
exit 1
X

# and for a terminal example: waits for three lines of text on the screen;
# given its quit keys ($4, tmux key names split by blanks), sends them one
# after another and waits for the program's own end
cat >"$work/tty-run.sh" <<'T'
export TMUX_DIR=$PWD
source "$ZARN_TESTS_DIR/tmux.sh"
tmux_start 100 30 "bash -e $(printf %q "$1") 2>$(printf %q "$2")"
for ((i = 0; i < $3 * 10; i++)); do
  if [ "$(tmux_capture | grep -c '[^ ]')" -ge 3 ]; then
    [ -n "${4:-}" ] || { tmux_kill; exit 0; }
    read -ra quit <<<"$4"
    tmux_keys "${quit[@]}"
    s=$(tmux_status "$3")
    [ "$s" = 0 ] && { tmux_kill; exit 0; }
    tmux_capture; tmux_kill
    echo "ended with status $s after its quit key $4"; exit 1
  fi
  if [ -e "$TMUX_DIR/tmux.status" ]; then
    s=$(cat "$TMUX_DIR/tmux.status"); tmux_capture; tmux_kill
    [ "$s" = 0 ] && exit 0
    echo "ended with status $s before its screen showed"; exit 1
  fi
  sleep 0.1
done
tmux_capture; tmux_kill
echo "no screen within $3 s"
exit 1
T

# untracked files of the checkout, to see that the examples add none
untracked() {
  git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1 || return 0
  git -C "$src" status --porcelain --untracked-files=all --ignored=no | grep '^??' || true
}
untracked_before=$(untracked)

for ex in "$work"/examples/*.sh; do
  name=$(basename "$ex" .sh)
  num=${name%%.*}
  mode=${name#*.}
  where=$(head -1 "$ex" | sed 's/^# //')
  [[ "$where" =~ ${ZARN_DOC_EXAMPLES:-.} ]] || continue
  dir="$work/run in a.dir/$num"
  fresh_dir "$dir"
  key=$(cat "$work/examples/$num.key" 2>/dev/null || true)
  case "$mode" in
    plain) inner=(timeout "$limit" bash -e "$ex") ;;
    x) inner=(timeout "$limit" bash "$tests/xvfb-session.sh" --wm -- bash "$work/x-run.sh" "$ex" "$dir/out" "$shown") ;;
    tty) inner=(timeout "$limit" bash "$work/tty-run.sh" "$ex" "$dir/out" "$shown" "$key") ;;
  esac
  for run in first second; do
    rc=0
    rm -f "$dir/diff"
    (cd "$dir" && HOME=$dir/home ZARN_BIND=$src bash "$tests/private-root.sh" -n -- "${inner[@]}") \
      >"$dir/stdout" 2>"$dir/log" </dev/null || rc=$?
    why=""
    if [ "$rc" -ne 0 ]; then
      why="ended with status $rc"
    elif [ -e "$work/examples/$num.out" ] &&
      ! diff -u <(sed 's/[[:space:]]*$//' "$work/examples/$num.out") <(sed 's/[[:space:]]*$//' "$dir/stdout") >"$dir/diff"; then
      why="printed other lines than its output block"
    fi
    if [ -n "$why" ]; then
      fail "$where ($mode, $run run) $why"
      sed 's/^/    /' "$ex" >&2
      echo "  its output:" >&2
      cat "$dir/diff" "$dir/stdout" "$dir/log" "$dir/out" 2>/dev/null | tail -30 | sed 's/^/    /' >&2
      break
    fi
    echo "ok: $where ($mode, $run run)"
  done
done
left=$(comm -13 <(echo "$untracked_before") <(untracked))
[ -z "$left" ] || fail "the examples left files in the checkout: $left"
finish
