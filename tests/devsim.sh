# The simulated capture card, preloaded the one way that survives any
# checkout path.  The dynamic loader splits LD_PRELOAD at blanks and colons
# and has no quoting, so a full path under a directory such as "a b.c" is
# never loaded (it says so on stderr and the program runs without it).
# LD_PRELOAD therefore names the library's file alone, which the loader
# looks up like a needed library: through LD_LIBRARY_PATH, which gets the
# library's own directory (it splits only at colons and semicolons, which a
# path here never holds: devsim_preload refuses one that does).
#
#   source "$ZARN_TESTS_DIR/devsim.sh"
#   devsim_preload LIBDEVSIM     # exports LD_LIBRARY_PATH, sets DEVSIM_PRELOAD
#   LD_PRELOAD=$DEVSIM_PRELOAD PROGRAM ARGS...
#
# The C++ tests do the same through tests/devsim_preload.h.

# devsim_preload LIBDEVSIM: false, with a line on stderr, when the library is
# missing or its directory cannot be put into LD_LIBRARY_PATH.
devsim_preload() {
  local lib=$1 dir
  [ -f "$lib" ] || { echo "devsim.sh: no simulator library '$lib'" >&2; return 1; }
  dir=$(cd "$(dirname "$lib")" && pwd) || return 1
  case $dir in
    *[:\;]*)
      echo "devsim.sh: the loader cannot take a directory holding ':' or ';': $dir" >&2
      return 1
      ;;
  esac
  export LD_LIBRARY_PATH="$dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
  # shellcheck disable=SC2034 # set for the scripts that source this file
  DEVSIM_PRELOAD=${lib##*/}
}
