#!/usr/bin/env bash
# Library code returns its failures; only a program's top level ends the
# process (doc/development.md, "Ending the process").  This check reads
# every object file of the project's libraries from libraries.list, which
# CMake writes (static archives member by member, the objects of object
# libraries, shared modules whole), and lists the calls in them that end
# the process: exit, _exit, _Exit, quick_exit, abort, and raise (a handler
# that raises an ending signal again).  Each library, object and symbol
# found must stand in allowed.txt beside it with a reason, and each entry
# there must still be met, so that the list shrinks as the code is mended.
#
# Not counted, because the compiler or the standard library's inlines
# reference them where the source calls nothing: std::terminate (the
# landing pad of every noexcept function an exception may leave, the
# destructor of std::thread), __cxa_pure_virtual and __stack_chk_fail.
# pthread_exit ends a thread, not the process, and kill is how children
# are ended.  abort is counted: the
# inlines of libstdc++ reach it only through their own assertions, which
# these builds leave off.  An assert (__assert_fail) is accepted in library
# code: it states an invariant of the code itself, whose failure is a bug
# no caller could handle, not a failure of input or of the system that the
# caller must be given; builds with NDEBUG (the release ones) have none.
#
# Arguments: the C++ compiler and the nm of the build (c++ and nm if none).
set -u
source "$ZARN_TESTS_DIR/check.sh"
cxx=${1:-c++}
nm=${2:-nm}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$PWD/library_enders.XXXXXX")
trap 'rm -rf "$work"' EXIT
enders='[[:space:]](exit|_exit|_Exit|quick_exit|abort|raise)(@.*)?$'

# The ending calls FILE references, one "object<TAB>symbol<TAB>file" line
# each: an archive by member, an object file or a shared module as one.
ending_calls() {
  local file=$1 object line symbol
  local -a nm_args=(-A --undefined-only)
  case $file in
    *.so | *.so.*) nm_args+=(-D) ;;
  esac
  "$nm" "${nm_args[@]}" -- "$file" 2>/dev/null | grep -E -- "$enders" | while IFS= read -r line; do
    line=${line#"$file":}
    symbol=${line##* }
    symbol=${symbol%%@*}
    case $file in
      *.a) object=${line%%:*} ;;
      *.o) object=${file##*.dir/} ;;
      *) object=${file##*/} ;;
    esac
    printf '%s\t%s\t%s\n' "$object" "$symbol" "$file"
  done
}

# Every ending call of the libraries LIST names, as "library<TAB>object
# <TAB>symbol<TAB>file" lines; a file the build has not made fails.
scan_libraries() {
  local target file
  while IFS=$'\t' read -r target file; do
    [ -n "$target" ] || continue
    if [ ! -e "$file" ]; then
      fail "$file ($target) is not built: build the tree before this check"
      continue
    fi
    ending_calls "$file" | sed "s/^/$target\t/"
  done <"$1"
}

# Compares the calls FOUND with the entries of ALLOWED ("library object
# symbol[,symbol...] reason"); prints, sorted, one line per finding:
# "unallowed" with the call, "stale" with the entry's line, or "no-reason".
# An entry of a library LIST does not name (a build without it) is no
# finding.
compare_allowed() {
  awk -v list_file="$3" -v allowed_file="$1" '
    FILENAME == list_file { built[$1] = 1; next }
    FILENAME == allowed_file {
      if ($0 ~ /^[ \t]*(#|$)/) next
      if (NF < 4) { print "no-reason\t" FNR "\t" $1 "\t" $2; next }
      n = split($3, symbols, ",")
      for (i = 1; i <= n; i++) line_of[$1 SUBSEP $2 SUBSEP symbols[i]] = FNR
      next
    }
    {
      key = $1 SUBSEP $2 SUBSEP $3
      if (key in line_of) met[key] = 1
      else print "unallowed\t" $1 "\t" $2 "\t" $3 "\t" $4
    }
    END {
      for (key in line_of) {
        split(key, part, SUBSEP)
        if (key in met || !(part[1] in built)) continue
        print "stale\t" line_of[key] "\t" part[1] "\t" part[2] "\t" part[3]
      }
    }' FS='\t' "$3" FS=' ' "$1" FS='\t' "$2" | sort -u
}

# Turns the findings of compare_allowed into failures that say what to do.
report_findings() {
  local allowed=$1 kind a b c d
  while IFS=$'\t' read -r kind a b c d; do
    case $kind in
      unallowed)
        fail "$d: object $b of library $a calls $c, which ends the process." \
          "Return the failure to the caller instead (doc/development.md, \"Ending the process\");" \
          "if this is a program's top level, a child after fork or a handler that re-raises," \
          "add \"$a $b $c <reason>\" to $allowed" ;;
      stale)
        fail "$allowed:$a: $b $c no longer calls $d: remove it from the entry" ;;
      no-reason)
        fail "$allowed:$a: the entry for $b $c gives no reason" ;;
    esac
  done
}

# The check itself on a fixture: a call not allowed, one allowed, an entry
# no longer met and one without a reason are each found; an entry of a
# library the build does not make is none.
check_fixture() {
  local dir=$work/fixture
  mkdir -p "$dir/CMakeFiles/fixobj.dir"
  printf '#include <cstdlib>\nvoid stop() { std::exit(3); }\n' >"$dir/stop.cpp"
  printf '#include <cstdlib>\nvoid crash() { std::abort(); }\n' >"$dir/crash.cpp"
  printf 'int add(int a, int b) { return a + b; }\n' >"$dir/add.cpp"
  "$cxx" -c "$dir/stop.cpp" -o "$dir/stop.cpp.o" && "$cxx" -c "$dir/add.cpp" -o "$dir/add.cpp.o" &&
    "$cxx" -c "$dir/crash.cpp" -o "$dir/CMakeFiles/fixobj.dir/crash.cpp.o" &&
    ar qc "$dir/libfix.a" "$dir/stop.cpp.o" "$dir/add.cpp.o" || { fail "the fixture does not build"; return; }
  printf 'fix\t%s\nfixobj\t%s\n' "$dir/libfix.a" "$dir/CMakeFiles/fixobj.dir/crash.cpp.o" >"$dir/list"
  printf '# a comment\n\nfixobj crash.cpp.o abort the fixture'"'"'s one\nfix add.cpp.o exit,_exit gone\nfix stop.cpp.o raise\nunbuilt gone.cpp.o exit not in this build\n' \
    >"$dir/allowed"
  scan_libraries "$dir/list" >"$dir/found"
  compare_allowed "$dir/allowed" "$dir/found" "$dir/list" >"$dir/findings"
  printf '%s\n' $'no-reason\t5\tfix\tstop.cpp.o' $'stale\t4\tfix\tadd.cpp.o\t_exit' \
    $'stale\t4\tfix\tadd.cpp.o\texit' $'unallowed\tfix\tstop.cpp.o\texit\t'"$dir/libfix.a" >"$dir/want"
  expect_file_eq "the findings on the fixture" "$dir/findings" "$dir/want"
}

check_fixture
list=${ZARN_BINARY_DIR:?}/libraries.list
allowed=$here/allowed.txt
if [ -r "$list" ]; then
  scan_libraries "$list" >"$work/found"
  [ -s "$work/found" ] || fail "no ending call found in any library: is $list the project's?"
  compare_allowed "$allowed" "$work/found" "$list" >"$work/findings"
  report_findings "$allowed" <"$work/findings"
else
  fail "$list is missing: configure the tree with CMake"
fi
finish
