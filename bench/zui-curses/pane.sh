# Sourced by the benchmarks of the text front-end: the build directory
# (first argument), the peers, z2 naming the program, and a private tmux
# server whose directory `work` goes at the end.
# shellcheck disable=SC2034 # set here for the scripts that source this file
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
for tool in hyperfine dialog whiptail tmux; do
  command -v "$tool" >/dev/null || { echo "$tool missing: ./install.sh bench" >&2; exit 1; }
done
z2=$build/z2brasko/runtime/z2brasko
TMUX_DIR=$(mktemp -d)
source "$root/tests/tmux.sh"
work=$TMUX_DIR
trap 'tmux_kill; rm -rf "$work"' EXIT
