#!/usr/bin/env bash
# Every descriptor z2brasko opens while it runs a script is closed across
# exec, so a Shell command, and what that leaves running, inherits none of
# them: the script itself, the files of ReadString, Read and Write and the
# log, as strace sees the program (not its children) open them.
set -u
Z2=$(readlink -f "${1:?z2brasko binary}")
source "$ZARN_TESTS_DIR/check.sh"
command -v strace >/dev/null || { echo "strace missing: skipped"; exit 77; }
# A sanitizer's run-time opens descriptors of its own, and its leak check
# cannot run under ptrace.
if ldd "$Z2" | grep -q libasan; then
  echo "a sanitized build: skipped"
  exit 77
fi
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
unset Z2DEBUG
echo '"hello"' >"$T/data"
cat >"$T/files.zsl" <<ZSL
{
  any text = ReadString("$T/data");
  any value = Read("$T/data");
  Write("$T/written", value);
  return Shell("true");
}
ZSL
calls=open,openat,openat2,creat,pipe,pipe2,socket,socketpair,accept,accept4,dup,dup2,dup3
timeout 60 strace -qq -o "$T/trace" -e trace="$calls" -e signal=none \
  "$Z2" cat "$T/files.zsl" -f "$T/log" </dev/null >"$T/out" 2>&1
expect_eq "the script's result" "$(cat "$T/out")" "(result(0))"
expect_grep "the script's files were traced" "\"$T/data\"" "$T/trace"
# A call that made a descriptor ends "= N"; pipe2 and the like say their
# flags in the call.
inherited=$(grep -E '= [0-9]+$' "$T/trace" | grep -v CLOEXEC)
expect_eq "descriptors a child would inherit" "$inherited" ""
finish
