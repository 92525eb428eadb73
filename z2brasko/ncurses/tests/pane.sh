# Sourced by the shell tests that run z2brasko ncurses in a tmux pane: the
# checks, a skip without tmux, the pane's directory removed at the end, and
# the test's scripts copied there with DIR naming that directory.
source "$ZARN_TESTS_DIR/check.sh"
command -v tmux >/dev/null || { echo "tmux missing" >&2; exit 77; }
TMUX_DIR=$(mktemp -d)
source "$ZARN_TESTS_DIR/tmux.sh"
dir=$TMUX_DIR
trap 'tmux_kill; rm -rf "$dir"' EXIT
here=$(dirname "${BASH_SOURCE[0]}")
for script in "$@"; do sed "s|DIR|$dir|g" "$here/$script.zsl" >"$dir/$script.zsl"; done
