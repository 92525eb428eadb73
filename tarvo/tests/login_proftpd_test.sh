#!/usr/bin/env bash
# The login sequence against proftpd on 127.0.0.1, or against vsftpd or
# pure-ftpd when the second argument names one.
set -euo pipefail
bin=$1
kind=${2:-proftpd}
tests=${ZARN_TESTS_DIR:?}
# The other servers log in through system accounts: a private root has them.
if [ "$kind" != proftpd ] && [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  exec bash "$tests/private-root.sh" -n -- bash "$0" "$@"
fi
source "$tests/ftp-server.sh"
source "$tests/check.sh"
work=$(mktemp -d)
chmod 755 "$work" # the server runs as nobody below it
rc=0
ftp_server_start "$work/ftp" "$kind" || rc=$?
[ "$rc" = 0 ] || { rm -rf "$work"; exit "$rc"; }
trap 'ftp_server_stop; rm -rf "$work"' EXIT
"$bin" --gtest_filter='Login.RealServer' 2>&1 | tee "$work/out" || fail "the login case failed"
grep -q '\[  PASSED  \] 1 test' "$work/out" || fail "the login case did not run"
finish
