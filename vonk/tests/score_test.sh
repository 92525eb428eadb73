#!/usr/bin/env bash
# Scoring in the reader against a real INN in tmux: rules of the global and
# the group's files (subject, from:, pattern), the kill threshold, the
# scoring and score-append commands with their errors and menus, and the
# saved scores written at the end and loaded on the next visit.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-score.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=80
here=$(dirname "$0")

news_group score.test
python3 "$here/newsfeed.py" - >/dev/null <<'FEED' || fail "feed"
score.test	<c1@t>	linux news	-	400	a@x.org
score.test	<c2@t>	windows stuff	-	300	b@y.com
score.test	<c3@t>	Linux again	-	200	Spammer <spammer@bad.com>
score.test	<c4@t>	misc	-	100	d@z.net
FEED

H=$work/home
S=$H/News/scores
mkdir -p "$S"
printf 'score.test: \n' >"$H/.newsrc"
printf '%s\n' 'killthreshold -10' '10 subject: linux' '-20 from: spammer*bad' '-1 from: bad*spammer' >"$S/global"
printf '%s\n' '5 pattern subject: ^m.sc$' >"$S/score"
# the editor stub records the file it was given
printf '#!/bin/sh\necho "$1" >>"%s/edited"\n' "$work" >"$work/editor"
chmod +x "$work/editor"

# cmd KEYS...: the keys, then the next article-level prompt
cmd() { step "hat next? [" "$@"; }
has() { ui_last_out | grep -qxF -- "$2" || fail "$1: no line '$2'"; }

UI_ENV="NOMIME=1 EDITOR=$work/editor"
ui_start "$H" -q
ui_wait "4 unread articles in score.test -- read now? [+ynq]"
ui_keys y
ui_wait "End of article 1 (of 4) -- what next? [npq]"
# the rules that matched article 1, with their files
cmd "'s" Enter
has "explain" "From file: $S/global"
has "explain" "10 subject: linux"
has "explain" "Scorefile total score: 10"
has "explain" "Total score is 10"
# a redraw leaves the article current: the same explanation after it
step "End of article 1 (of 4)" C-l
cmd "'s" Enter
has "explain after ^L" "Scorefile total score: 10"
has "explain after ^L" "Total score is 10"
cmd "'x" Enter
has "unknown" "Unknown scoring command |x|"
# scoring the rest: article 3 scores -10, at the threshold, and is read
cmd "'f" Enter
has "f" "Scoring more articles..."
cmd "'n hello" Enter
has "n" "Filter command rejected."
# the menu: 3 explains; 0 leaves
n=$(ui_count "Enter your choice:")
ui_keys "'" Enter
ui_wait_n $((n + 1)) "Enter your choice:"
grep -qxF "Scoring easy command mode." <<<"$(ui_screen)" || fail "scoring menu"
cmd 3
has "menu explain" "Total score is 10"
n=$(ui_count "Enter your choice:")
ui_keys "'" Enter
ui_wait_n $((n + 1)) "Enter your choice:"
cmd 0

# appending rules: to the global file, the group's file (S: this subject),
# for this run only, and the errors
cmd '"' "* 7 subject: windows" Enter
cmd '"' '" 2S' Enter
has "S" "2 subject: linux news"
cmd '"' "x 5 subject: a" Enter
has "abbreviation" "Bad file abbreviation: x"
cmd '"' "* 5Q" Enter
has "bad line" "Bad scorefile line: |5Q| (not added)"
cmd '"' "* 5 nosuch: a" Enter
has "bad header" "Bad score line (ignored)"
cmd '"' "! 30 subject: misc" Enter
ui_last_out | grep -qF "Rescoring articles...Done." || fail "temporary rule"
cmd '"' "?" Enter
has "list" "* [The global score file]"
expect_eq "global" "$(tail -1 "$S/global")" "7 subject: windows"
expect_eq "group file" "$(cat "$S/score.test")" "2 subject: linux news"
# the append menu: a rule for the subject through the numbered choices
n=$(ui_count "Enter your choice:")
ui_keys '"' Enter
ui_wait_n $((n + 1)) "Enter your choice:"
ui_keys 2
ui_wait "What type of line do you want to add?"
ui_keys 1
ui_wait "Enter a score amount (like 10 or -6):"
ui_keys -- "-6" Enter
ui_wait "2) Give the score to the current author."
cmd 2
expect_eq "menu rule" "$(tail -1 "$S/global")" "-6 from: a@x.org"
cmd "'e" Enter
has "edit" "Editing score file $S/score.test:"
expect_eq "editor" "$(cat "$work/edited")" "$S/score.test"

ui_keys q
ui_wait "End of newsgroups"
ui_keys q
expect_eq "exit" "$(ui_end)" 0
# 1 read (shown), 3 read (threshold); 2 and 4 keep their scores from the
# first unread of the visit on: 1 skipped, 2 is 0 (J), 3 skipped, 4 is
# 5 + 30 (M5)
expect_eq ".newsrc" "$(sed -n 's/^score.test: //p' "$H/.newsrc")" "1-1,3"
expect_eq "saved" "$(cat "$H/News/savedscores")" "#VONK saved score file.
v1.0
!score.test
:1
.sJsM5"

# the next visit loads them (SCOREMODE 4: messages of the saved scores)
UI_ENV="NOMIME=1 SCOREMODE=4"
ui_start "$H" -q
ui_wait "2 unread articles in score.test -- read now? [+ynq]"
ui_keys y
ui_wait "(2/2/0 scores loaded/used/unscored)"
ui_keys q
ui_wait "End of newsgroups"
ui_keys q
expect_eq "exit 2" "$(ui_end)" 0

# with the filter switched on by the score file, its answer (odd articles
# -5, even 7) is part of each score, judged once per scored article on
# the whole article handed over in a file; the filter is told to quit at the end
news_group clip.test
python3 "$here/newsfeed.py" - >/dev/null <<'FEED' || fail "feed clip"
clip.test	<k1@t>	clip one	-	300	a@x.org
clip.test	<k2@t>	clip two	-	200	a@x.org
clip.test	<k3@t>	other	-	100	a@x.org
clip.test	<k4@t>	clip four	-	50	a@x.org
FEED
H=$work/clip
mkdir -p "$H/News/scores"
printf 'clip.test: \n' >"$H/.newsrc"
printf '%s\n' 'newsclip on' '1 subject: clip' >"$H/News/scores/global"
UI_ENV="NOMIME=1 NCLIP=$(printf %q "$(cd "$here" && pwd)/nclip_double.py") NCLIP_LOG=$work/clip.log NCLIP_SEEN=$work/seen NCLIP_ANSWERED=$work/answered NCLIP_DELAY=1"
ui_start "$H" -q
ui_wait "4 unread articles in clip.test -- read now? [+ynq]"
# a key typed while the last article is judged at entry (n, to article 2)
# stops the scoring there; the unread article 3 is scored while the reader
# waits at the prompt, the read 1 and 2 are not
ui_keys y
for _ in $(seq 100); do [ -s "$work/seen" ] && break; sleep 0.1; done
ui_keys n
ui_wait "End of article 2 (of 4) -- what next? [npq]"
# the first wait finishes the article's transfer; the next one scores
cmd "'x" Enter
for _ in $(seq 80); do [ "$(wc -l <"$work/seen")" -ge 2 ] && break; sleep 0.1; done
expect_eq "look-ahead" "$(cut -d' ' -f1 "$work/seen" | sort | tr '\n' ' ')" "3 4 "
# its answer
for _ in $(seq 80); do [ "$(wc -l <"$work/answered" 2>/dev/null)" -ge 2 ] && break; sleep 0.1; done
cmd "'s" Enter
has "filter 2" "NewsClip filter score: 7"
has "file 2" "Scorefile total score: 1"
has "total 2" "Total score is 8"
ui_keys n
ui_wait "End of article 3 (of 4) -- what next? [npq]"
cmd "'s" Enter
has "filter 3" "NewsClip filter score: -5"
has "total 3" "Total score is -5"
ui_keys q
ui_wait "End of newsgroups"
ui_keys q
expect_eq "exit clip" "$(ui_end)" 0
expect_eq "judged" "$(sort "$work/seen")" "2 Message-ID: <k2@t> / Body of <k2@t>.
3 Message-ID: <k3@t> / Body of <k3@t>.
4 Message-ID: <k4@t> / Body of <k4@t>."
expect_eq "quit" "$(tail -1 "$work/clip.log")" "CQ"

# a broken rule in a score file: the reader pauses after reading the files,
# so the error is still on the screen, and goes on with a key
H=$work/broken
mkdir -p "$H/News/scores"
printf 'score.test: \n' >"$H/.newsrc"
printf '%s\n' 'x1 bogus' '10 subject: linux' >"$H/News/scores/global"
UI_ENV="NOMIME=1"
ui_start "$H" -q
ui_wait "4 unread articles in score.test -- read now? [+ynq]"
ui_keys y
pane_wait "[Type space to continue]"
grep -qF "Unknown command: |x1 bogus|" <<<"$(pane)" || fail "the score file's error is not on the screen at the pause"
ui_keys Space
ui_wait "what next?"
ui_keys q
ui_wait "End of newsgroups"
ui_keys q
expect_eq "exit after a broken score file" "$(ui_end)" 0
finish
