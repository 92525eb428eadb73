#!/usr/bin/env bash
# clang-tidy with the root .clang-tidy over every source of the main build
# (programs, libraries, tests, benchmarks); any finding fails the step.
# Reads build/compile_commands.json, so the build (run-tests.sh's) must have
# run first: the Qt moc files and the generated parser headers it includes
# come from there.  Generated sources in build/ are not checked.
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v clang-tidy >/dev/null || { echo "tidy: clang-tidy missing (./install.sh)" >&2; exit 1; }
db=build/compile_commands.json
[ -f "$db" ] || { echo "tidy: $db missing: build first (run-tests.sh)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$PWD
python3 - "$db" "$root" >"$work/files" <<'PY'
import json, sys
db, root = sys.argv[1], sys.argv[2] + "/"
files = {e["file"] for e in json.load(open(db))}
print("\n".join(sorted(f for f in files if f.startswith(root) and not f.startswith(root + "build/"))))
PY
# The build compiles with GCC: clang does not know some of its warning
# options, and its own compiler warnings are not what this step judges.
# clang-tidy fails only on an error (a file that does not compile, a
# crash); the findings are read from its output.
start=$(date +%s)
status=0
xargs -a "$work/files" -P "$(nproc)" -n 4 \
  clang-tidy -p build --quiet --extra-arg=-Wno-unknown-warning-option --extra-arg=-w \
  >"$work/out" 2>"$work/err" || status=$?
# A header's finding repeats for every file that includes it.
grep -E '^/.*: (warning|error): ' "$work/out" | grep -v "^$root/build/" | sort -u >"$work/findings" || true
n=$(wc -l <"$work/findings")
if [ "$n" -ne 0 ] || [ "$status" -ne 0 ]; then
  cat "$work/findings"
  grep -vE '^Suppressed|^Use -header-filter|^[0-9]+ warnings? generated' "$work/err" | head -40 >&2 || true
  echo "tidy: $n findings in $(wc -l <"$work/files") files (clang-tidy status $status)" >&2
  exit 1
fi
echo "tidy: no findings in $(wc -l <"$work/files") files ($(($(date +%s) - start)) s)"
