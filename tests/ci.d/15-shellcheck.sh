#!/usr/bin/env bash
# Runs shellcheck at warning level over every tracked shell script: the *.sh
# files and every file whose first line starts sh or bash.  The settings
# (dialect of sourced files, where sourced helpers are found) are in the
# root .shellcheckrc; a finding that is meant is silenced at its line with
# a reason.  Any finding fails the step, as does a temporary file or
# directory made under a written-out /tmp instead of under $TMPDIR.
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v shellcheck >/dev/null || { echo "shellcheck: not installed (./install.sh)" >&2; exit 1; }
scripts=()
while IFS= read -r -d '' f; do
  case $f in
    *.sh) scripts+=("$f") ;;
    *) head -n1 -- "$f" 2>/dev/null | grep -qE '^#!.*/(env +)?(ba)?sh\b' && scripts+=("$f") ;;
  esac
done < <(git ls-files -z)
if ! out=$(shellcheck -S warning -f gcc "${scripts[@]}" 2>&1); then
  printf '%s\n' "$out"
  echo "shellcheck: $(printf '%s\n' "$out" | grep -c ': \(warning\|error\):') findings in ${#scripts[@]} scripts" >&2
  exit 1
fi
if fixed=$(grep -nE 'mktemp[^|;]*[[:space:]]"?/tmp/' "${scripts[@]}"); then
  printf '%s\n' "$fixed"
  echo "shellcheck: temporary names under /tmp above; use mktemp -t (it follows \$TMPDIR)" >&2
  exit 1
fi
echo "shellcheck: no findings in ${#scripts[@]} scripts"
