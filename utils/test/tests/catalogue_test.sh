#!/usr/bin/env bash
# test looks its messages up in the "cottar" catalogue under /usr/share/locale:
# a catalogue placed there (inside a private root) changes what it says.
set -u
TESTBIN=$1
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
    # The build tree may lie outside the work tree; bind it in as well.
    export ZARN_BUILD_DIR=${ZARN_BINARY_DIR:-}
    exec bash "$ZARN_TESTS_DIR/private-root.sh" -- bash "$0" "$@"
fi
command -v msgfmt >/dev/null || exit 77
source "$ZARN_TESTS_DIR/check.sh"
dir=/usr/share/locale/de/LC_MESSAGES
mkdir -p "$dir"
msgfmt -o "$dir/cottar.mo" - <<'EOF_PO'
msgid ""
msgstr "Content-Type: text/plain; charset=UTF-8\n"

msgid "too many arguments\n"
msgstr "zu viele Argumente\n"
EOF_PO
err=$( (exec -a test "$TESTBIN" a b c d e) 2>&1); rc=$?
expect_eq "C locale" "$rc $err" "1 test: too many arguments"
err=$( (export LC_ALL=C.UTF-8 LANGUAGE=de; exec -a test "$TESTBIN" a b c d e) 2>&1); rc=$?
expect_eq "catalogue" "$rc $err" "1 test: zu viele Argumente"
finish
