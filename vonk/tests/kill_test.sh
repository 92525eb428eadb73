#!/usr/bin/env bash
# KILL files run by the reader against a real INN in tmux: search lines on
# entering a group, the THRU mark on the next visit, remembered thread
# actions on real articles and on a placeholder, exit lines on leaving,
# "*j", and the rewrite of the group's file (or its removal).
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-kill.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=80
here=$(dirname "$0")

news_group kill.test
news_group star.test
news_group thru.test
# group, id, subject, references, age: older first, so the order is fixed
feed() { python3 "$here/newsfeed.py" - >/dev/null || fail "feed"; }
feed <<'FEED'
kill.test	<k1@t>	topic a	-	500
kill.test	<k2@t>	Re: topic a	<k1@t>	400
kill.test	<k3@t>	other b	-	300
kill.test	<k4@t>	spam c	-	200
kill.test	<k5@t>	Re: late d	<k9@t>	100
star.test	<s1@t>	one	-	200
star.test	<s2@t>	foo two	-	100
thru.test	<t1@t>	only	-	100
FEED

H=$work/home
mkdir -p "$H/News/kill/test" "$H/News/star/test" "$H/News/thru/test"
printf 'kill.test: \nstar.test: \nthru.test: \n' >"$H/.newsrc"
printf '%s\n' '# a comment' '/spam/:j' 'X/late/:j' '<k1@t> T,' '<k9@t> Tj' >"$H/News/kill/test/KILL"
# the last line has no newline: the rewrite must keep it whole
printf '*j\n/foo/:j' >"$H/News/star/test/KILL"
printf 'THRU 0\n' >"$H/News/thru/test/KILL"

# cmd LINE: a command line, then the next article-level prompt
cmd() { step "hat next? [" "$1" Enter; }

# what the KILL files reported stays up until a key is typed
cont() {
  local i
  for i in $(seq 80); do
    if ui_screen | grep -v '^ *$' | tail -1 | grep -qF "[Type space to continue]"; then
      ui_keys Space
      return 0
    fi
    sleep 0.1
  done
  fail "no pause after the KILL files"
}

UI_ENV="NOMIME=1"
ui_start "$H" -q
ui_wait "5 unread articles in kill.test -- read now? [+ynq]"
ui_keys y
cont
# k1 and k2 by their remembered action, k4 by the search; k3 comes first
ui_wait "End of article 3 (of 5) -- what next? [npq]"
s=$(ui_screen)
grep -qF "Processing memorized commands..." <<<"$s" || fail "entry message"
grep -qxF "/spam/:j" <<<"$s" || fail "search line mentioned"
grep -qF "/late/" <<<"$s" && fail "exit line run on entry"
grep -qxF "2 auto-kill commands." <<<"$s" || fail "auto-kill count"
grep -qxF "Killed 3 articles." <<<"$s" || fail "killed count"
cmd '::='
expect_eq "unread after entry" "$(ui_last_out | sed -n 's/^\([0-9]*\)  *[^ ].*/\1/p')" 5
# leaving runs the exit line (k5) and rewrites the file: THRU first, the
# thread actions last (k9 is a placeholder with a reply)
ui_keys q
ui_wait "2 unread articles in star.test -- read now? [+ynq]"
expect_eq "rewritten" "$(sort "$H/News/kill/test/KILL")" "$(printf '%s\n' \
  '# a comment' '/spam/:j' '<k1@t> T,' '<k2@t> T,' '<k9@t> TJ' 'THRU 5' 'X/late/:j' | sort)"
expect_eq "THRU first" "$(head -1 "$H/News/kill/test/KILL")" "THRU 5"
# *j reads everything: the group is left by itself
ui_keys y
cont
ui_wait "1 unread article in thru.test -- read now? [+ynq]"
expect_eq "star rewrite" "$(cat "$H/News/star/test/KILL")" "THRU 2
/foo/:j
*j"
ui_keys y
ui_wait "End of article 1 (of 1)"
ui_keys q
ui_wait "End of newsgroups"
# a file left holding only its THRU line is removed
[ -e "$H/News/thru/test/KILL" ] && fail "THRU-only file kept: $(cat "$H/News/thru/test/KILL")"
ui_keys q
expect_eq "exit" "$(ui_end)" 0
expect_eq ".newsrc" "$(cat "$H/.newsrc")" "kill.test: 1-5
star.test: 1-2
thru.test: 1-1"

# the next visit starts after THRU: a new spam is killed, the old one that
# was marked unread again is not searched
printf 'kill.test\t<k6@t>\tspam again\t-\t50\n' | feed
printf 'kill.test: 1-3,5\n' >"$H/.newsrc"
ui_start "$H" -q
ui_wait "unread articles in kill.test -- read now? [+ynq]"
ui_keys y
cont
ui_wait "End of article 4 (of 6) -- what next? [npq]"
grep -qxF "Killed 1 article." <<<"$(ui_screen)" || fail "THRU: killed count"
ui_keys q
ui_wait "End of newsgroups"
ui_keys q
expect_eq "exit 2" "$(ui_end)" 0
expect_eq ".newsrc 2" "$(cat "$H/.newsrc")" "kill.test: 1-6"

# articles that arrive while the group is read are scored (the awful one
# falls to the kill threshold) and the KILL files run on them alone; the
# reader goes on with the first new article left unread
printf 'kill.test\t<k7@t>\tfresh e\t-\t40\n' | feed
mkdir -p "$H/News/scores"
printf '%s\n' 'killthreshold -10' '-20 subject: awful' >"$H/News/scores/global"
ui_start "$H" -q
ui_wait "1 unread article in kill.test -- read now? [+ynq]"
ui_keys y
cont
ui_wait "End of article 7 (of 7) -- what next? [npq]"
feed <<'FEED'
kill.test	<k8@t>	spam f	-	30
kill.test	<k9@t>	awful g	-	20
kill.test	<k10@t>	new h	-	10
FEED
n=$(ui_count "Killed 1 article.")
ui_keys n
ui_wait "3 more articles have arrived -- processing memorized commands..."
cont
ui_wait "End of article 10 (of 10) -- what next? [npq]"
expect_eq "killed on growth" "$(ui_count "Killed 1 article.")" $((n + 1))
grep -qF "spam f" <<<"$(ui_screen)" && fail "a killed article was shown"
grep -qF "awful g" <<<"$(ui_screen)" && fail "an article under the threshold was shown"
ui_keys q
ui_wait "End of newsgroups"
ui_keys q
expect_eq "exit 3" "$(ui_end)" 0
expect_eq ".newsrc 3" "$(cat "$H/.newsrc")" "kill.test: 1-10"

# a line that junks more articles than the screen (40 lines) holds: a
# screenful of lines, the rest on one line that ends with the exact count
news_group many.test
for i in $(seq 1 80); do printf 'many.test\t<m%d@t>\tbulk %d\t-\t%d\n' "$i" "$i" $((900 - i)); done | feed
printf 'many.test\t<m0@t>\tkeep\t-\t10\n' | feed
mkdir -p "$H/News/many/test"
printf '/bulk/:j\n' >"$H/News/many/test/KILL"
printf 'many.test: \n' >"$H/.newsrc"
ui_start "$H" -q
ui_wait "81 unread articles in many.test -- read now? [+ynq]"
ui_keys y
cont
ui_wait "End of article 81 (of 81) -- what next? [npq]"
s=$(ui_screen)
lines=$(grep -cE '^[0-9]+ +Junked$' <<<"$s")
[ "$lines" -ge 20 ] && [ "$lines" -lt 40 ] || fail "junk lines: $lines"
grep -qE '^80 +Junked \(80 in all\)$' <<<"$s" || fail "no count line: $(grep -F 'in all' <<<"$s")"
ui_keys q
ui_wait "End of newsgroups"
ui_keys q
expect_eq "exit 4" "$(ui_end)" 0
expect_eq ".newsrc 4" "$(cat "$H/.newsrc")" "many.test: 1-81"
finish
