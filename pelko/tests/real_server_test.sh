#!/usr/bin/env bash
# The engine and the transfer children against a real FTP server on
# 127.0.0.1 (proftpd, or vsftpd or pure-ftpd as the second argument):
# logins, directory commands, listings, downloads, resume, uploads and Stop,
# byte for byte.
set -uo pipefail
driver=$1
kind=${2:-proftpd}
# The other servers log in through system accounts: a private root has them.
if [ "$kind" != proftpd ] && [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  exec bash "$ZARN_TESTS_DIR/private-root.sh" -n -- bash "$0" "$@"
fi
source "$ZARN_TESTS_DIR/ftp-server.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/pelko-real.XXXXXX")
[ -n "$work" ] && [ -d "$work" ] || exit 1
chmod 755 "$work" # the server drops to nobody
ftp_server_start "$work/srv" "$kind" || exit $?
trap 'ftp_server_stop; rm -rf "$work"' EXIT
local_dir=$work/local
mkdir -p "$local_dir"
export TMPDIR=$work

source "$ZARN_TESTS_DIR/check.sh"
check() { # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok   $1"; else fail "$1"; fi
}
has() { grep -qxF -- "$1" "$out"; }
n=0
run() { # commands on stdin; output in $out
  n=$((n + 1))
  out=$work/out.$n
  (cd "$local_dir" && timeout 120 "$driver" "$@") >"$out" 2>"$out.err"
  echo "--- run $n"
  head -60 "$out"
}

head -c 20000 /dev/urandom >"$FTP_HOME/a.bin"
: >"$FTP_HOME/empty"
head -c $((1024 * 1024 + 123)) /dev/urandom >"$FTP_HOME/mid.bin"
head -c $((48 * 1024 * 1024)) /dev/urandom >"$FTP_HOME/big.bin"
mkdir -p "$FTP_HOME/sub"
echo hello >"$FTP_HOME/sub/h.txt"
touch "$FTP_HOME/.hidden"
chown -R 65534:65534 "$FTP_HOME"

login="connect 127.0.0.1 $FTP_PORT
login $FTP_USER $FTP_PASS"

# Login, system type, downloads.
run <<CMDS
$login
syst
pwd
retr a.bin
retr empty
retr missing.bin
size mid.bin
CMDS
check "greeting and login" has "login ok"
check "greeting copied to the sink" grep -q '^msg 220' "$out"
check "UNIX system type" has "syst ok type 0"
check "home directory" has "dir /"
check "download byte for byte" cmp -s "$FTP_HOME/a.bin" "$local_dir/a.bin"
check "download words add up" has "end sum 20000 status 0"
check "empty file: the word -2 only" \
  bash -c "awk '/^end sum 20000/{f=1;next} f&&/^(word|end)/{print} /^end sum 0 status 0/{exit}' '$out' | tr '\n' ' ' | grep -qx 'word -2 end sum 0 status 0 '"
check "empty file created" test -f "$local_dir/empty" -a ! -s "$local_dir/empty"
check "missing file: refused with the reply, status 1" \
  bash -c "grep -qxF 'end sum 0 status 1' '$out' && grep -q '^refused 550' '$out'"
check "missing file: nothing created" test ! -e "$local_dir/missing.bin"
check "size" has "size $((1024 * 1024 + 123))"

# A bigger download in quiet mode, then resume of a partial file.
head -c 400 "$FTP_HOME/mid.bin" >"$local_dir/mid.bin"
run -q <<CMDS
$login
resume mid.bin 400
CMDS
check "resume appends the rest" cmp -s "$FTP_HOME/mid.bin" "$local_dir/mid.bin"
check "resume moves only the rest" has "end sum $((1024 * 1024 + 123 - 400)) status 0"

# Uploads and directory commands.
head -c 300001 /dev/urandom >"$local_dir/up.bin"
run <<CMDS
$login
mkd docs/
cwd docs
pwd
stor up.bin
size up.bin
cwd ..
rename docs/up.bin moved.bin
cwd nowhere
rmd sub
site chmod 600 moved.bin
stor no-such-local-file
ls
ls hide
CMDS
check "mkd with trailing slash" test -d "$FTP_HOME/docs"
check "cwd into it" has "dir /docs"
check "upload byte for byte" cmp -s "$local_dir/up.bin" "$FTP_HOME/moved.bin"
check "upload words add up" has "end sum 300001 status 0"
check "uploaded size" has "size 300001"
check "rename" has "rename ok"
check "cwd to a missing directory fails" has "cwd fail"
check "rmd of a non-empty directory fails" has "rmd fail"
check "site chmod" has "site ok"
check "chmod took effect" test "$(stat -c %a "$FTP_HOME/moved.bin")" = 600
check "missing local file: -1" has "end sum 0 status 1"
check "listing has the directory" has "entry sub/ 0 dir"
check "listing has sizes" has "entry a.bin 20000"
check "both listings read" test "$(grep -c '^entry a.bin ' "$out")" = 2

run <<CMDS
$login
dele moved.bin
rmd docs
CMDS
check "dele and rmd" test ! -e "$FTP_HOME/moved.bin" -a ! -e "$FTP_HOME/docs"

# Stop in the middle of a download: the child is killed, ABOR answered,
# and the connection is still good for the next command.
run <<CMDS
$login
retr-stop big.bin 100000
pwd
size a.bin
CMDS
check "stop is confirmed" has "abort ok"
check "connection in step after stop" has "size 20000"
check "partial local file" test "$(stat -c %s "$local_dir/big.bin")" -lt $((48 * 1024 * 1024))

# Anonymous: reading works, writing is refused before any data flows.
run <<CMDS
connect 127.0.0.1 $FTP_PORT
login anonymous me@example.org
stor up.bin
pwd
CMDS
check "anonymous login" has "login ok"
check "refused upload: the reply, status 1" \
  bash -c "grep -qxF 'end sum 0 status 1' '$out' && grep -q '^refused 5' '$out'"
check "anonymous still in step" has "dir /"

# Wrong password; a port outside 1 to 65535.
run <<CMDS
connect 127.0.0.1 $FTP_PORT
login $FTP_USER wrong
connect 127.0.0.1 0
connect 127.0.0.1 70000
CMDS
check "wrong password" has "login fail"
check "ports outside 1 to 65535 refused" test "$(grep -c '^connect fail' "$out")" = 2

! checks_failed || cat "$work"/out.*.err
finish
