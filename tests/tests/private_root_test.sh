#!/usr/bin/env bash
# private-root.sh leaves nothing behind, also when a mount fails, and its
# mounts-only mode puts a fresh tmpfs over a directory for one command.
set -euo pipefail
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
pr=$ZARN_TESTS_DIR/private-root.sh
mkdir "$T/tmp" "$T/over"
echo machine >"$T/over/file"
export TMPDIR=$T/tmp

rc=0; bash "$pr" -- sh -c 'echo x >/etc/zarn-private-root-probe' || rc=$?
expect_eq "run status" "$rc" 0
[ -e /etc/zarn-private-root-probe ] && fail "a write in the private root reached the machine"
expect_eq "scratch left after a run" "$(ls -A "$T/tmp")" ""

# A tmpfs cannot go over a file: the mount fails and the script ends.
rc=0; bash "$pr" -w /etc/passwd -- true 2>/dev/null || rc=$?
[ "$rc" -ne 0 ] || fail "a failed mount ended with status 0"
expect_eq "scratch left after a failed mount" "$(ls -A "$T/tmp")" ""

out=$(bash "$pr" -m -w "$T/over" -- sh -c 'ls -A "$1"; echo new >"$1/file"; cat "$1/file"' sh "$T/over")
expect_eq "mounts only: fresh directory for the command" "$out" new
expect_eq "mounts only: the machine's directory unchanged" "$(cat "$T/over/file")" machine
expect_eq "mounts only: scratch left" "$(ls -A "$T/tmp")" ""

# A home under a directory that starts empty inside (the suite runs with a
# home under TMPDIR, and /tmp starts empty) is still a directory there, empty,
# in both modes, and what is written there stays inside.
home=$T/wiped/home
mkdir -p "$home"
for mode in "" -m; do
  # shellcheck disable=SC2086
  out=$(HOME=$home bash "$pr" $mode -w "$T/wiped" -- sh -c 'test -d "$HOME" && ls -A "$HOME" && touch "$HOME/.probe" && echo ok' 2>&1) || true
  expect_eq "home under a fresh directory kept (mode '$mode')" "$out" ok
done
expect_eq "home writes stay inside" "$(ls -A "$home")" ""

# A checkout whose build tree is a symbolic link to a directory elsewhere:
# inside, build/... is the real build tree, writable.
mkdir -p "$T/co/tests" "$T/elsewhere"
cp "$pr" "$T/co/tests/private-root.sh"
ln -s "$T/elsewhere" "$T/co/build"
echo built >"$T/elsewhere/bin"
out=$(ZARN_BINARY_DIR='' bash "$T/co/tests/private-root.sh" -- sh -c 'cat "$1/build/bin" && echo made >"$1/build/out"' sh "$T/co" 2>&1) || true
expect_eq "linked build tree: readable inside" "$out" built
expect_eq "linked build tree: written through" "$(cat "$T/elsewhere/out" 2>/dev/null)" made

# A script that sources private-self.sh runs again inside, once, with the
# arguments it gives and the options' fresh directories.  It lies in the
# build tree, which is bound inside (the private /tmp is not the machine's).
d=$(mktemp -d "$PWD/private-self.XXXXXX")
cat >"$d/s.sh" <<EOF
source "$ZARN_TESTS_DIR/private-self.sh" -w /srv/zarn-private-self -- "\$@" more
touch /srv/zarn-private-self/probe
echo "\$ZARN_PRIVATE_ROOT|\$*|\$(ls -A /srv/zarn-private-self)"
EOF
out=$(bash "$d/s.sh" a "b c" 2>&1)
rm -rf "$d"
expect_eq "private-self: run inside with its arguments" "$out" "1|a b c more|probe"
[ -e /srv/zarn-private-self ] && fail "private-self: the directory reached the machine"
finish
