#!/usr/bin/env bash
# anyagent end to end through the program: the Description and its
# messages, requests before it, sources that are missing or unreadable,
# raw-line writes and their refusals, Dir, and the creator's name.
set -u
Z2=$(readlink -f "${1:?z2brasko binary}")
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT

# agent REQUEST...: the answers of one anyagent run, one per line; the
# log of the run is in $T/log.
agent() {
  rm -f "$T/log"
  printf '%s\n' "$@" '(result(nil))' |
    Z2DEBUG=1 timeout 20 ${AS:-} "$Z2" anyagent stdio -f "$T/log" | tail -n +2
}
# entries: the numbered anyagent entries of the last run, "<level>number text"
entries() { sed -n 's/^[^<]*<\([0-9]\)> [^:]*:anyagent\[\([0-9]*\)\] /<\1>\2 /p' "$T/log"; }
# entries above level 0
messages() { entries | grep -v '^<0>'; }

printf 'one\ntwo\n' >"$T/two"
syntax='``Tuple(Name(String("^=")), "=", Value(String("^\n")), Continue("\n"))'
file="Description(\`\`File(\"$T/two\"), \"#\", false, $syntax)"

# Description forms: which messages, and whether the agent then counts as
# described (Dir answers) and writable (a root Write gets past the
# read-only check to the syntax, message 20, or stops at message 13).
while IFS='|' read -r name desc want; do
  agent "($desc)" '(Dir(.))' '(Write(., "x"))' >/dev/null
  expect_eq "description: $name" "$(messages | tr '\n' ';')" "$want"
done <<EOF2
file, writable|Description(\`\`File("$T/two"), "#", false, "x")|<3>20 No syntax for path .;
file, read-only|Description(\`\`File("$T/two"), "#", true, "x")|<2>13 is read-only;
run, writable|Description(\`\`Run("cat $T/two"), "#", false, "x")|<2>4 Run() must be read-only !;<2>13 is read-only;
flag not boolean|Description(\`\`File("$T/two"), "#", 1, "x")|<2>5 Third arg of Description() not boolean;<2>13 is read-only;
comments not string|Description(\`\`File("$T/two"), 35, false, "x")|<3>3 Second arg of Description() not string;<2>25 Can't execute Dir prior to reading Description.;<2>11 Can't execute Write prior to reading Description.;
plain string source|Description("$T/two", "#", false, "x")|<3>2 First arg of Description() not File() or Run();<2>25 Can't execute Dir prior to reading Description.;<2>11 Can't execute Write prior to reading Description.;
other term|Description(\`\`Open("$T/two"), "#", false, "x")|<3>1 Bad first arg of Description(): Open;<3>2 First arg of Description() not File() or Run();<2>25 Can't execute Dir prior to reading Description.;<2>11 Can't execute Write prior to reading Description.;
file of two names|Description(\`\`File("a", "b"), "#", false, "x")|<3>1 Bad first arg of Description(): File;<3>2 First arg of Description() not File() or Run();<2>25 Can't execute Dir prior to reading Description.;<2>11 Can't execute Write prior to reading Description.;
empty file name|Description(\`\`File(""), "#", false, "x")|<3>2 First arg of Description() not File() or Run();<2>25 Can't execute Dir prior to reading Description.;<2>11 Can't execute Write prior to reading Description.;
file name not a string|Description(\`\`File(5), "#", false, "x")|<3>2 First arg of Description() not File() or Run();<2>25 Can't execute Dir prior to reading Description.;<2>11 Can't execute Write prior to reading Description.;
three arguments|Description(\`\`File("$T/two"), "#", false)|<2>25 Can't execute Dir prior to reading Description.;<2>11 Can't execute Write prior to reading Description.;
EOF2

# Requests before a Description.
expect_eq "undescribed answers" "$(agent '(Read(.))' '(Write(._, ["a"]))' '(Dir(.x))')" "(nil)
(nil)
(nil)"
expect_eq "undescribed messages" "$(messages)" "<2>7 Can't execute Read prior to reading Description.
<2>11 Can't execute Write prior to reading Description.
<2>25 Can't execute Dir prior to reading Description."

# Dir answers the syntax, whatever the path, across requests of one
# component; a refused Description keeps the accepted one's syntax.
expect_eq "dir" "$(agent "($file)" '(Dir(.))' '(Dir(.a.b))' \
  "(Description(\`\`File(\"$T/two\"), 7, false, \"other\"))" '(Dir(.))')" "(nil)
([Tuple(Name(String(\"^=\")), \"=\", Value(String(\"^\\n\")), Continue(\"\\n\"))])
([Tuple(Name(String(\"^=\")), \"=\", Value(String(\"^\\n\")), Continue(\"\\n\"))])
(nil)
([Tuple(Name(String(\"^=\")), \"=\", Value(String(\"^\\n\")), Continue(\"\\n\"))])"

# Sources that give no data: a missing file, one that cannot be opened
# (the agent without the right to override permissions), a path through a
# file, a command.  The lines are read, the parse fails, Read answers null.
chmod 000 "$T/two"
noread=(setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search)
while IFS='|' read -r name source want; do
  AS=${name#unreadable*}; [ "$AS" = "$name" ] && AS= || AS="${noread[*]}"
  expect_eq "source $name: answer" "$(AS=$AS agent "(Description(\`\`$source, \"#\", true, \"x\"))" '(Read(.))' '(Read(._))')" "(nil)
(nil)
(nil)"
  expect_eq "source $name: entries" "$(entries | grep -v '^<0>\(8\|27\) ' | tr '\n' ';')" "$want"
done <<EOF2
missing|File("$T/none")|<0>29 readFile ($T/none);<2>31 Can't stat ($T/none):No such file or directory;<0>9 Read validate failed;<0>29 readFile ($T/none);<2>31 Can't stat ($T/none):No such file or directory;<0>9 Read validate failed;
unreadable|File("$T/two")|<0>29 readFile ($T/two);<2>32 Can't open $T/two:Permission denied;<0>9 Read validate failed;<0>29 readFile ($T/two);<2>32 Can't open $T/two:Permission denied;<0>9 Read validate failed;
through a file|File("$T/two/x")|<0>29 readFile ($T/two/x);<2>31 Can't stat ($T/two/x):Not a directory;<0>28 validateCache oops alldata failed;<0>9 Read validate failed;<0>29 readFile ($T/two/x);<2>31 Can't stat ($T/two/x):Not a directory;<0>28 validateCache oops alldata failed;<0>9 Read validate failed;
command|Run("echo hello")|<0>29 readFile (echo hello);<0>9 Read validate failed;<0>29 readFile (echo hello);<0>9 Read validate failed;
EOF2
chmod 644 "$T/two"

# Raw-line writes: refusals, a whole new set of lines, and a line write
# before any lines exist, which reads the source first.
out=$(agent "($file)" '(Write(._.0, 5))' '(Write(._.x, "a"))' '(Write(._.0.1, "a"))' \
  '(Write(._, "a"))' '(Write(._.7, "a"))' '(Write(._.2, "three\n"))' '(Write(._, ["a=b\n", 5]))' \
  '(Write(.a, "x"))')
expect_eq "line writes" "$out" "(nil)
(nil)
(nil)
(nil)
(nil)
(nil)
(nil)
(nil)
(nil)"
expect_eq "line write entries" "$(entries | grep -v '^<0>\(8\|12\|27\) ' | tr '\n' ';')" "<3>15 Bad value for path;<3>19 Bad write path ._.x;<3>19 Bad write path ._.0.1;<3>19 Bad write path ._;<0>16 Write: write line 7;<0>29 readFile ($T/two);<0>18 Write: replace line 7;<0>16 Write: write line 2;<0>17 Write: extending data;<0>14 Write: replace _;<3>20 No syntax for path .a;"
grep -qF ':anyagent[27] validateCache (["one\n", "two\n", "three\n"])' "$T/log" || fail "appended line"
grep -qF ':anyagent[27] validateCache (["a=b\n", "5"])' "$T/log" || fail "new lines as strings"
expect_eq "file untouched" "$(cat "$T/two")" "one
two"

# Level-0 entries only with Z2DEBUG.
rm -f "$T/log"
printf '%s\n' "($file)" '(Read(.))' '(result(nil))' | timeout 20 env -u Z2DEBUG "$Z2" anyagent stdio -f "$T/log" >/dev/null
expect_eq "no traces without Z2DEBUG" "$(entries | grep -c '^<0>')" 0

# The creator answers to its name byte for byte.
for name in "anyagent " "AnyAgent" "anyagen"; do
  out=$(echo '(result(nil))' | timeout 20 "$Z2" "$name" stdio -f "$T/log" 2>&1; echo "rc=$?")
  expect_eq "creator name '$name'" "$(echo "$out" | sed -n '1p;$p')" "Can't find Zarn2 component $name!
rc=5"
done

finish
