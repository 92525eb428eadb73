# Sourced first by the benchmarks that run the whole zpel program: root,
# build and zpel name the checkout, the build tree (BUILD, default ./build)
# and the program; work is a private home (removed at the end) whose
# .Xdefaults points zpel's server list there.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD:-$root/build}
# shellcheck disable=SC2034 # for the script that sources this file
zpel=$build/zpel/irc/zpel
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_RUNTIME_DIR=$work ZARN_TESTS_DIR=$root/tests
chmod 700 "$work"
unset QT_QPA_PLATFORM
printf 'ZPEL*ServerDialog.Path: %s\n' "$work" >"$work/.Xdefaults"
