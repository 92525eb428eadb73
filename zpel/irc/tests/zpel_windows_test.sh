#!/usr/bin/env bash
# Conversation windows through zpel-window-harness, offline: slash commands
# with their wire lines and echoes, typed escapes under each check-box state,
# incoming lines of every kind, kicks, the member box, CTCP requests, the
# answer limiter and the nickname lists.
#
# Each case is a "$ ARGS" line (shell words, $'..' allowed) followed by the
# harness's whole output; a blank line ends the case.
set -uo pipefail
. "$ZARN_TESTS_DIR/check.sh"
H=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work TZ=UTC
cd "$work" || exit 1

printf 'KICKED_OTHER_RESPONSE = bye now\nKICKED_YOU_RESPONSE = why\n' >"$work/responses"
printf 'NICKS = ann bob ann cy\nNICK = old\n' >"$work/nicks"
printf 'NICK = old older\n' >"$work/nick"
D="$work"
A=$'\x01'

run_cases() {
  local cmd="" want="" line
  # shellcheck disable=SC2120 # it reads the cases through set --, not arguments
  flush() {
    [ -n "$cmd" ] || return 0
    local got
    eval "set -- $cmd"
    # Times in pings vary: a number of nine digits or more reads N.
    got=$(timeout 30 "$H" "$@" 2>/dev/null | sed -E 's/(PING )[0-9]{9,}/\1N/')
    expect_eq "$cmd" "$got" "${want%$'\n'}"
    cmd="" want=""
  }
  while IFS= read -r line; do
    if [[ $line == '$ '* ]]; then
      flush
      cmd=${line#\$ }
    elif [ -z "$line" ]; then
      flush
    else
      want+=$line$'\n'
    fi
  done
  flush
}

run_cases <<'CASES'
$ -n me '#chan' 'type:/me waves' 'type:/msg bob hi there' 'type:/kick bob go away' 'type:/kick bob' 'type:/invite bob' 'recv::irc 341 me BOB #chan' 'type:/invite bob please' 'type:/quit' 'type:/quit  bye' 'type:/names x' 'type:/msg' 'type:/foo bar' 'type:/version' 'type:/version bob' 'type:/userinfo bob' 'type:/finger' 'type:/source bob' 'type:/time bob' 'type:/clientinfo bob ping me' 'type:/clientinfo bob' 'type:/clientinfo' 'type:/join #x' 'type:/list' 'type:/mode +i' 'type:/ABCDEFGHIJKLMNOPQRSTU x' 'type:   ' 'type:/nick newme' 'type:/me again'
members #chan - 0 Members
| * me waves
> PRIVMSG #chan :\x01ACTION waves\x01
| [B]<MSG: BOB>[/B] hi there
> PRIVMSG BOB :hi there
| /Kick: go away
> KICK #chan BOB :go away
| /Kick: 
> KICK #chan BOB
| /Invite: 
> INVITE BOB #chan
| Inviting: : BOB: #chan
taken
| /Invite: please
> INVITE BOB #chan :please
| /Quit: 
> QUIT  
| /Quit: bye
> QUIT   :bye
| Unknown Command: /FOO bar
| *** Version command sent to #chan
> PRIVMSG #chan :\x01VERSION\x01
| *** Version command sent to bob
> PRIVMSG bob :\x01VERSION\x01
| *** UserInfo command sent to bob
> PRIVMSG bob :\x01USERINFO\x01
| *** Finger command sent to #chan
> PRIVMSG #chan :\x01FINGER\x01
| *** Source command sent to bob
> PRIVMSG bob :\x01SOURCE\x01
| *** Time command sent to bob
> PRIVMSG bob :\x01TIME\x01
| *** ClientInfo command sent to BOB
> PRIVMSG BOB :\x01CLIENTINFO PING\x01
| *** ClientInfo command sent to BOB
> PRIVMSG BOB :\x01CLIENTINFO\x01
| *** ERROR: ClientInfo needs a Nick!
| /JOIN: #x
> JOIN #x
| /LIST: 
> LIST 
| /Mode: #chan +i
> MODE #chan +i
| Unknown Command: /ABCDEFGHIJKLMNOPQRSTU x
| /Nick: newme
> NICK newme
| * newme again
> PRIVMSG #chan :\x01ACTION again\x01

$ -n me '#chan' 'recv::joe!u@h MODE #chan +ov-o a b c' 'recv::joe!u@h MODE #chan +o :zed' 'recv::joe!u@h MODE #chan +l-o 5 :zed' 'recv::irc 333 me #chan joe 0'
members #chan - 0 Members
| [B]joe changed Mode to +ov-o a b c
| [B]Operator status given to a by joe
| [B]Operator status taken from c by joe
taken
| [B]Operator status given to zed by joe
taken
| [B]joe changed Mode to +l-o 5 zed
| [B]Operator status taken from zed by joe
taken
| Channel Creator: : #chan: joe (Thu Jan 1 00:00:00 1970)
taken

$ -n me '#chan' 'type:/topic' 'recv::irc 332 me #chan :the topic' 'type:/topic #other' 'recv::irc 331 me #other :No topic' 'type:/topic new words'
members #chan - 0 Members
| /Topic: 
> TOPIC #chan 
| Topic: : #chan: the topic
taken
| /Topic: 
> TOPIC #other
| : #other: No topic
taken
| /Topic: new words
> TOPIC #chan  :new words

$ -n me joe 'type:/away' 'recv::irc 305 me :back' 'type:/away lunch' 'recv::irc 306 me :gone' 'type:/names' 'recv::irc 366 me joe :End' 'type:/names #x' 'recv::irc 366 me #x :End' 'type:/names *'
| /Away: 
> AWAY  
| [B]*** back
taken
| /Away: lunch
> AWAY   :lunch
| [B]*** gone
taken
| /Names: joe
> NAMES joe
taken
| /Names: #x
> NAMES #x
taken
| /Names: 
> NAMES 

$ -n me -d $D/responses joe 'type:/alias hi hello world' 'type:$hi and $HOME' 'type:/alias greet \Bhey\B' 'type:$greet'
| *** $HI set to:"hello world"
> PRIVMSG joe :hello world and $HOME
| -> hello world and $HOME
| *** $GREET set to:"[B]hey[/B]"
> PRIVMSG joe :\x02hey\x02
| -> [B]hey[/B]

$ -n me joe 'recv::joe!u@h PRIVMSG me :hi' 'recv::bob!u@h PRIVMSG me :hi' 'recv::joe!u@h NOTICE me :psst' $'recv::joe!u@h PRIVMSG me :\xe9t\xe9 ok' 'recv::joe!u@h NICK :joey' 'recv::joey!u@h PRIVMSG me :[x] again' 'recv::joe!u@h PRIVMSG me :stale' 'button:1' 'button:0'
| <joe> hi
taken
passed
| <joe> NOTICE: psst
taken
| <joe> \xc3\xa9t\xc3\xa9 ok
taken
| [B]*** joe is now known as joey
taken
| <joey> \x5c[x] again
taken
passed
| *** Ping command sent to joey
> PRIVMSG joey :\x01PING N\x01
CASES

# Typed escapes under the four states of "mIrc Colors" and "CTCP2".
while read -r mirc ctcp2 want; do
  printf 'ZPEL*MircColors: %s\nZPEL*CTCP2: %s\n' "$mirc" "$ctcp2" >"$HOME/.Xdefaults"
  got=$("$H" -n me joe 'type:\Bhi\B \C4,2x\CX \Uu\U' 2>/dev/null | grep '^>')
  expect_eq "escapes mirc=$mirc ctcp2=$ctcp2" "$got" "> PRIVMSG joe :$want"
done <<'CASES'
true false \x02hi\x02 \x03042x\x03 \x1fu\x1f
FALSE FALSE \x02hi\x02 \x06C4,\x062x\x06C\x06 \x1fu\x1f
FALSE TRUE \x06B\x06hi\x06B\x06 \x06C4,\x062x\x06C\x06 \x06U\x06u\x06U\x06
TRUE TRUE \x06B\x06hi\x06B\x06 \x03042x\x03 \x06U\x06u\x06U\x06
CASES
rm -f "$HOME/.Xdefaults"

# The ping button and /ping carry the current time.
now=$(date +%s)
out=$("$H" -n me joe 'button:1' 'type:/ping bob' 2>/dev/null)
t1=$(sed -n 's/^> PRIVMSG joe :\\x01PING \([0-9]*\)\\x01$/\1/p' <<<"$out")
t2=$(sed -n 's/^> PRIVMSG bob :\\x01PING \([0-9]*\)\\x01$/\1/p' <<<"$out")
[ -n "$t1" ] && [ $((t1 - now)) -ge 0 ] && [ $((t1 - now)) -le 60 ] || fail "ping button time: $out"
[ -n "$t2" ] && [ $((t2 - now)) -ge 0 ] && [ $((t2 - now)) -le 60 ] || fail "/ping time: $out"
expect_eq "ping echoes" "$(grep '^|' <<<"$out")" $'| *** Ping command sent to joe\n| *** Ping command sent to bob'
# A ping answer's age: seconds below a minute, else minutes and seconds.
out=$("$H" -n me joe "recv::joe!u@h NOTICE me :${A}PING $((now - 5))${A}" \
  "recv::joe!u@h NOTICE me :${A}PING $((now - 75))${A}" 2>/dev/null | grep '^|')
[[ $out == $'| *** Ping from joe: '[56]$' seconds\n| *** Ping from joe: 1:1'[56]' minutes' ]] ||
  fail "ping ages: $out"

# Incoming lines in a channel window whose member box lists me, joe and bob.
run_cases <<CASES
\$ -n me -d $D/responses '#chan' 'recv::irc 353 me = #chan :@me joe bob' 'recv::joe!u@h PRIVMSG #chan :hi' 'recv::joe!u@h NOTICE #chan :hi' 'recv::joe!u@h JOIN :#chan' 'recv::joe!u@h PART #chan' 'recv::joe!u@h MODE #chan +o bob' 'recv::joe!u@h MODE #chan -o bob' 'recv::joe!u@h MODE #chan +nt' 'recv::joe!u@h MODE #chan +oooo' 'recv::joe!u@h TOPIC #chan :new [t]' 'recv::irc 322 me #chan 5 :chat here' 'recv::irc 366 me #chan :End' 'recv::irc 311 me bob u h * :Bob' 'recv::irc 311 me zed u h * :Zed' 'recv::irc 301 me bob :away' 'recv::bob!u@h QUIT :gone now' 'recv::x!u@h PRIVMSG #other :hi' 'recv::joe!u@h PRIVMSG #chan :${A}ACTION waves${A}' 'recv::joe!u@h NOTICE #chan :${A}VERSION zz 1${A}' 'recv::joe!u@h NOTICE #chan :${A}TIME Sun${A}' 'recv::joe!u@h NOTICE #chan :${A}USERINFO u${A}' 'recv::joe!u@h NOTICE #chan :${A}CLIENTINFO c${A}' 'recv::joe!u@h NOTICE #chan :${A}FINGER f${A}' 'recv::joe!u@h NOTICE #chan :${A}SOURCE s${A}' 'recv::joe!u@h NOTICE #chan :${A}ERRMSG e${A}' 'recv::joe!u@h NICK :joey'
members #chan - 0 Members
taken
| <joe> hi
taken
| <joe> NOTICE: hi
taken
| [B]*** joe (u@h) has joined the channel
taken
members #chan - 1 Members
| [B]*** joe has left the channel
taken
members #chan - 0 Members
| [B]Operator status given to bob by joe
taken
| [B]Operator status taken from bob by joe
taken
| [B]joe changed Mode to +nt
taken
| [B]joe changed Mode to +oooo
taken
| [B]*** joe has changed the topic to: new \x5c[t]
taken
| Chan: [B]#chan[/B] : 5 :chat here
taken
taken
members #chan - 3 Members
| 311::: bob: u h * :Bob
taken
passed
| Away: : bob: away
taken
| [B]*** bob <u@h> has quit!! (gone now)
taken
members #chan - 2 Members
passed
| * joe  waves
taken
| *** Version:  zz 1
taken
| *** Time:  Sun
taken
| *** UserInfo:  u
taken
| *** Client Info:  c
taken
| *** Finger:  f
taken
| *** Source:  s
taken
| *** Error Msg:  e
taken
| [B]*** joe is now known as joey
taken
CASES

# CTCP requests: the main window answers all but PING (TIME too), and DCC
# offers; a PING is answered here with its argument as it came.
run_cases <<CASES
\$ -n me joe 'recv::joe!u@h PRIVMSG me :${A}VERSION${A}' 'recv::joe!u@h PRIVMSG me :${A}USERINFO${A}' 'recv::joe!u@h PRIVMSG me :${A}CLIENTINFO${A}' 'recv::joe!u@h PRIVMSG me :${A}SOURCE${A}' 'recv::joe!u@h PRIVMSG me :${A}FINGER${A}' 'recv::joe!u@h PRIVMSG me :${A}ERRMSG x${A}' 'recv::joe!u@h PRIVMSG me :${A}TIME${A}' 'recv::joe!u@h PRIVMSG me :${A}DCC CHAT chat 1 2${A}' 'recv::joe!u@h PRIVMSG me :${A}DCC SEND f 1 2 3${A}' 'recv::joe!u@h PRIVMSG me :${A}PING 12[3  x${A}'
passed
passed
passed
passed
passed
passed
passed
passed
passed
| *** Pinged by joe
> NOTICE joe :\x01PING 12[3  x\x01
taken
CASES

# Kicks: another member (the response goes to the nick as written), then
# the user (new nick, rejoin, response, nick back, in this order); a nick
# longer than 19 characters is compared whole.
run_cases <<'CASES'
$ -n me -d $D/responses '#chan' 'recv::joe!u@h KICK #chan Bob :go away' 'recv::joe!u@h KICK #chan me :out' 'recv::joe!u@h KICK #chan abcdefghijklmnopqrstuvwxyz :long'
members #chan - 0 Members
| [B]*** BOB has been kicked by joe!!! (go away)
> PRIVMSG Bob :bye now
taken
| [B]*** You have been kicked by joe!!! (out)
> NICK me_
> JOIN #chan
> PRIVMSG #chan :joe, why
> NICK me
taken
| [B]*** ABCDEFGHIJKLMNOPQRSTUVWXYZ has been kicked by joe!!! (long)
> PRIVMSG abcdefghijklmnopqrstuvwxyz :bye now
taken

$ -n abcdefghijklmnopqrstuvwxyz '#chan' 'recv::joe!u@h KICK #chan abcdefghijklmnopqrstuv :x' 'recv::joe!u@h KICK #chan me :y' 'recv::joe!u@h KICK #chan ABCDEFGHIJKLMNOPQRSTUVWXYZ :z'
members #chan - 0 Members
| [B]*** ABCDEFGHIJKLMNOPQRSTUV has been kicked by joe!!! (x)
taken
| [B]*** ME has been kicked by joe!!! (y)
taken
| [B]*** You have been kicked by joe!!! (z)
> NICK abcdefghijklmnopqrstuvwxyz_
> JOIN #chan
> NICK abcdefghijklmnopqrstuvwxyz
taken
CASES

# The answer limiter: a burst of five, then nothing for a while; requests
# are still shown, and the rejoin after a kick goes out all the same.
steps=()
for n in 1 2 3 4 5 6; do steps+=("recv::joe!u@h PRIVMSG me :${A}PING $n${A}"); done
out=$("$H" -n me -d "$work/responses" joe "${steps[@]}" 2>/dev/null)
expect_eq "pings shown" "$(grep -c '^| \*\*\* Pinged by joe$' <<<"$out")" 6
expect_eq "pings answered" "$(grep '^> NOTICE' <<<"$out")" "$(for n in 1 2 3 4 5; do
  echo "> NOTICE joe :\\x01PING $n\\x01"
done)"
out=$("$H" -n me -d "$work/responses" '#chan' "${steps[@]/PRIVMSG me/PRIVMSG #chan}" \
  'recv::joe!u@h KICK #chan bob :x' 'recv::joe!u@h KICK #chan me :y' 2>/dev/null | grep '^>')
expect_eq "limited answers" "$out" "$(for n in 1 2 3 4 5; do
  echo "> NOTICE joe :\\x01PING $n\\x01"
done; printf '%s\n' '> NICK me_' '> JOIN #chan' '> NICK me')"

# The member box: filled from NAMES replies, its buttons on the typed nick,
# the kick message from its dialog (declined without one), "Nick List"
# hiding it so that a names reply is shown instead, and closing with PART.
run_cases <<'CASES'
$ -n me -k '\Bbad\B' '#chan' 'nickbutton:1' 'recv::irc 353 me = #chan :@me joe bob' 'recv::irc 353 me = #chan :@me bob ann cy' 'recv::irc 366 me #chan :End' 'nick:bob' 'nickbutton:1' 'nickbutton:2' 'nickbutton:3' 'nickbutton:4' 'nickbutton:5' 'nickbutton:6' 'nickbutton:7' 'recv::irc 353 me = #chan :me' 'button:4' 'recv::irc 353 me = #chan :me' 'recv::irc 366 me #chan :End' 'button:0'
members #chan - 0 Members
taken
taken
taken
members #chan - 5 Members
> WHOIS bob
chat bob
> INVITE bob #chan
> KICK #chan bob :\x02bad\x02
| *** Ping command sent to bob
> PRIVMSG bob :\x01PING N\x01
| Members of #chan: me
taken
taken
taken
members #chan - 1 Members
> PART #chan
CASES
out=$("$H" -n me '#chan' 'nick:bob' 'nickbutton:4' 'type:x' 2>/dev/null | grep '^>')
expect_eq "declined kick" "$out" '> PRIVMSG #chan :x'
out=$("$H" -n me joe 'button:4' 'button:0' 2>/dev/null)
expect_eq "private window: no member box, no Nick List, no PART" "$out" "no button 4"

# Nickname lists: NICKS without duplicates, NICK with its warning, neither.
expect_eq "NICKS" "$("$H" -d "$work/nicks" --nicks next next next 2>/dev/null)" $'[ann][bob][cy]\nbob\ncy\n(none)'
expect_eq "NICK" "$("$H" -d "$work/nick" --nicks next next 2>/dev/null)" \
  $'box Warning:: Obsolete Definition used: New Definition is NICKS\n[old][older]\nolder\n(none)'
expect_eq "neither" "$("$H" --nicks next 2>/dev/null)" $'[Who-Am-I]\n(none)'
finish
