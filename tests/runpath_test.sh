#!/usr/bin/env bash
# No program or library of a tree (the build tree, or the directory given)
# carries a library search path the loader would read against the current
# directory: an empty entry (a leading, trailing or doubled ':') or a
# relative one.  Only absolute entries and entries starting with $ORIGIN
# pass.  Fails naming each file and its path.
set -u
source "$ZARN_TESTS_DIR/check.sh"
tree=${1:-${ZARN_BINARY_DIR:?}}
elves=0
while IFS= read -r -d '' f; do
  [ "$(head -c4 "$f" | tail -c3)" = ELF ] || continue
  elves=$((elves + 1))
  path=$(readelf -d "$f" 2>/dev/null | sed -n 's/.*(\(RPATH\|RUNPATH\)).*: \[\(.*\)\]$/\2/p')
  [ -n "$path" ] || continue
  rest=$path
  while :; do
    case ${rest%%:*} in
      /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
      *)
        fail "${f#"$tree"/}: library search path [$path] has an empty or relative entry"
        break
        ;;
    esac
    [[ $rest == *:* ]] || break
    rest=${rest#*:}
  done
done < <(find "$tree" -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) -print0)
[ "$elves" -gt 0 ] || fail "no ELF file under $tree"
finish
