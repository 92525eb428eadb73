#!/usr/bin/env bash
# The whole reader as a person uses it, against a real INN in tmux: a fresh
# home set up by zetsetup, a group picked with g, a thread read from the
# selector, a followup posted through Zetpost and inews, a save, K and a
# score rule; then a second start where the marks, the KILL file and the
# saved scores are in effect.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-reader.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=80
here=$(cd "$(dirname "$0")" && pwd)
scripts=$here/../scripts

# the savers where the reader's library directory points (the private root)
mkdir -p /usr/lib/jup
cp "$scripts/mbox.saver" "$scripts/norm.saver" /usr/lib/jup/
# the editor writes the followup's body
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "A reply from the editor.\\n" >>"$1"\n' >"$work/bin/editor"
chmod 755 "$work/bin/editor"
export EDITOR=$work/bin/editor NEWSORG="Test Org"
# zetsetup and Zetpost are not on the path: the reader run from the build
# tree finds the ones the build put beside it
export PATH="$work/bin:/usr/lib/news/bin:$PATH"
unset VISUAL

news_group rec.e2e
feed() { python3 "$here/newsfeed.py" - >/dev/null || fail "feed"; }
feed <<'FEED'
rec.e2e	<r1@t>	gardening	-	500	Ann <ann@x>
rec.e2e	<r2@t>	Re: gardening	<r1@t>	400	Bob <bob@x>
rec.e2e	<r3@t>	cheap pills	-	300	Spam <spam@x>
rec.e2e	<r4@t>	compost heaps	-	200	Cid <cid@x>
FEED
subjects() { news_xhdr rec.e2e subject 1-; }

H=$work/home
mkdir -p "$H"
UI_ENV="NOMIME=1"
ui_start "$H" -q
ui_wait "Trying to set up a .newsrc file -- running zetsetup..."
step "End of newsgroups -- what next? [" Space
expect_eq "a fresh .newsrc for the owner alone" "$(stat -c %a "$H/.newsrc")" 600
step "Newsgroup rec.e2e not in .newsrc -- subscribe? [ynYN]" g rec.e2e Enter
step "4 unread articles in rec.e2e -- read now? [+ynq]" y
# the thread selector: the first thread is picked and read in the pager
ui_keys +
ui_wait "-- Select threads (date order) -- All [Z>] --"
ui_keys a Enter
ui_wait "rec.e2e #1 (1 + 2 more)"
ui_wait "End of article 1 (of 4) -- what next? [npq]"
step "End of article 2 (of 4) -- what next? [npq]" n
# a followup through Zetpost and inews, and a save to a mailbox
step "Are you starting an unrelated topic? [ynq]" f
step "(re-entering cbreak mode)" n Enter
step "use mailbox format? [ynq]" s Enter
step "Saved to mailbox $H/News/Rec.e2e" y
# the followup is on the server, in the thread
for _ in $(seq 50); do
  [ "$(subjects | wc -l)" -ge 5 ] && break
  sleep 0.1
done
expect_eq "followup arrived" "$(subjects)" "gardening
Re: gardening
cheap pills
compost heaps
Re: gardening"
grep -q '^Subject: Re: gardening$' "$H/News/Rec.e2e" || fail "saved article"
n=$(ui_count "-- Select threads (date order) --")
ui_keys n
ui_wait_n $((n + 1)) "-- Select threads (date order) --"
# the posted reply comes in selected; the spam is read instead: a score
# rule for the thread left unread, then K for the spam's subject
ui_keys d
ui_wait "d root"
ui_keys a Enter
ui_wait "From: Spam <spam@x>"
ui_wait "End of article 3 (of 5) -- what next? [npq]"
step "what next? [npq]" '"' "* 25 subject: compost" Enter
n=$(ui_count "-- Select threads (date order) --")
ui_keys K
ui_wait_n $((n + 1)) "-- Select threads (date order) --"
step "End of newsgroups -- what next? [" q
ui_keys q
expect_eq "exit" "$(ui_end)" 0
expect_eq ".newsrc" "$(cat "$H/.newsrc")" "rec.e2e: 1-3"
expect_eq "KILL file" "$(cat "$H/News/rec/e2e/KILL")" "/: *cheap pills/:j"
expect_eq "score rule" "$(cat "$H/News/scores/global")" "25 subject: compost"
head -3 "$H/News/savedscores" | grep -qx '!rec.e2e' || fail "saved scores: $(cat "$H/News/savedscores")"

# the second start: a new article of the killed subject comes in; the
# marks leave three unread, the KILL file takes the new spam, and the
# scores come from the saved file (the followup was scored when it came in
# while the group was read)
printf 'rec.e2e\t<r6@t>\tcheap pills\t-\t10\tSpam <spam@x>\n' | feed
UI_ENV="NOMIME=1 SCOREMODE=4"
ui_start "$H" -q
ui_wait "3 unread articles in rec.e2e -- read now? [+ynq]"
ui_keys y
# what the KILL files reported stays up until a key is typed
ui_wait "[Type space to continue]"
ui_keys Space
ui_wait "End of article 4 (of 6) -- what next? [npq]"
grep -qxF "Killed 1 article." <<<"$(ui_screen)" || fail "KILL file on the next visit"
grep -qF "Loading scores...(2/2/0 scores loaded/used/unscored)" <<<"$(ui_screen)" || fail "saved scores loaded"
# the saved score stands until a rescore brings in the rule added last time
last_out() {
  ui_screen | grep -v '^ *$' | tac | awk '/hat next\? \[/{n++; if (n == 2) exit} n == 1' | tac
}
step "what next? [npq]" "'s" Enter
last_out | grep -qxF "25 subject: compost" || fail "rule listed"
last_out | grep -qxF "Total score is 0" || fail "saved score used"
step "what next? [npq]" "'r" Enter
step "what next? [npq]" "'s" Enter
last_out | grep -qxF "Total score is 25" || fail "rescored"
ui_keys q
ui_wait "End of newsgroups"
ui_keys q
expect_eq "exit 2" "$(ui_end)" 0
expect_eq ".newsrc 2" "$(cat "$H/.newsrc")" "rec.e2e: 1-4,6"
finish
