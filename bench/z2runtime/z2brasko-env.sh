# Sourced by the scripts here: finds z2brasko in the build directory named
# by the first argument (default: build/ of the checkout) and makes a work
# directory that goes away at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
z2=$build/z2brasko/runtime/z2brasko
[ -x "$z2" ] || { echo "build z2brasko first ($z2)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
