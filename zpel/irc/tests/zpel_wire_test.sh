#!/usr/bin/env bash
# The IRC protocol core through zpel-wire, offline: parsing (every sample
# line split at every byte), attributes both ways, command tables, sent
# lines, the text window's rows and the dispatcher's sequences.
set -uo pipefail
. "$ZARN_TESTS_DIR/check.sh"
W=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work

# --- parsing: input | expected records
while IFS='~' read -r input want; do
  [ -z "$input" ] && continue
  printf "$input" >"$work/in"
  whole=$("$W" parse <"$work/in")
  expect_eq "parse $input" "$whole" "$(printf '%b' "$want")"
  size=$(stat -c %s "$work/in")
  for ((c = 1; c < size; c++)); do
    got=$("$W" parse -c "$c" <"$work/in")
    [ "$got" = "$whole" ] || { fail "parse $input in chunks of $c"; break; }
  done
done <<'CASES'
PING :srv1\r\n~30|1|PING||:srv1\\x0a||
:joe!u@h PRIVMSG #chan :hello world\r\n~32|1|PRIVMSG|joe|u@h|#chan|hello world\\x0a
:srv1 353 me = #chan :a @b\r\n~353|1|353||srv1|#chan|a @b\\x0a
:srv1 311 me joe u h * :Joe\r\n~311|1|311||srv1|joe|u h * :Joe\\x0a
:a!b@c PRIVMSG me :\001VERSION\001\r\n~32|7|PRIVMSG|a|b@c|me|
:a!b@c NOTICE me :\001ACTION waves\001\r\n~28|2|NOTICE|a|b@c|me| waves
:a!b@c PRIVMSG me :\001FOO bar\001\r\n~32|1|PRIVMSG|a|b@c|me|FOO bar\\x0a
:a!b@c PRIVMSG me :x\001PING 12[3\001y\001TIME\001\n~32|3|PRIVMSG|a|b@c|me| 12\\x5c[3\n32|13|PRIVMSG|a|b@c|me|\n32|1|PRIVMSG|a|b@c|me|xy\\x0a
:a!b@c PRIVMSG me :\001DCC SEND f[1] 1 2 3\001\r\n~32|5|PRIVMSG|a|b@c|me| f\\x5c[1] 1 2 3
:a!b@c PRIVMSG me :\001dcc chat chat 1 2\001\n~32|6|PRIVMSG|a|b@c|me| chat 1 2
:a!b@c PRIVMSG me :\001DCC RESUME x\001\n~32|4|PRIVMSG|a|b@c|me| RESUME x
:a!b@c PRIVMSG #c :\r\n~
:s 020 x\n~20|1|020||s|x|
:a!b@c PRIVMSG #c :[x]\n~32|1|PRIVMSG|a|b@c|#c|\\x5c[x]\\x0a
:a!b@c QUIT :bye now\r\n~33|1|QUIT|a|b@c||bye now\\x0a
:bob!u@h JOIN :#t\r\n~22|1|JOIN|bob|u@h|#t|
:bob!u@h JOIN :#t\n~22|1|JOIN|bob|u@h|#t|
:a!b@c NICK :new\r\n~27|1|NICK|a|b@c|new|
:a!b@c NICK :new\n~27|1|NICK|a|b@c|new|
:bob!u@h PART #c\r\n~29|1|PART|bob|u@h|#c|
:bob!u@h PART #c\n~29|1|PART|bob|u@h|#c|
:bob!u@h MODE #c +m\r\n~25|1|MODE|bob|u@h|#c|+m\\x0a
:bob!u@h MODE #c +m\n~25|1|MODE|bob|u@h|#c|+m\\x0a
ERROR :Closing\r\n~-1|1|ERROR||:Closing\\x0a||
:a!b@c PRIVMSG #c :caf\351 \377\n~32|1|PRIVMSG|a|b@c|#c|caf\\xc3\\xa9 \\xc3\\xbf\\x0a
:a!b@c PRIVMSG #c :h\000i\n~32|1|PRIVMSG|a|b@c|#c|hi\\x0a
a\nb\n~-1|1|a||||\n-1|1|b||||
CASES

# After CR, CR: the second CR opens the next line (a CR pending at a chunk's
# end is not carried over, so this one is not split).
expect_eq "CR CR LF" "$(printf 'abc\r\r\n' | "$W" parse)" $'-1|1|abc||||\n-1|1|\\x0d||||'
# A CR at the end of one chunk and the LF in the next make one line end.
expect_eq "CR and LF in two chunks" "$(printf 'PING :a\r\n' | "$W" parse -c 8)" '30|1|PING||:a\x0a||'
# Bytes after the last line end wait for more.
expect_eq "unfinished line" "$(printf 'PING :a\nPING :b' | "$W" parse)" '30|1|PING||:a\x0a||'

# --- received attributes
while IFS='~' read -r input want; do
  expect_eq "attr $input" "$(printf "$input" | "$W" attr)" "$want"
done <<'CASES'
\002hi\002~[B]hi[/B]
\002hi~[B]hi
\0034,12x~[C 4 c]x
\003x~[/C]x
\0034,x~[C 4 .]x
\00399~[C 3 .]
\0034~[C 4 .]
\002a\017\002b~[B]a[N][B]b
\006B\006a\006B\006~[B]a[/B]
\006C4.\006~[C4.]
\006C\006~[/C]
\006V-\006\026~[/V][V]
\006u+x\006~[Ux]
\026\037\026\037~[V][U][/V][/U]
a\001b\rc~abc
i\035t\007a~ita
[x] \\\\~\x5c[x] \x5c\x5c\x5c\x5c
CASES
# Codes past the bound draw nothing, and their parameters stay out of the text.
codes=$(for _ in $(seq 300); do printf '\0034,12x'; done | "$W" attr)
expect_eq "attribute codes drawn" "$(grep -o '\[C 4 c\]' <<<"$codes" | wc -l)" 256
expect_eq "text behind the bound" "$(tr -cd x <<<"$codes" | wc -c)" 300

# --- typed escapes: flags | text | expected
while IFS='~' read -r flags text want; do
  # shellcheck disable=SC2086
  expect_eq "escapes $flags $text" "$("$W" escapes $flags "$text")" "$want"
done <<'CASES'
-m~\\B~\x5cB
-m~\Bx\B~\x02x\x02
-m -2~\Bx\B~\x06B\x06x\x06B\x06
-m~  \u\v\n~\x1f\x16\x0f
-m~\CA1~\x0310,01
-m~\C4.x~\x0304x
-m~\C-1~
-m~\CX~\x03
-2~\CX~\x06C\x06
-2~\C#123456.~\x06C#123456.\x06
-m~\q~q
-m~a\~a
CASES

# --- command tables and sent lines
for c in "code privmsg#32" "code PrivMsg#32" "code PRIVMSG#32" "code FOO#-1" \
  "code PRIVMSGAAAAAAAAAAAAAAAAAAAAA#-1" "code AWAYAAAAAAAAAAAAAAAAAAAAAAAAAAA#-1" \
  "name 19#[]" "name 43#[]" "name -1#[]" "name 42#[MAP]" "name 20#[AWAY]" \
  "caption 332#[Topic: ]" "caption 331#[]" "caption 366#[366::]" "caption 0#[0::]" \
  "caption 353#[Channel Members: ]"; do
  # shellcheck disable=SC2086
  expect_eq "$c" "$("$W" ${c%%#*})" "${c#*#}"
done
expect_eq "code of the empty word" "$("$W" code "")" "-1"
expect_eq "send PRIVMSG" "$("$W" send PRIVMSG '#chan' hi)" 'PRIVMSG #chan :hi\x0a'
expect_eq "send NAMES" "$("$W" send NAMES '#chan' '')" 'NAMES #chan\x0a'
expect_eq "send NICK" "$("$W" send NICK '' nick_)" 'NICK nick_\x0a'
expect_eq "send LIST" "$("$W" send LIST '' '')" 'LIST \x0a'
expect_eq "send unknown" "$("$W" send OPER x y)" '-1 x :y\x0a'
expect_eq "send numeric" "$("$W" send 421 x '')" '421 x\x0a'

# --- text window rows
win() { "$W" window "$@" 2>/dev/null | paste -sd'|' | sed 's/|/ ; /g'; }
expect_eq "wrap three words" "$(win 10 3 300 'abc def ghi')" 'abc def  ; ghi\xff ; bottom 2 count 2'
expect_eq "empty texts" "$(win 10 3 300 '' $'\r\n')" 'bottom 0 count 0'
expect_eq "unterminated colour" "$(win 10 3 300 'ab [C 4')" 'ab \x5c[C 4\xff ; bottom 1 count 1'
expect_eq "ring of five" "$(win 10 3 5 a b c d e f)" 'c\xff ; d\xff ; e\xff ; f\xff ; bottom 4 count 4'
expect_eq "word wider than the window" "$(win 10 3 300 'abcdefghijklmno xy')" \
  ' ; abcdefghijklmno  ; xy\xff ; bottom 3 count 3'
expect_eq "attributes take no width" "$(win 10 3 300 '[B]abcd [/B]efgh ij')" \
  '[B]abcd [/B] ; efgh ij\xff ; bottom 2 count 2'
expect_eq "characters, not bytes" "$(win 6 3 300 'éé ab')" '\xc3\xa9\xc3\xa9 ab\xff ; bottom 1 count 1'
expect_eq "tab is a blank" "$(win 10 3 300 $'a\tb')" 'a b\xff ; bottom 1 count 1'
expect_eq "received 0xff stays" "$(win 10 3 300 'ÿ a')" '\xc3\xbf a\xff ; bottom 1 count 1'

# --- dispatcher sequences
disp() { "$W" dispatch "$@" | paste -sd'|' | sed 's/|/ ; /g'; }
expect_eq "two WHOIS" "$(disp req:A:WHOIS:joe req:B:WHOIS:bob reply:311 reply:312 reply:319 reply:301 reply:318 reply:311 reply:318)" \
  '> WHOIS joe ; A <- 311 ; = true ; A <- 312 ; = true ; A <- 319 ; = true ; A <- 301 ; = true ; A <- 318 ; > WHOIS bob ; = true ; B <- 311 ; = true ; B <- 318 ; = true ; pending 0'
expect_eq "NAMES" "$(disp req:A:NAMES:'#c' reply:353 reply:353 reply:366 reply:353)" \
  '> NAMES #c ; A <- 353 ; = true ; A <- 353 ; = true ; A <- 366 ; = true ; = false ; pending 0'
expect_eq "PRIVMSG passes" "$(disp req:A:WHOIS:joe req:A:PRIVMSG:'#c':hi reply:372)" \
  '> WHOIS joe ; > PRIVMSG #c :hi ; = false ; pending 1'
expect_eq "no receiver" "$(disp req:-:WHOIS:joe reply:311 reply:318)" \
  '> WHOIS joe ; = false ; = false ; pending 0'
expect_eq "error ends and releases" "$(disp req:A:WHOIS:joe req:B:WHOIS:bob reply:401 reply:318)" \
  '> WHOIS joe ; A <- 401 ; > WHOIS bob ; = false ; B <- 318 ; = true ; pending 0'
expect_eq "disconnected requests" "$(disp off req:A:NAMES:'#c' req:A:PRIVMSG:x:y req:B:NAMES:'#d' on reply:366 reply:366)" \
  '> NAMES #c ; A <- 366 ; > NAMES #d ; = true ; B <- 366 ; = true ; pending 0'
expect_eq "off drops" "$(disp req:A:NAMES:'#c' off on reply:366)" '> NAMES #c ; = false ; pending 0'
expect_eq "AWAY ends" "$(disp req:A:AWAY: req:A:AWAY:x reply:306 reply:305)" \
  '> AWAY  ; A <- 306 ; > AWAY x ; = true ; A <- 305 ; = true ; pending 0'
expect_eq "MODE and TOPIC" "$(disp req:A:MODE:'#c +o x' req:A:TOPIC:'#c':new req:A:MODE:'#c' reply:324 req:A:TOPIC:'#c' reply:332)" \
  '> MODE #c +o x ; > TOPIC #c :new ; > MODE #c ; A <- 324 ; = true ; > TOPIC #c ; A <- 332 ; = true ; pending 0'
expect_eq "stale request" "$(disp req:A:LIST: req:B:LIST: wait:29 reply:999 wait:1 reply:322)" \
  '> LIST  ; = false ; > LIST  ; B <- 322 ; = true ; pending 1'
expect_eq "code outside the table" "$(disp req:A:STATS:x req:A:INVITE:x reply:304 reply:301)" \
  '> -1 x ; > INVITE x ; = false ; A <- 301 ; = true ; pending 1'
finish
