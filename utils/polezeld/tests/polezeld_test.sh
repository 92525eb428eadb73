#!/usr/bin/env bash
# polezeld, cozeld and fzeld on a private X display: without a server (the
# zeld arguments), with the stand-in server (the request properties), and
# with a stale root property.
POLEZELD=$1
STUB=$2
if [ "${POLEZELD_IN_X:-}" != 1 ]; then
  POLEZELD_IN_X=1 exec bash "$ZARN_TESTS_DIR/xvfb-session.sh" -- bash "$0" "$@"
fi
set -u
source "$ZARN_TESTS_DIR/check.sh"
source "$ZARN_TESTS_DIR/wait-scale.sh"
T=$(mktemp -d -t polezeld-test.XXXXXX)
stubpid=""
cleanup() { [ -n "$stubpid" ] && kill "$stubpid" 2>/dev/null; rm -rf "$T"; }
trap cleanup EXIT
mkdir -p "$T/bin" "$T/work"
for n in polezeld cozeld fzeld; do ln -s "$POLEZELD" "$T/bin/$n"; done
cat >"$T/bin/zeld" <<EOF2
#!/bin/sh
printf '%s\n' "\$@" >"$T/zeld.args"
EOF2
chmod 755 "$T/bin/zeld"
export PATH="$T/bin:$PATH"
host=$(hostname)
cd "$T/work" || exit 1


# --- no editor server
rc=0; fzeld a.txt /etc/motd 2>"$T/err" || rc=$?
zarn_wait_until 5 test -s "$T/zeld.args"
expect_eq "fzeld without server: status" "$rc" 0
expect_eq "fzeld without server: zeld args" "$(cat "$T/zeld.args")" "-noserver
$T/work/a.txt
/etc/motd"
rm -f "$T/zeld.args"
fzeld -buffer 'a b' c
zarn_wait_until 5 test -s "$T/zeld.args"
expect_eq "fzeld -buffer: one argument per path" "$(cat "$T/zeld.args")" "-noserver
$T/work/a b
$T/work/c"
rm -f "$T/zeld.args"
rc=0; cozeld a b || rc=$?
expect_eq "cozeld without server: status of zeld" "$rc" 0
expect_eq "cozeld without server: only the first file" "$(cat "$T/zeld.args")" "-noserver
$T/work/a"
rc=0; err=$(polezeld x 2>&1) || rc=$?
expect_eq "plain mode without server: status" "$rc" 1
expect_eq "plain mode without server: message" "$err" "Zeld server on $host not running"
mv "$T/bin/zeld" "$T/zeld.off"
for prog in fzeld cozeld; do
  rc=0; err=$("$prog" a 2>&1) || rc=$?
  expect_eq "$prog, zeld missing: status" "$rc" 1
  expect_eq "$prog, zeld missing: message" "$err" "Zeld server on $host not running: unable to start zeld: No such file or directory"
done
mv "$T/zeld.off" "$T/bin/zeld"
rc=0; err=$(env -u DISPLAY fzeld a 2>&1) || rc=$?
expect_eq "no DISPLAY: status" "$rc" 1
expect_eq "no DISPLAY: message" "$err" "DISPLAY variable not set"
rc=0; err=$(DISPLAY=:999 fzeld a 2>&1) || rc=$?
expect_eq "unreachable display: status" "$rc" 1
expect_eq "unreachable display: silent" "$err" ""

mkdir "$T/gone"
rc=0; err=$(cd "$T/gone" && rmdir "$T/gone" && fzeld a 2>&1) || rc=$?
expect_eq "removed current directory: status" "$rc" 1
expect_eq "removed current directory: message" "$err" "Current directory unreadable"

# --- a stale root property: counts as no server, without an X error
"$STUB" "$T/requests" --stale
rm -f "$T/zeld.args"
rc=0; err=$(fzeld s 2>&1) || rc=$?
zarn_wait_until 5 test -s "$T/zeld.args"
expect_eq "stale property: status" "$rc" 0
expect_eq "stale property: no X error" "$err" ""
expect_eq "stale property: zeld started" "$(head -1 "$T/zeld.args")" "-noserver"

# --- the stand-in server
"$STUB" "$T/requests" --hold >"$T/stub.out" &
stubpid=$!
zarn_wait_until 5 test -s "$T/stub.out" || fail "stub server did not start"
rm -f "$T/zeld.args"
fzeld a.txt /etc/motd
fzeld -buffer a b c
polezeld ignored
for _ in $(seq 1 100); do [ "$(wc -l <"$T/requests" 2>/dev/null)" = 3 ] && break; sleep 0.05; done
ids=$(sed -E 's/^ZELD_[A-Z]+ //' "$T/requests" | cut -c1-12 | grep -cE '^ {0,11}[0-9]{1,12}$')
expect_eq "window ids in 12 columns" "$ids" 3
expect_eq "requests" "$(sed -E 's/^(ZELD_[A-Z]+ ).{12}/\1/' "$T/requests")" "ZELD_FZELD $T/work/a.txt|/etc/motd|||
ZELD_FZELD $T/work/a $T/work/b $T/work/c|||
ZELD_POLEZELD ||"
[ -e "$T/zeld.args" ] && fail "zeld started although a server runs"

# cozeld waits until the server changes ZELD_COZELD on its window, also
# when it names no file.
for files in "first second" ""; do
  : >"$T/requests"
  # shellcheck disable=SC2086
  cozeld $files &
  copid=$!
  zarn_wait_until 5 test -s "$T/requests" || fail "cozeld request not seen ($files)"
  sleep 0.3
  kill -0 "$copid" 2>/dev/null || fail "cozeld did not wait for the server ($files)"
  kill -USR1 "$stubpid"
  rc=124
  for _ in $(seq 1 100); do
    if ! kill -0 "$copid" 2>/dev/null; then rc=0; wait "$copid" || rc=$?; break; fi
    sleep 0.05
  done
  expect_eq "cozeld ends after the answer ($files)" "$rc" 0
  [ "$rc" = 124 ] && kill "$copid"
  want="ZELD_COZELD $T/work/first|||"
  [ -z "$files" ] && want="ZELD_COZELD ||"
  expect_eq "cozeld request ($files)" "$(sed -E 's/^(ZELD_[A-Z]+ ).{12}/\1/' "$T/requests")" "$want"
done

# --- a host name longer than the 54 characters the server atom keeps: the
# client still finds the server (in a private UTS namespace, when possible)
if unshare -u true 2>/dev/null; then
  long=h$(printf '%059d' 0)
  rm -f "$T/zeld.args"
  unshare -u bash -c '
    hostname "$1"
    "$2" "$3" >"$3.ready" & sp=$!
    for _ in $(seq 1 100); do [ -s "$3.ready" ] && break; sleep 0.05; done
    fzeld long.txt
    for _ in $(seq 1 100); do [ -s "$3" ] && break; sleep 0.05; done
    kill $sp' _ "$long" "$STUB" "$T/requests.long"
  expect_eq "long host name: request reaches the server" \
    "$(sed -E 's/^(ZELD_[A-Z]+ ).{12}/\1/' "$T/requests.long" 2>/dev/null)" "ZELD_FZELD $T/work/long.txt|||"
  [ -e "$T/zeld.args" ] && fail "long host name: zeld started although a server runs"
fi

finish
