#!/usr/bin/env bash
# Installs the build into a staging tree (DESTDIR, under a prefix of its
# own), lays the staging tree over the file system inside a private root,
# and starts every installed program: each must load (its libraries found
# through its own run path, without ldconfig) and answer its help, version
# or first complaint; and no installed file's library search path has an
# empty or relative entry.  A program installed without a row below fails the
# test, so a new one gets its check.
set -u
source "$ZARN_TESTS_DIR/check.sh"
build=${ZARN_BINARY_DIR:?}
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  [ "$(id -u)" = 0 ] || { echo "needs root for the private root"; exit 77; }
  work=$(mktemp -d "$PWD/install-test.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  if ! DESTDIR=$work/stage cmake --install "$build" --prefix /opt/zarn-staged >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
  fi
  rc=0
  bash "$ZARN_TESTS_DIR/runpath_test.sh" "$work/stage" || rc=1
  STAGE=$work/stage bash "$ZARN_TESTS_DIR/private-root.sh" -- bash "$0" || rc=$?
  # the README's undo: the manifest names every file and link installed
  sed "s|^|$work/stage|" "$build/install_manifest.txt" | xargs -d '\n' rm -f
  left=$(cd "$work/stage" && find . ! -type d)
  [ -z "$left" ] || { echo "FAIL: installed but not in install_manifest.txt: $left" >&2; rc=1; }
  exit $rc
fi

# Inside the private root: the staged files take their real places (a
# merged /usr makes /lib a link, so each top directory is copied into).
for top in "$STAGE"/*; do
  mkdir -p "/$(basename "$top")"
  cp -a "$top/." "/$(basename "$top")/"
done
prefix=/opt/zarn-staged
unset DISPLAY NNTPSERVER

# program (relative to the prefix, or absolute), arguments, a text its
# answer holds
checks=(
  "bin/z2brasko||usage"
  "bin/z2gf||usage"
  "/usr/X11R6/bin/kelmo|-h|usage: Kelmo"
  "bin/tarvo||Can't open display"
  "bin/pelko||Can't open display"
  "bin/zpel||connect to display"
  "bin/vonk||Couldn't get name of news server"
  "bin/zetsetup|-h|"
  "bin/Zetpost|-h|usage: Zetpost"
  "bin/Ruvmail|-h|usage: Ruvmail"
  "bin/ravtel|-h|usage: Ravtel"
  "bin/kavrelgrab||connect to display"
  "bin/kavrelconvert|-h|kavrelconvert"
  "lib/kavrel/mpeg2encode||usage: mpeg2encode"
  "lib/kavrel/kavrelmusicin||usage: kavrelmusicin"
  "lib/kavrel/kavrelsystem_encode||usage: kavrelsystem_encode"
  "bin/install|--version|install"
  "bin/test|--version|test"
  "bin/[|--version|test"
  "bin/skarvel||usage: skarvel"
  "bin/tamblo||usage: tamblo"
  "sbin/tessick|--help|usage: tessick"
  "bin/lannet||Helpfile must be given"
  "sbin/tarnwick|-h|usage:"
  "sbin/kettler||usage: kettler"
  "bin/polezeld||DISPLAY variable not set"
  "bin/cozeld||DISPLAY variable not set"
  "bin/fzeld||DISPLAY variable not set"
  "bin/morvane||Can't open display"
  "bin/dimvane||"
  "bin/wendle||Usage: wendle"
)
declare -A checked
for c in "${checks[@]}"; do
  IFS='|' read -r prog args want <<<"$c"
  [ "${prog:0:1}" = / ] || prog=$prefix/$prog
  checked[$prog]=1
  if [ ! -x "$prog" ]; then fail "$prog is not installed"; continue; fi
  if [ "$(head -c4 "$prog" | tail -c3)" = ELF ]; then
    missing=$(LD_TRACE_LOADED_OBJECTS=1 "$prog" 2>&1 | grep 'not found' || true)
    [ -z "$missing" ] || fail "$prog: libraries not found: $missing"
  fi
  # shellcheck disable=SC2086
  out=$(cd / && timeout 10 "$prog" $args </dev/null 2>&1)
  rc=$?
  [ "$rc" -ne 124 ] || fail "$prog $args did not end"
  [ "$rc" -ne 127 ] || fail "$prog $args did not start: $out"
  grep -q 'error while loading shared libraries' <<<"$out" && fail "$prog: $out"
  [ -z "$want" ] || grep -qiF -- "$want" <<<"$out" || fail "$prog $args: no '$want' in: $out"
done
while IFS= read -r f; do
  [ -n "${checked[$f]:-}" ] || fail "installed program without a check: $f"
done < <(find "$prefix" /usr/X11R6/bin -type f -perm -u+x ! -name '*.so*' 2>/dev/null; find "$prefix" -type l 2>/dev/null)
# installed names that shadow the system's commands of the same name must be
# the ones the README warns of
listed=$(sed -n 's/^Installed names that also exist in `\/usr\/bin` or `\/bin`: //p' "${ZARN_SOURCE_DIR:?}/README.md" |
  grep -o '`[^`]*`' | tr -d '`')
[ -n "$listed" ] || fail "the README lists no installed names that also exist in /usr/bin or /bin"
for f in "$prefix"/bin/* "$prefix"/sbin/*; do
  name=$(basename "$f")
  for sys in /usr/bin /bin /usr/sbin /sbin; do
    [ -e "$sys/$name" ] || [ -L "$sys/$name" ] || continue
    grep -qxF -- "$name" <<<"$listed" || fail "installed $name is also $sys/$name, and the README does not say so"
  done
done
# the Qt front-end is a module beside the program, loaded when "qt" is asked
# for: a script that opens no dialog runs on it without a display
[ -f "$prefix/bin/z2brasko-qt.so" ] || fail "the Qt front-end module is not installed"
printf '{ return 1; }\n' >/tmp/one.zsl
out=$(cd / && timeout 20 "$prefix/bin/z2brasko" qt /tmp/one.zsl -f /tmp/qt.log 2>&1)
rc=$?
[ "$rc" = 0 ] || fail "z2brasko qt: status $rc: $out $(cat /tmp/qt.log 2>/dev/null)"
# so is the ncurses front-end: a script that opens no dialog runs on it
# without a terminal
[ -f "$prefix/bin/z2brasko-ncurses.so" ] || fail "the ncurses front-end module is not installed"
out=$(cd / && timeout 20 "$prefix/bin/z2brasko" ncurses /tmp/one.zsl -f /tmp/ncurses.log 2>&1 </dev/null)
rc=$?
[ "$rc" = 0 ] || fail "z2brasko ncurses: status $rc: $out $(cat /tmp/ncurses.log 2>/dev/null)"
# the level files the programs read at their fixed paths
for f in /lib/Zarn2/keyboard.zsl /lib/Zarn2/bin/fdisk /usr/lib/jup/mbox.saver /usr/lib/jup/norm.saver; do
  [ -e "$f" ] || fail "$f is not installed"
done
finish
