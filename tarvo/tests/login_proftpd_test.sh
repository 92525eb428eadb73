#!/usr/bin/env bash
# The login sequence against proftpd on 127.0.0.1.
set -euo pipefail
bin=$1
tests=${ZARN_TESTS_DIR:?}
source "$tests/ftp-server.sh"
source "$tests/check.sh"
work=$(mktemp -d)
chmod 755 "$work" # the server runs as nobody below it
ftp_server_start "$work/ftp"
trap 'ftp_server_stop; rm -rf "$work"' EXIT
"$bin" --gtest_filter='Login.RealServer' 2>&1 | tee "$work/out" || fail "the login case failed"
grep -q '\[  PASSED  \] 1 test' "$work/out" || fail "the login case did not run"
finish
