#!/usr/bin/env bash
# End-to-end tests of the z2brasko program: command line, start-up errors,
# pipe ends and external component programs named by path.
set -u
Z2=$(readlink -f "${1:?z2brasko binary}")
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
source "$ZARN_TESTS_DIR/check.sh"
check() { # name expected actual
  if [ "$2" != "$3" ]; then
    echo "FAIL $1"; echo "  expected: $(printf %q "$2")"; echo "  actual:   $(printf %q "$3")"; failures=$((failures + 1))
  fi
}
run() { timeout 20 "$@"; }
# Level-0 entries would reach the default log of the runs without -f.
unset Z2DEBUG

# A server evaluates what the stdio client reads and prints the answers.
out=$(printf '(1 + 2)\n("a" + "b")\n(result(nil))\n' | run "$Z2" logger stdio -f "$T/log")
check "logger stdio" '(`stdio())
(3)
("ab")' "$out"

# A peer whose input ends before its result() message has failed.
for case in '(1 + 2)\n(result(nil))\n:0' '(1 + 2)\n:1' ':1'; do
  printf "${case%:*}" | run "$Z2" logger stdio -f "$T/log" >/dev/null
  check "stdio status for ${case%:*}" "${case##*:}" "$?"
done
printf '(1)\n' | run "$Z2" cat stdio -f "$T/log" >/dev/null
check "cat stdio without result: status" 1 "$?"

# Start-up errors end with status 5 and their messages.  Every run names
# its log with -f: the default log of root is the machine's /var/log/z2log
# (the levels test covers it inside its private root).
# shellcheck disable=SC2069 # standard error kept, standard output dropped
err() { run "$@" 2>&1 >/dev/null; echo "rc=$?"; }
usage='Usage: z2brasko Server Client ClientOptions ServerOptions
  Server: a front-end, "qt" (needs a display), "ncurses" (needs a terminal)
          or "cat" (text on standard input and output, taken when only a
          client is named), or an agent such as "anyagent", or "logger"
  Client: a ZSL script (a file name, or a name under a level'"'"'s clients/),
          "stdio", or a client program'
check "no words" "$usage
rc=5" "$(err "$Z2")"
check "unknown component" "Can't find Zarn2 component nosuch!
$usage
rc=5" "$(err "$Z2" nosuch -f "$T/log")"
# A script that exists but does not parse says so, with its first syntax
# error, once, as the first component and as the client of a server.
printf '{\n  integer i = 1;\n  i = ;\n}\n' >"$T/broken.zsl"
for server in "" cat; do
  rm -f "$T/broken.log"
  check "broken script ${server:-alone}" "Zarn2 script $T/broken.zsl does not parse: Syntax error in $T/broken.zsl, line 3: parse error
rc=5" "$(err "$Z2" $server "$T/broken.zsl" -f "$T/broken.log")"
  check "broken script ${server:-alone}: logged once" 1 "$(grep -c 'Syntax error' "$T/broken.log")"
done
check "no client" "$usage
nosuch: No such module
rc=5" "$(err "$Z2" logger nosuch -f "$T/log")"
check "server without client" "$usage
rc=5" "$(err "$Z2" logger)"
check "bad value" "Option ((( is not a valid ZSL value.
rc=5" "$(err "$Z2" logger stdio '(((' -f "$T/log")"
check "-s without value" "Option -s: Couldn't parse valid ZSL value from stdin.
rc=5" "$(err "$Z2" logger stdio -s -f "$T/log" </dev/null)"
check "@ missing" "Option @$T/none: Couldn't open $T/none for reading.
rc=5" "$(err "$Z2" logger stdio "@$T/none" -f "$T/log")"
echo 'not ( a value' >"$T/bad"
check "@ unparsable" "Option @$T/bad: Couldn't parse valid ZSL value from that file.
rc=5" "$(err "$Z2" logger stdio "@$T/bad" -f "$T/log")"
check "-p missing arg" "Option -p is missing an argument.
$usage
rc=5" "$(err "$Z2" logger stdio -f "$T/log" -p)"
check "-p no file" "Option -p: Couldn't open $T/none for reading.
rc=5" "$(err "$Z2" logger stdio -p "$T/none" -f "$T/log")"
check "-p bad file" "Option -p $T/bad: Couldn't parse a valid ZSL value from that file.
rc=5" "$(err "$Z2" logger stdio -p "$T/bad" -f "$T/log")"
check "-e missing" "Option -e is missing an argument.
$usage
rc=5" "$(err "$Z2" logger stdio -f "$T/log" -e)"
check "-e bad" "Option -e (: This is not a valid ZSL value.
rc=5" "$(err "$Z2" logger stdio -e '(' -f "$T/log")"
check "-l missing" "Option -l is missing an argument.
rc=5" "$(err "$Z2" logger stdio -f "$T/log" -l)"
check "-l unknown" "Can't log to nosuch: No such server component.
Warning: Can't make log entry, logger not yet existing.
rc=5" "$(err "$Z2" logger stdio -f "$T/log" -l nosuch)"
grep -q '<3> .*:gf\[1\] Can'"'"'t find component nosuch' "$T/log" || { echo "FAIL log of unknown component"; failures=$((failures + 1)); }

# Client values: words, -s, @file; the greeting shows the argument term.
# Blanks longer than a read of the file stand between two of its values.
printf '1 "two"\n%20000s\n[3]\n' "" >"$T/three"
out=$(printf '(7)\n(result(0))\n' | run "$Z2" logger stdio 5 -s "@$T/three" '(2 + 2)' -f "$T/log")
check "client values" '(`stdio(5, 7, 1, "two", [3], (2 + 2)))' "$out"

# -p and -e reach the server before the client runs; a -x ends the client
# values and starts the server's own options.
printf '(z2log(.warning, "ptest", 3, "from -p"))\n' >"$T/p"
out=$(printf '(result(1))\n' | run "$Z2" logger stdio -p "$T/p" -e '(z2log(.error, "etest", 4, "from -e"))' -f "$T/log")
grep -q '<2> .*:ptest\[3\] from -p' "$T/log" && grep -q '<3> .*:etest\[4\] from -e' "$T/log" ||
  { echo "FAIL -p/-e"; failures=$((failures + 1)); }
out=$(printf '(result(1))\n' | run "$Z2" logger stdio -f "$T/log" -x more 2>&1)
check "-x to server options" 'z2logger: Unknown option -x has been ignored.
z2logger: Unknown option more has been ignored.
(`stdio())' "$out"

# Integers beyond 64 bits from a pipe peer are clamped, with a warning.
: >"$T/log"
out=$(printf '(99999999999999999999)\n(0x1ffffffffffffffff)\n(result(nil))\n' | run "$Z2" logger stdio -f "$T/log")
check "integers beyond 64 bits" '(`stdio())
(9223372036854775807)
(-1)' "$out"
check "warnings for integers beyond 64 bits" 2 "$(grep -c '<2> .*libzsl\[1006\] Scanner: integer constant .* beyond 64 bits' "$T/log")"

# --logfile in the first pass; the log line format.
rm -f "$T/log2"
printf '(z2log(.milestone, "fmt", 9, "hello"))\n(result(nil))\n' | run "$Z2" logger stdio --logfile "$T/log2" >/dev/null
grep -Eq "^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} <1> $(hostname)\([0-9]+\):fmt\[9\] hello$" "$T/log2" ||
  { echo "FAIL line format"; cat "$T/log2"; failures=$((failures + 1)); }
# Rotation through the program with Z2MAXLOGSIZE=0 and Z2MAXLOGNUM=2.
rm -f "$T"/rot*
for i in 1 2 3; do
  printf '(z2log(.error, "rot", %d, "entry"))\n(result(nil))\n' "$i" |
    Z2MAXLOGSIZE=0 Z2MAXLOGNUM=2 run "$Z2" logger stdio -f "$T/rot" >/dev/null
done
check "rotation" "2" "$(find "$T" -mindepth 1 -maxdepth 1 -not -name '.*' -printf '%f\n' | grep -c '^rot')"
grep -q 'rot\[3\]' "$T/rot" && grep -q 'rot\[2\]' "$T/rot-1" || { echo "FAIL rotation contents"; failures=$((failures + 1)); }

# -l cat: log entries go to standard output as Log terms; at the end of
# input the logger's own complaint is dropped instead of recursing.
out=$(printf '(z2log(.error, "x", 1, "via cat"))\n' | run "$Z2" logger stdio -f "$T/log" -l cat | head -3)
case "$out" in *'(Log(3, 1, "'*'", "x", '*', "via cat"))'*) ;; *) echo "FAIL -l cat: $out"; failures=$((failures + 1)) ;; esac

# A client started under its own name talks to "cat"; an external client
# program named by path speaks the wire format.
cat >"$T/client.sh" <<'CL'
#!/bin/bash
# Asks its server twice and ends with a result term.
echo "(Ask(\"level\", \"$Z2LEVEL\", $1))"
read -r answer
echo "(Twice($answer))"
read -r answer
echo "(result($answer))"
CL
chmod 755 "$T/client.sh"
out=$(printf '(21)\n(42)\n' | run "$Z2" "$T/client.sh" '"arg"' -f "$T/log")
check "client program via cat" '(Ask("level", "0", "arg"))
(Twice(21))
(result(42))' "$out"
# The same client against the logger server evaluates its requests.
cat >"$T/calc.sh" <<'CL'
#!/bin/bash
echo "(1 + 2)"
read -r answer
echo "(result($answer))"
CL
chmod 755 "$T/calc.sh"
out=$(run "$Z2" logger "$T/calc.sh" -f "$T/log" </dev/null; echo "rc=$?")
check "client program against logger" "rc=0" "$out"

# A client program that ends without a result: its end is logged and
# z2brasko ends non-zero.
# name | how the client ends | log line
cases=(
  'killed|kill -KILL $$|ended by signal 9'
  'failed|exit 3|ended with exit status 3'
)
for c in "${cases[@]}"; do
  IFS='|' read -r name ending logline <<<"$c"
  printf '#!/bin/bash\necho "(Q(1))"\nread -r a\necho "(Q(2))"\nread -r a\n%s\n' "$ending" >"$T/$name.sh"
  chmod 755 "$T/$name.sh"
  : >"$T/log"
  out=$(printf '(1)\n(2)\n' | run "$Z2" "$T/$name.sh" -f "$T/log"; echo "rc=$?")
  check "client $name" '(Q(1))
(Q(2))
(result(nil))
rc=1' "$out"
  grep -q "<3> .*libz2\[[0-9]*\] External program $T/$name.sh $logline" "$T/log" ||
    { echo "FAIL client $name: no log line: $(cat "$T/log")"; failures=$((failures + 1)); }
done

# A Shell command reads nothing of z2brasko's input: the front-end's
# answers stay for the front-end.
cat >"$T/shell.zsl" <<ZS
{ any a = UI(\`Q(1)); any r = Shell("read x; cat >> $T/eaten"); any b = UI(\`Q(2)); return [a, r, b]; }
ZS
out=$(printf '("one")\n("two")\n("three")\n' | run "$Z2" "$T/shell.zsl" -f "$T/log")
check "Shell input" '(Q(1))
(Q(2))
(result(["one", 0, "two"]))' "$out"
check "Shell read nothing" "" "$(cat "$T/eaten")"

# A result term without argument gives void; a value that does not parse
# ends the conversation as the end of output would.
printf '#!/bin/bash\necho "(result())"\n' >"$T/noarg.sh"
printf '#!/bin/bash\necho "(Bad(((("\necho "(result(1))"\n' >"$T/bad.sh"
chmod 755 "$T/noarg.sh" "$T/bad.sh"
check "result without argument" '(result(nil))' "$(run "$Z2" "$T/noarg.sh" -f "$T/log" </dev/null)"
check "client writes garbage" '(result(nil))' "$(run "$Z2" "$T/bad.sh" -f "$T/log" </dev/null)"

# argv[0] names the component: z2<name>, lt-<name>.
ln -sf "$Z2" "$T/z2logger"
out=$(printf '(result(nil))\n' | run "$T/z2logger" stdio -f "$T/log")
check "z2logger" '(`stdio())' "$out"
ln -sf "$Z2" "$T/lt-logger"
out=$(printf '(result(nil))\n' | run "$T/lt-logger" stdio -f "$T/log")
check "lt-logger" '(`stdio())' "$out"
ln -sf "$Z2" "$T/lt-z2logger"
check "lt-z2logger keeps z2" "Can't find Zarn2 component z2logger!
$usage
rc=5" "$(err "$T/lt-z2logger" stdio -f "$T/log")"

# A script named by path runs through the workflow manager against cat.
cat >"$T/hello.zsl" <<'ZS'
{ any a = UI(`Ask("name?")); return "hello " + a; }
ZS
out=$(printf '("you")\n' | run "$Z2" "$T/hello.zsl" -f "$T/log")
check "script via cat" '(Ask("name?"))
(result("hello you"))' "$out"
# The interpreter line makes a file without .zsl a script too.
printf '#!/bin/z2gf\n{ return Args(); }\n' >"$T/noext"
out=$(run "$Z2" "$T/noext" 1 -f "$T/log" </dev/null)
check "interpreter line" '(result(`noext(1)))' "$out"
printf '#! /bin/z2gf\n{ return 2; }\n' >"$T/blank"
check "interpreter line with blank" '(result(2))' "$(run "$Z2" "$T/blank" -f "$T/log" </dev/null)"
printf '#!/usr/bin/z2gf\n{ return 2; }\n' >"$T/other"
check "other interpreter path" "rc=5" "$(run "$Z2" "$T/other" -f "$T/log" </dev/null >/dev/null 2>&1; echo "rc=$?")"
mkdir -p "$T/dir"
printf '{ return Args(); }\n' >"$T/dir/a.b.zsl"
check "name from path" '(result(`a()))' "$(run "$Z2" "$T/dir/a.b.zsl" -f "$T/log" </dev/null)"

# A value read from standard input takes nothing after it, so that a
# command started by the script reads on from there through a copy of the
# descriptor: first the -s value, then the answer to "cat" (longer than a
# pipe holds), then a line for the command, the next answer and the rest
# for another command, over a pipe and from a file.
cat >"$T/rest.zsl" <<'ZS'
{ any a = UI(`Ask("q")); Shell("read -r x <&3; read -r x <&3; echo \"$x\" > \"$OUT\"");
  any b = UI(`Ask("r")); Shell("cat <&3 >> \"$OUT\""); return [Args(0), a, b]; }
ZS
big=$(head -c 200000 /dev/zero | tr '\0' x)
printf '(1)\n("%s")\nfor the command\n("b")\nrest\n' "$big" >"$T/rest.in"
for from in pipe file; do
  rm -f "$T/rest.out"
  if [ "$from" = pipe ]; then
    out=$(cat "$T/rest.in" | OUT="$T/rest.out" run "$Z2" "$T/rest.zsl" -s -f "$T/log" 3<&0)
  else
    out=$(OUT="$T/rest.out" run "$Z2" "$T/rest.zsl" -s -f "$T/log" <"$T/rest.in" 3<&0)
  fi
  check "message then input, $from" "(Ask(\"q\"))
(Ask(\"r\"))
(result([1, \"$big\", \"b\"]))" "$out"
  check "input left after the messages, $from" "$(printf 'for the command\n\nrest\n.')" "$(cat "$T/rest.out"; echo .)"
done

finish
