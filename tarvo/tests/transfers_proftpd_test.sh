#!/usr/bin/env bash
# Transfers, the copy and delete engines and rename against proftpd on
# 127.0.0.1.
set -uo pipefail
bin=$1
tests=${ZARN_TESTS_DIR:?}
source "$tests/check.sh"
source "$tests/ftp-server.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-xfer.XXXXXX")
chmod 755 "$work" # the server runs as nobody below it
rc=0
ftp_server_start "$work/ftp" || rc=$?
[ "$rc" = 0 ] || { rm -rf "$work"; exit "$rc"; }
trap 'ftp_server_stop; rm -rf "$work"' EXIT
"$bin" --gtest_filter='Transfers.RealServer' >"$work/out" 2>&1
cat "$work/out"
expect_grep "the real-server case passed" '\[  PASSED  \] 1 test' "$work/out"
finish
