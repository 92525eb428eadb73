#!/usr/bin/env bash
# Runs every example of the README and the doc pages once, each in a
# private root (with a private network) in a fresh directory where every
# top-level entry of the checkout is linked and `build` is the build tree,
# with HOME a fresh directory there.  A plain example must end with status
# 0; an X example runs under a private display with a window manager and
# passes when a new window shows; a terminal example runs in a tmux pane
# and passes when its screen shows text.  An X or terminal program still
# running then is ended.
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

# what runs inside the private root for an X example: waits for a new
# client window (one with a class: the window manager's own have none),
# then ends the example
cat >"$work/x-run.sh" <<'X'
source "$ZARN_TESTS_DIR/xlib.sh"
clients() { { _x_search --onlyvisible --classname . || true; } | sort; }
before=$(clients)
setsid bash -e "$1" >"$2" 2>&1 &
pid=$!
for ((i = 0; i < $3 * 10; i++)); do
  if comm -13 <(echo "$before") <(clients) | grep -q .; then
    kill -- -"$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; echo "ended with status $? before a window showed"; exit 1; fi
  sleep 0.1
done
kill -- -"$pid" 2>/dev/null
echo "no window within $3 s"
exit 1
X

# and for a terminal example: waits for three lines of text on the screen
cat >"$work/tty-run.sh" <<'T'
export TMUX_DIR=$PWD
source "$ZARN_TESTS_DIR/tmux.sh"
tmux_start 100 30 "bash -e $1 2>$2"
for ((i = 0; i < $3 * 10; i++)); do
  if [ "$(tmux_capture | grep -c '[^ ]')" -ge 3 ]; then tmux_kill; exit 0; fi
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

for ex in "$work"/examples/*.sh; do
  name=$(basename "$ex" .sh)
  mode=${name#*.}
  where=$(head -1 "$ex" | sed 's/^# //')
  dir=$work/run/${name%%.*}
  fresh_dir "$dir"
  case "$mode" in
    plain) inner=(timeout "$limit" bash -e "$ex") ;;
    x) inner=(timeout "$limit" bash "$tests/xvfb-session.sh" --wm -- bash "$work/x-run.sh" "$ex" "$dir/out" "$shown") ;;
    tty) inner=(timeout "$limit" bash "$work/tty-run.sh" "$ex" "$dir/out" "$shown") ;;
  esac
  rc=0
  (cd "$dir" && HOME=$dir/home ZARN_BIND=$src bash "$tests/private-root.sh" -n -- "${inner[@]}") \
    >"$dir/log" 2>&1 </dev/null || rc=$?
  if [ "$rc" -ne 0 ]; then
    fail "$where ($mode) ended with status $rc"
    sed 's/^/    /' "$ex" >&2
    echo "  its output:" >&2
    cat "$dir/log" "$dir/out" 2>/dev/null | tail -20 | sed 's/^/    /' >&2
  else
    echo "ok: $where ($mode)"
  fi
done
finish
