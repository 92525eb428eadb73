#!/usr/bin/env bash
# anyagent end to end through the program: the Description and its
# messages, requests before it, sources that are missing or unreadable,
# raw-line writes and their refusals, Dir, and the creator's name.
source "$(dirname "$0")/lib.sh" "$@"

# entries above level 0
messages() { entries | grep -v '^<0>'; }

printf 'one\ntwo\n' >"$T/two"
syntax='``List(String("^\n"), "\n")'
file="Description(\`\`File(\"$T/two\"), \"#\", false, $syntax)"

# Description forms: which messages, and whether the agent then counts as
# described (Dir answers) and writable (a root Write gets past the
# read-only check to the syntax, which writes nothing, or stops at 13).
while IFS='|' read -r name desc want; do
  agent "($desc)" '(Dir(.))' '(Write(., "x"))' >/dev/null
  expect_eq "description: $name" "$(messages | tr '\n' ';')" "$want"
done <<EOF2
file, writable|Description(\`\`File("$T/two"), "#", false, \`\`Skip())|<3>110 unparseData: unknown term 'Skip';<3>21 Wrong value for path .;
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
expect_eq "file untouched by refused writes" "$(cat "$T/two")" "one
two"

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
([List(String(\"^\\n\"), \"\\n\")])
([List(String(\"^\\n\"), \"\\n\")])
(nil)
([List(String(\"^\\n\"), \"\\n\")])"

# Sources that give no data: a missing file, one that cannot be opened
# (the agent without the right to override permissions), a path through a
# file.  Read answers null every time; a command's output is parsed.
chmod 000 "$T/two"
# shellcheck disable=SC2054 # the commas are inside the option values
noread=(setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search)
while IFS='|' read -r name source want; do
  AS=${name#unreadable*}; [ "$AS" = "$name" ] && AS= || AS="${noread[*]}"
  expect_eq "source $name: answer" "$(AS=$AS agent "(Description(\`\`$source, \"#\", true, $syntax))" '(Read(.))' '(Read(._))')" "(nil)
(nil)
(nil)"
  expect_eq "source $name: entries" "$(entries | grep -E '^<[0-9]>(9|28|29|31|32) ' | tr '\n' ';')" "$want"
done <<EOF2
missing|File("$T/none")|<0>29 readFile ($T/none);<2>31 Can't stat ($T/none):No such file or directory;<0>9 Read validate failed;<0>29 readFile ($T/none);<2>31 Can't stat ($T/none):No such file or directory;<0>9 Read validate failed;
unreadable|File("$T/two")|<0>29 readFile ($T/two);<2>32 Can't open $T/two:Permission denied;<0>9 Read validate failed;<0>29 readFile ($T/two);<2>32 Can't open $T/two:Permission denied;<0>9 Read validate failed;
through a file|File("$T/two/x")|<0>29 readFile ($T/two/x);<2>31 Can't stat ($T/two/x):Not a directory;<0>28 validateCache oops alldata failed;<0>9 Read validate failed;<0>29 readFile ($T/two/x);<2>31 Can't stat ($T/two/x):Not a directory;<0>28 validateCache oops alldata failed;<0>9 Read validate failed;
EOF2
chmod 644 "$T/two"
expect_eq "command source" "$(agent "(Description(\`\`Run(\"cat $T/two\"), \"#\", true, $syntax))" '(Read(.))' '(Read(._))')" '(nil)
(["one", "two"])
(["one\n", "two\n"])'

# Raw lines: reads after a parse, refused writes, a line write before any
# lines exist (which reads the source first), appending, replacing all.
out=$(agent "($file)" '(Write(._.0, 5))' '(Write(._.x, "a"))' '(Write(._.0.1, "a"))' \
  '(Write(._, "a"))' '(Write(._.7, "a"))' '(Write(._.2, "three\n"))' \
  '(Read(._))' '(Read(.))' '(Read(._.2))' '(Read(._.3))' '(Read(._.x))' '(Read(._.1.2))' \
  '(Write(._.1, "zwei\n"))' '(Read(.1))' \
  '(Write(._, ["a\n", 5]))' '(Read(._))' '(Read(.))')
expect_eq "raw lines" "$out" '(nil)
(nil)
(nil)
(nil)
(nil)
(0)
(0)
(["one\n", "two\n", "three\n"])
(["one", "two", "three"])
("three\n")
(nil)
(nil)
(nil)
(0)
("zwei")
(0)
(["a\n", "5"])
(["a", "5"])'
expect_eq "raw line messages" "$(entries | grep -E '^<[0-9]>(1[013-9]|29) ' | tr '\n' ';')" "<3>15 Bad value for path;<3>19 Bad write path ._.x;<3>19 Bad write path ._.0.1;<3>19 Bad write path ._;<0>16 Write: write line 7;<0>29 readFile ($T/two);<0>18 Write: replace line 7;<0>16 Write: write line 2;<0>17 Write: extending data;<3>10 Bad index 3 for ._.<num>;<0>16 Write: write line 1;<0>18 Write: replace line 1;<0>14 Write: replace _;"
expect_eq "line writes leave the file" "$(cat "$T/two")" "one
two"

# The cache: a file changed behind the agent's back is not read again once
# a parse has succeeded; a failed parse makes the data stale, and then an
# unchanged file is not read again either (its kept lines are parsed).
printf 'one\ntwo\n' >"$T/cached"
touch -d '2020-01-01 00:00:00' "$T/cached"
desc="(Description(\`\`File(\"$T/cached\"), \"#\", false, $syntax))"
rm -f "$T/log" "$T/answers"
mkfifo "$T/fifo"
(Z2DEBUG=1 timeout 20 "$Z2" anyagent stdio -f "$T/log" <"$T/fifo" >"$T/answers") &
exec 7>"$T/fifo"
answers() { wc -l <"$T/answers" 2>/dev/null || echo 0; }
wait_answers() { for _ in $(seq 2000); do [ "$(answers)" -ge "$1" ] && return; sleep 0.01; done; }
printf '%s\n' "$desc" '(Read(.))' >&7
wait_answers 3
printf 'changed\n' >"$T/cached"
touch -d '2021-01-01 00:00:00' "$T/cached"
printf '%s\n' '(Read(.))' '(Write(._, []))' '(Read(.))' '(Write(._, []))' '(Read(.))' >&7
wait_answers 8
touch -d '2022-01-01 00:00:00' "$T/cached"
printf '%s\n' '(Read(.))' '(result(nil))' >&7
exec 7>&-
wait
expect_eq "cache" "$(tail -n +2 "$T/answers")" '(nil)
(["one", "two"])
(["one", "two"])
(nil)
(["changed"])
(nil)
(nil)
(["changed"])'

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
