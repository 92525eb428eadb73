#!/usr/bin/env bash
# anyagent's syntax language end to end through the program: each element
# on one input line (its answer, where the cursor stays, its messages),
# whole descriptions over several lines, the writers, the syntax a path
# names, and files read, changed and written back.
source "$(dirname "$0")/lib.sh" "$@"

# messages: the anyagent entries above level 0 of the last run, "<level>number text;"
messages() { entries | grep -v '^<0>' | tr '\n' ';'; }
# describe FILE READONLY SYNTAX [COMMENTS]: the Description request
describe() { echo "(Description(\`\`File(\"$1\"), \"${4:-#}\", $2, \`\`$3))"; }

# One element D on one line, followed by a line END.  Not quiet ("!") the
# element is the first argument of a Tuple that also takes the rest of the
# line; quiet ("?") that Tuple sits inside Optional.  The answer shows the
# element's value under "v" (absent for nil) and what is left in "rest";
# a failure not quiet fails the parse (nil), a quiet one ends the Tuple
# before anything is taken ($[]).
while IFS='|' read -r q d line answer want; do
  [ -n "$q" ] || continue
  syntax="Tuple(v($d), rest(String(\"^\")))"
  [ "$q" = "?" ] && syntax="Optional($syntax)"
  printf '%s\nEND\n' "$line" >"$T/in"
  got=$(agent "$(describe "$T/in" true "$syntax")" '(Read(.))' | tail -1)
  got=${got#(}; got=${got%)}
  expect_eq "$q $d on '$line'" "$got|$(messages)" "$answer|$want"
done <<'ROWS'
!|"ab"|abc|$["v":"ab", "rest":"c\n"]|
!|"x"|abc|nil|
?|"x"|abc|$["rest":"abc\n"]|
!|"abc\nE"|abc|nil|
!|Optional("x")|abc|$["rest":"abc\n"]|
!|Optional(Sequence("a", "x", "b"))|ab|$["v":"b", "rest":"\n"]|
!|Sequence("a", "x", "b")|ab|nil|
!|List(Number(), ",")|1,2,x|$["v":[1, 2], "rest":"x\n"]|<3>205 *** not a number;
!|List(Number(), ",")|abc|$["v":[], "rest":"abc\n"]|<3>205 *** not a number;
?|List(Number(), ",")|abc|$["v":[], "rest":"abc\n"]|
!|List(Optional("a"), Optional(","))|b|$["v":[], "rest":"b\n"]|
!|Number()|007|$["v":7, "rest":"\n"]|
!|Number()|-5|nil|<3>205 *** not a number;
?|Number()|-5|$[]|
!|Number()|99999999999999999999x|$["v":9223372036854775807, "rest":"x\n"]|
!|Hexval()|0x1F|$["v":0, "rest":"x1F\n"]|
!|Hexval()|ffG|$["v":255, "rest":"G\n"]|
!|Hexval()|g|nil|<3>206 *** not a hex value;
!|Boolean()|yesterday|$["v":true, "rest":"terday\n"]|
!|Boolean()|no|$["v":false, "rest":"\n"]|
!|Boolean()|Yes|nil|<3>204 *** not a bool;
?|Boolean()|Yes|$[]|
!|Ip4Number()|127.0.0.1 x|$["v":2130706433, "rest":" x\n"]|
!|Ip4Number()|256.1.1.1|$["rest":".1.1.1\n"]|<3>202 parseIp4Number bad value 256;
!|Ip4Number()|1.2.3|$["rest":"\n"]|<3>203 parseIp4Number no dot, 2;
?|Ip4Number()|x.1|$["rest":"x.1\n"]|<3>201 parseIp4Number not starting with digit;
!|Hostname()|my-host|$["v":"my", "rest":"-host\n"]|
!|Hostname()|a.b|$["v":"a.b", "rest":"\n"]|
!|Hostname()|a.1|$["v":"a", "rest":".1\n"]|
!|Hostname()|1a|nil|<3>207 *** bad hostname;
!|Username()|root42:x|$["v":"root42", "rest":":x\n"]|
!|Username()|_x|nil|<3>208 *** bad username;
!|Float()|1.5e3|$["v":1500.00000000000, "rest":"e3\n"]|
!|Float()|.5|$["v":0.500000000000000, "rest":"\n"]|
!|Float()|0.1|$["v":0.100000001490116, "rest":"\n"]|
!|Float()|x|nil|
!|String("^\n")|ab c|$["v":"ab c", "rest":"\n"]|
!|String("^")|ab|$["v":"ab\n", "rest":"END\n"]|
!|String("a-z")|a-zb|$["v":"a-z", "rest":"b\n"]|
!|String("a")|b|nil|
?|String("a")|b|$[]|
!|String("")|b|$["v":"", "rest":"b\n"]|
!|Separator(" ,")| , x|$["v":" , ", "rest":"x\n"]|
!|Separator(",")|x|nil|
?|Separator(",")|x|$["v":"", "rest":"x\n"]|
!|Whitespace()| 	x|$["v":" \t", "rest":"x\n"]|
!|Choice(["a", Number()], ["b"])|a12|$["v":12, "rest":"\n"]|
!|Choice(["a", Number()], ["b"])|b|$["v":"b", "rest":"\n"]|
!|Choice(["a", Number()], ["b"])|ax|nil|<3>205 *** not a number;
!|Choice(["x"], "b")|a|nil|<3>102 Choice element must be list;
!|Choice(["a"], "b")|a|$["v":"a", "rest":"\n"]|
!|Choice([])|a|nil|<3>103 Choice element list must have 1 or 2 entries;
!|Choice(["a", "b", "c"])|a|nil|<3>103 Choice element list must have 1 or 2 entries;
!|Or(Sequence("a", "b"), "a")|ac|$["v":"a", "rest":"c\n"]|
!|Or(Number(), "x")|y|nil|<3>205 *** not a number;
!|Var("a", "x", "b")|ayb|$["rest":"yb\n"]|
!|Skip()|a|$["rest":"a\n"]|
!|Unknown(1)|a|$["rest":"a\n"]|<3>106 parseData: unknown term 'Unknown';
!|Number(1, 2)|5|$["v":5, "rest":"\n"]|
!|List(Number())|5|$["rest":"5\n"]|<3>106 parseData: unknown term 'List';
!|5|a|nil|<3>107 parseData: unknown syntax 5;
!|Tuple(a(Number()), ",", b(Number()))|1,2|$["v":$["a":1, "b":2], "rest":"\n"]|
!|Tuple(Sequence(a("x"), b("y")))|xy|$["v":$["b":"y"], "rest":"\n"]|
!|Tuple(Name(Hostname()), "=", Value(Number()))|k=5|$["v":$["k":5], "rest":"\n"]|
ROWS

# Whole descriptions over several lines.
kv='Tuple(Name(String("^=")), "=", Value(String("^\n")), "\n", Continue(Skip()))'
while IFS='|' read -r name ro syntax content answer want; do
  [ -n "$name" ] || continue
  printf "$content" >"$T/in"
  got=$(agent "$(describe "$T/in" "$ro" "$syntax")" '(Read(.))' | tail -1)
  got=${got#(}; got=${got%)}
  expect_eq "$name" "$got|$(messages)" "$answer|$want"
done <<ROWS
records|true|$kv|a=1\nb=2\nc=3\n|\$["a":"1", "b":"2", "c":"3"]|
a key twice keeps its place|true|$kv|a=1\nb=2\na=3\n|\$["a":"3", "b":"2"]|
one record, not quiet|true|$kv|a=1\n|nil|
one record inside Optional|true|Optional($kv)|a=1\n|\$["a":"1"]|
comment lines|true|$kv|# x\na=1\n#b=2\nc=3\n|\$["a":"1", "c":"3"]|
Value in a writable agent|false|Tuple(Sequence(k("a"), "=", Value(Number())))|a=1\n|\$["k":1]|
an empty line is a record|true|$kv|a=1\n\nc=3\n|\$["a":"1", "\\n":"c=3"]|
Name in a writable agent|false|$kv|a=1\nb=2\n|nil|<3>105 'Name' not allowed for writable agents;
a pass that takes nothing|true|Tuple(Continue(Skip()))|a\n|\$[]|
failing last pass|true|Tuple(k(Number()), "\\n", Continue(Skip()))|1\n2\nx\n|\$["k":2]|
Or keeps the line fetched|true|Sequence(Or(Sequence("a\\n", "x"), "a"), String("^"), String("^"))|a\nb\nc\n|"c\\n"|
named element outside a Tuple|true|k(Number())|5\n|nil|<3>106 parseData: unknown term 'k';
hosts|true|List(Tuple(ip(Ip4Number()), Whitespace(), name(Hostname())), "\\n")|127.0.0.1 localhost\n10.0.0.2 gate\n|[\$["ip":2130706433, "name":"localhost"], \$["ip":167772162, "name":"gate"]]|
empty source|true|Optional(Skip())||nil|
ROWS

printf 'a=1\n\n#b=2\nc=3\n' >"$T/in"
expect_eq "comment characters with a line feed skip empty lines" \
  "$(agent "$(describe "$T/in" true "$kv" '#\n')" '(Read(.))' | tail -1)" '($["a":"1", "c":"3"])'

# Writers: the text a description gives a value, as written to the file
# (with the agent's line feed; line feeds shown as \n), or the refusal.
# A text that would not read back as the value is refused ("@38 where").
while IFS='|' read -r d value answer text want; do
  [ -n "$d" ] || continue
  want=${want//@38 /<3>38 Write of $T/out refused: the new text would not read back as written at }
  rm -f "$T/out"
  got=$(agent "$(describe "$T/out" false "$d")" "(Write(., $value))" | tail -1)
  file=$( [ -e "$T/out" ] && sed -z 's/\n/\\n/g' "$T/out")
  expect_eq "write $d of $value" "$got|$file|$(messages)" "$answer|$text|$want"
done <<'ROWS'
Tuple(ip(Ip4Number()), Whitespace(), name(Hostname()), "\n")|$["ip":2130706433, "name":"localhost"]|(0)|127.0.0.1 localhost\n|
Tuple(a(Number()), ",", b(Number()))|$["a":1]|(nil)||<3>109 No value for key 'b' in map;@38 line 1;
Tuple(a(Number()), Continue(","))|$["a":1]|(nil)||@38 line 1;
List(Number(), ",")|[1, 2, 3]|(0)|1,2,3\n|
List(Number(), String(","))|[1]|(0)|1\n|
List(Number(), String(","))|[1, 2]|(nil)||<3>21 Wrong value for path .;
List(Number(), Optional(";"))|[1, 2]|(0)|1;2\n|
List(Number(), ",")|"1"|(nil)||<3>103 unparseList: value has wrong type;<3>21 Wrong value for path .;
Tuple("a")|"a"|(nil)||<3>104 unparseTuple: value has wrong type;<3>21 Wrong value for path .;
Boolean()|true|(0)|yes\n|
Boolean()|"yes"|(nil)||<3>21 Wrong value for path .;
Ip4Number()|167772161|(0)|10.0.0.1\n|
Ip4Number()|-1|(nil)||@38 .;
Ip4Number()|4294967295|(0)|255.255.255.255\n|
Hexval()|255|(0)|ff\n|
Number()|-42|(nil)||@38 line 1;
Number()|42|(0)|42\n|
Float()|1.5|(0)|1.500000\n|
String("0123456789")|"12ab"|(nil)||@38 .;
String("0123456789")|"12"|(0)|12\n|
String("^\n")|"a b\nc"|(nil)||@38 .;
Hostname()|"my-host"|(nil)||@38 .;
Hostname()|"my.host"|(0)|my.host\n|
Username()|"root42:x"|(nil)||@38 .;
Separator(",;")|nil|(nil)||@38 .;
Whitespace()|" "|(0)| \n|
Optional(Value("x"))|"x"|(0)|x\n|
Var("a", "b")|nil|(nil)||<3>21 Wrong value for path .;
Choice(["a"])|nil|(nil)||<3>21 Wrong value for path .;
Name(Number())|5|(nil)||<3>80 unparse Name();<3>21 Wrong value for path .;
Skip()|nil|(nil)||<3>110 unparseData: unknown term 'Skip';<3>21 Wrong value for path .;
List(Number())|[1]|(nil)||<3>110 unparseData: unknown term 'List';<3>21 Wrong value for path .;
5|5|(nil)||<3>111 unparseData: unknown syntax 5;<3>21 Wrong value for path .;
a(Number())|5|(nil)||<3>108 request for element 'a' but value not map;<3>21 Wrong value for path .;
ROWS

# The syntax a path names: found (level-0 message 43), written, refused
# because only the root path is written to the file.
tuple='Tuple(Whitespace(), a(Number()), "=", b(Hostname()))'
while IFS='|' read -r d path value found want; do
  printf 'old\n' >"$T/out"
  agent "$(describe "$T/out" false "$d")" "(Write($path, $value))" >/dev/null
  expect_eq "syntax of $path in $d" "$(sed -n 's/.*:anyagent\[43\] //p' "$T/log")|$(messages)" "$found|$want"
  expect_eq "file kept, $path" "$(cat "$T/out")" old
done <<ROWS
$tuple|.1|"host"|found syntax (Hostname())|<3>36 Write of .1: only the root path can be written to the file;
$tuple|.a|7|found syntax (Number())|<3>36 Write of .a: only the root path can be written to the file;
$tuple|.0|7|found syntax (Number())|<3>36 Write of .0: only the root path can be written to the file;
$tuple|.a.x|7|found syntax (<nil>)|<3>42 Can't find syntax for path 'x' in 'Number()';<3>20 No syntax for path .a.x;
$tuple|.x|\$["a":1, "b":"h"]|found syntax ($tuple)|<3>36 Write of .x: only the root path can be written to the file;
List(Number(), ",")|.3|7|found syntax (Number())|<3>36 Write of .3: only the root path can be written to the file;
List(Number(), ",")|.x|7|found syntax (<nil>)|<3>42 Can't find syntax for path 'x' in 'List(Number(), ",")';<3>20 No syntax for path .x;
ROWS

# Round trips: a hosts-like file behind a symbolic link and a key=value
# file; the bytes, the kept mode and link, and a Read after the Write.
hosts='List(Tuple(ip(Ip4Number()), Whitespace(), name(Hostname())), "\n")'
printf '127.0.0.1 localhost\n10.0.0.2 gate\n' >"$T/hosts.real"
chmod 640 "$T/hosts.real"
ln -s hosts.real "$T/hosts"
out=$(agent "$(describe "$T/hosts" false "$hosts")" '(Read(.1.name))' \
  '(Write(., [$["ip":2130706433, "name":"localhost"], $["ip":167772163, "name":"gate"], $["ip":167772164, "name":"new"]]))' \
  '(Read(.1.ip))' '(Read(._))')
expect_eq "hosts answers" "$out" '(nil)
("gate")
(0)
(167772163)
(["127.0.0.1 localhost\n", "10.0.0.3 gate\n", "10.0.0.4 new\n"])'
expect_eq "hosts bytes" "$(cat "$T/hosts.real")" "127.0.0.1 localhost
10.0.0.3 gate
10.0.0.4 new"
expect_eq "hosts link and mode" "$(readlink "$T/hosts") $(stat -c %a "$T/hosts.real")" "hosts.real 640"
expect_eq "no temporary files left" "$(find "$T" -mindepth 1 -maxdepth 1 -not -name '.*' -printf '%f\n' | grep -c '\.[A-Za-z0-9]\{6\}$')" 0

conf='Tuple("name=", name(String("^\n")), "\n", "port=", port(Number()))'
printf 'name=zarn\nport=21\n' >"$T/conf"
out=$(agent "$(describe "$T/conf" false "$conf")" '(Read(.))' \
  '(Write(., $["name":"zarn", "port":2121]))' '(Read(.port))')
expect_eq "key=value answers" "$out" '(nil)
($["name":"zarn", "port":21])
(0)
(2121)'
expect_eq "key=value bytes" "$(od -c "$T/conf")" "$(printf 'name=zarn\nport=2121\n' | od -c)"

# A parse that left lines unread would lose them by a write of its value:
# the write is refused and the file kept byte for byte.  Comment lines
# are no loss.
long=$(head -c 100000 /dev/zero | tr '\0' a)
while IFS='|' read -r name content answer want; do
  printf "$content" >"$T/list"
  cp "$T/list" "$T/list.before"
  got=$(agent "$(describe "$T/list" false "$hosts")" '(Read(.0))' \
    '(Write(., [$["ip":2130706433, "name":"localhost"]]))' | tail -1)
  expect_eq "unread lines: $name" "$got|$(entries | grep '^<2>37' | tr '\n' ';')" "$answer|$want"
  [ "$answer" = "(0)" ] || cmp -s "$T/list" "$T/list.before" || fail "unread lines: $name changed the file"
done <<ROWS
blank line|127.0.0.1 localhost\n\n10.0.0.2 gate\n|(nil)|<2>37 Write of $T/list refused: line 2 was not read: ;
IPv6 line|127.0.0.1 localhost\n::1 localhost ip6-localhost\n10.0.0.2 gate\n|(nil)|<2>37 Write of $T/list refused: line 2 was not read: ::1 localhost ip6-localhost;
long line|127.0.0.1 $long\n10.0.0.2 gate\n|(nil)|<2>37 Write of $T/list refused: line 2 was not read: ${long:0:80};
NUL byte|127.0.0.1 local\0host\n10.0.0.2 gate\n|(nil)|<2>37 Write of $T/list refused: line 1 was not read: 127.0.0.1 local;
NUL on the last line|127.0.0.1 localhost\n10.0.0.2 ga\0te\n|(nil)|<2>37 Write of $T/list refused: line 2 was not read: 10.0.0.2 ga;
comments only|# hosts\n127.0.0.1 localhost\n# end\n|(0)|
ROWS

# A new file gets 0664 less the umask; a file that cannot be replaced
# keeps its old text and the write answers nil with message 24.
out=$( (umask 027; agent "$(describe "$T/new" false "$conf")" '(Write(., $["name":"n", "port":1]))') )
expect_eq "new file" "$out $(stat -c %a "$T/new")" "(nil)
(0) 640"
mkdir "$T/locked"
printf 'name=a\nport=1\n' >"$T/locked/conf"
chmod 555 "$T/locked"
out=$(AS="setpriv --inh-caps=-dac_override --bounding-set=-dac_override" \
  agent "$(describe "$T/locked/conf" false "$conf")" '(Write(., $["name":"b", "port":2]))' '(Read(.name))')
expect_eq "failed write" "$out|$(messages)|$(cat "$T/locked/conf")" "(nil)
(nil)
(\"a\")|<3>24 Cant open path $T/locked/conf;|name=a
port=1"
chmod 755 "$T/locked"

finish
