#!/usr/bin/env bash
# The simulated card is preloaded one way, which survives a checkout path
# holding a blank: devsim_preload (tests/devsim.sh) loads the library
# reached through a directory named "a b.c", where the library's full path
# in LD_PRELOAD is split by the loader and never loaded; it refuses a
# directory the loader cannot take; and no test or benchmark sets
# LD_PRELOAD other than through it (or devsim_preload.h).
# usage: devsim_preload_test.sh LIBDEVSIM
set -u
source "$ZARN_TESTS_DIR/check.sh"
source "$ZARN_TESTS_DIR/devsim.sh"
lib=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ln -s "$(dirname "$lib")" "$work/a b.c"
# What the loader would preload, listed without running anything (a
# sanitized library could not start inside a program built without it).
# loaded PRELOAD: 1 when the loader would preload the simulator so.
loaded() { env LD_PRELOAD="$1" LD_TRACE_LOADED_OBJECTS=1 /bin/true 2>/dev/null | grep -c 'libdevsim\.so'; }
expect_eq "the full path with a blank is not loaded" "$(loaded "$work/a b.c/libdevsim.so")" 0
devsim_preload "$work/a b.c/libdevsim.so" || fail "devsim_preload refused a blank"
expect_eq "devsim_preload through 'a b.c' loads the library" "$(loaded "$DEVSIM_PRELOAD")" 1

ln -s "$(dirname "$lib")" "$work/a:b"
(devsim_preload "$work/a:b/libdevsim.so" 2>"$work/err") && fail "devsim_preload took a ':'"
expect_grep "says why it refused" "cannot take a directory" "$work/err"

# Every other setting of LD_PRELOAD in the tests and benchmarks is a path
# the loader may split.  Taking it off (env -u, unset) is fine.
cd "${ZARN_SOURCE_DIR:?}" || exit 1
stray=$(git grep -n 'LD_PRELOAD' -- '*/tests/*' 'tests/*' 'bench/*' \
  ':!tests/devsim.sh' ':!tests/devsim_preload.h' ':!tests/tests/devsim_preload_test.sh' |
  grep -vE 'LD_PRELOAD=("?\$\{?|os\.environ\[")DEVSIM_PRELOAD\b|-u LD_PRELOAD|unset(env)? *\(?"?LD_PRELOAD' || true)
expect_eq "LD_PRELOAD set outside devsim_preload" "$stray" ""
finish
