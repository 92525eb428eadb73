#!/usr/bin/env bash
# Every tracked C and C++ file is as clang-format writes it with the root
# .clang-format; the files that differ are named.
set -euo pipefail
cd "$(dirname "$0")/../.."
bad=$(git ls-files -z '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' |
  xargs -0 -n 20 -P "$(nproc)" sh -c 'for f; do clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh |
  sort)
if [ -n "$bad" ]; then
  sed 's/^/not formatted: /' <<<"$bad"
  echo "format: run clang-format -i on the files above" >&2
  exit 1
fi
echo "format: every file as clang-format writes it"
