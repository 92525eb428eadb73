#!/usr/bin/env bash
# The pager's keys and the article level against a real INN in tmux: lines,
# half pages and pages, back paging that stops at a form feed, searches
# inside the article (a silent render to a later page, a match on the page,
# "(Not found)"), q leaving the article unread, a checkpoint of the .newsrc
# while a long article is read, the MIME offer running MIMESHOW, the
# article-level keys with their messages and dialogs; then a resize, a stop
# and continue and a SIGHUP inside a group.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-pager.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=50

news_group comp.pager
long=$(for i in $(seq 1 200); do
  case $i in
  60) printf '\fline 060\n' ;;
  100) printf 'line 100 needle\n' ;;
  130) printf 'Subject: inner\n' ;;
  *) printf 'line %03d\n' "$i" ;;
  esac
done)
# a chain of replies: the thread order is 1, 2, 3 whatever the dates
news_post comp.pager '<p1@t>' 'short one' 'short body'
news_post comp.pager '<p2@t>' 'long one' "$long" 'References: <p1@t>'
news_post comp.pager '<p3@t>' 'mime one' 'binary stuff' 'References: <p1@t> <p2@t>
Content-Type: application/octet-stream'

H=$work/home
mkdir -p "$H"
printf 'comp.pager: \n' >"$H/.newsrc"

now() { tmux_capture -J; }
# the highest "line NNN" on the screen, and the first line of the screen
last_num() { now | sed -n 's/^.\{0,2\}line \([0-9][0-9][0-9]\).*/\1/p' | tail -1 | sed 's/^0*//'; }
top_line() { now | head -1; }
more() { ui_count "--MORE--("; }
# h: the help page from HEADING on, paged through until the prompt TEXT
# is the last line again
through_help() {
  local i last
  ui_keys h
  ui_wait "$1" || return 1
  for i in $(seq 30); do
    last=$(ui_screen)
    if grep -v '^ *$' <<<"$last" | tail -1 | grep -qF "[Type space to continue]"; then
      ui_keys Space
      for _ in $(seq 50); do
        [ "$(ui_screen)" != "$last" ] && break
        sleep 0.1
      done
    elif grep -v '^ *$' <<<"$last" | tail -1 | grep -qF -- "$2"; then
      return 0
    else
      sleep 0.1
    fi
  done
  fail "help $1 did not return to $2"
}

UI_ENV="MIMESHOW='touch $work/mime.ran'"
ui_start "$H" -q -i40 -C1
ui_wait "======   3 unread articles in comp.pager -- read now? [+ynq]"
ui_keys y
ui_wait "End of article 1 (of 3) -- what next? [npq]"
ui_keys n
ui_wait "--MORE--("
has_now() { now | grep -qxF -- "$1" || fail "$2: missing line '$1'"; }
[ "$(now | grep -c '^comp.pager #2')" = 1 ] || fail "first line of #2"
# in a threaded group the subject line starts with its label in the tree
now | grep -qE '^(Subject: |\[.\] )long one$' || fail "first page: missing subject line"
first=$(last_num)
[ "$first" -ge 25 ] || fail "first page ends at line $first"
# b on the first page redraws it from the top
n=$(ui_count "comp.pager #2")
ui_page b
expect_eq "b on the first page" "$(ui_count "comp.pager #2")" $((n + 1))
# one line, half a page (the last line stays above: one line less), a page
ui_page C-j
expect_eq "^J" "$(last_num)" $((first + 1))
ui_page d
expect_eq "d" "$(last_num)" $((first + 20))
# the next page ends at the form feed, the one after begins past it
ui_page Space
expect_eq "page to the form feed" "$(now | grep -v '^ *$' | tail -2 | head -1)" "^Lline 060"
grep -qF "comp.pager: 1" "$H/.newsrc" && fail "checkpoint before a full page"
ui_page Space
expect_eq "page after the form feed" "$(top_line)" "line 061"
# back paging stops at the form feed: the same page again
ui_page b
expect_eq "b after the form feed" "$(top_line)" "line 061"
# that redraw was a full screen past line 40 with one article read: checkpoint
expect_eq "checkpoint" "$(cat "$H/.newsrc")" "comp.pager: 1-1"
# a match beyond the page: rendered silently, then shown from the top
ui_page g n e e d l e Enter
expect_eq "g needle" "$(top_line)" "line 100 needle"
# ^G: a match on this page goes three lines below the top
ui_page C-g
expect_eq "^G" "$(top_line)" "line 127"
ui_keys g n o m a t c h Enter
ui_wait "(Not found)--MORE--("
expect_eq "position kept" "$(top_line)" "line 127"
through_help "Paging commands:" "--MORE--("
# q: to the end-of-article prompt, the article left unread
step "End of article 2 (of 3) -- what next? [npq]" q

# article-level keys at article 2: key, then the text it prints
while IFS='|' read -r key want; do
  step "$want" "$key"
done <<'EOF'
#|The last article is 3.
x|Type h for help.
m|Article 2 marked as still unread.
(|This article has no previous sibling.
)|This article has no next sibling.
EOF
through_help "Article Selection commands:" "what next? [npq]"
# dialogs: the question, its help and the way out
step "Memorize subject command: [+.j,cC]" A
step "what next? [npq]" q
step "Set unread: +select, thread, subthread, or all? [+tsan]" U
step "Type a to mark all articles in this group as unread." h
step "what next? [npq]" n
step "Do you really want to mark everything as read? [yn#h]" c
step "Type u to mark everything read and unsubscribe." h
step "what next? [npq]" n
step "what next? [npq]" =
has_now "    2 long one" "subject list"
has_now "    3 mime one" "subject list"
step "Article 2 will return." M
# the next unread article offers the MIME viewer; y runs MIMESHOW
step "Process MIME article? [yn]" n
ui_keys y
for _ in $(seq 50); do [ -e "$work/mime.ran" ] && break; sleep 0.1; done
[ -e "$work/mime.ran" ] || fail "MIMESHOW did not run"
# Q: back to the newsgroup prompt at this group
ui_wait "What next?"
step "in comp.pager -- read now?" Q
ui_keys q
expect_eq "exit" "$(ui_end)" 0
# 2 came back at the end of the visit
expect_eq ".newsrc" "$(cat "$H/.newsrc")" "comp.pager: 1-1,3"

# Inside a group: a resize and a stop with its continue redraw the page;
# SIGHUP writes the marks of what was read.  The reader runs as a job of
# an interactive shell: a stop needs a process group that job control
# looks after.
ui_stop
# a server of its own (tmux_start)
printf 'comp.pager: \n' >"$H/.newsrc"
tmux_start -h 50000 100 40 "env PS1='$ ' HOME=$(printf %q "$H") bash --norc --noprofile -i"
mkdir "$work/tmp"
ui_keys "env TMPDIR=$(printf %q "$work/tmp") MAILFILE=$(printf %q "$H/no-mail") NNTPSERVER=127.0.0.1 TERM=xterm NOMIME=1 $(printf %q "$VONK") -T -q -i40" Enter
ui_wait "======   3 unread articles in comp.pager -- read now? [+ynq]"
ui_keys y
ui_wait "End of article 1 (of 3) -- what next? [npq]"
ui_keys n
ui_wait "--MORE--("
# vonk is a job of the interactive shell, which the pane's shell started
pid=$(pgrep -P "$(pgrep -P "$(T display -p -t t '#{pane_pid}')" -x bash)" -x vonk)
# the line-position file is open, private and already unlinked
vary=$(find "/proc/$pid/fd" -lname "$work/tmp/ruvvary.$pid (deleted)" -printf '%l\n' 2>/dev/null)
[ -n "$vary" ] || fail "no unlinked line-position file open"
find "$work/tmp" -mindepth 1 -maxdepth 1 -not -name '.*' -name '*ruvvary*' | grep -q . && fail "line-position file left in the directory"
expect_eq "its mode" "$(stat -L -c %a "/proc/$pid/fd/$(find "/proc/$pid/fd" -lname '*ruvvary*' -printf '%f' | head -c 8)")" 600
n=$(ui_count "comp.pager #2")
T resize-window -t t -x 100 -y 30
ui_wait_n $((n + 1)) "comp.pager #2"
kill -TSTP "$pid"
ui_wait "Stopped"
# fg: the page is drawn again over the shell's lines
ui_keys f g Enter
redrawn=
for _ in $(seq 50); do
  now | grep -q "Stopped" || { now | grep -v '^ *$' | tail -1 | grep -q -- "--MORE--(" && redrawn=1 && break; }
  sleep 0.1
done
[ -n "$redrawn" ] || fail "no redraw after the continue"
kill -HUP "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "vonk still runs after SIGHUP"
expect_eq ".newsrc after SIGHUP" "$(cat "$H/.newsrc")" "comp.pager: 1-1"
finish
