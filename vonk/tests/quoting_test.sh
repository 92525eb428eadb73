#!/usr/bin/env bash
# Hostile subjects against the shell commands a user sets or types, in tmux
# against a real INN: MIMESHOW, the ! escape and the | pipe each get the
# Subject through %s as text, whatever quoting the command puts around it,
# and no command in the Subject ever runs.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-quoting.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=80

# the viewer writes each argument after the article file on a line
mkdir -p "$work/bin"
cat >"$work/bin/viewer" <<'SH'
#!/bin/sh
shift
for a in "$@"; do printf '%s\n' "$a"; done >>"$OUT/viewer"
SH
chmod 755 "$work/bin/viewer"
export OUT=$work

M=$work/made
subjects=(
  "a \$(touch $M)"
  "b \`touch $M\`"
  "c; touch $M"
  "d \"q\" 'r' \$(touch $M) '\$(touch $M)'"
)
news_group comp.hostile
i=0
for s in "${subjects[@]}"; do
  i=$((i + 1))
  news_post comp.hostile "<h$i@t>" "$s" "--b
Content-Type: text/plain

part
--b--" 'MIME-Version: 1.0
Content-Type: multipart/mixed; boundary=b'
done

H=$work/home
mkdir -p "$H/News"
printf 'comp.hostile: \n' >"$H/.newsrc"
UI_ENV="MIMESHOW='$work/bin/viewer %A \"%s\" %[content-type]'"
ui_start "$H" -q
ui_wait "unread articles in comp.hostile -- read now? [+ynq]"
ui_keys y
# the commands typed at each article: %s in double, single and no quotes
for i in 1 2 3 4; do
  # the question is erased once answered: wait for it as the last line
  ui_wait_last "Process MIME article? [yn]" || break
  step "what next?" y
  step "what next?" "!echo \"%s\" >>$work/double" Enter
  step "what next?" "!echo '%s' >>$work/single" Enter
  step "what next?" "!echo %s >>$work/bare" Enter
  step "what next?" "| echo \"%s\" >>$work/piped" Enter
  [ "$i" = 4 ] || ui_keys n
done
ui_keys q q
ui_end >/dev/null

[ -e "$M" ] && fail "a command in a Subject ran"
want=$(printf '%s\n' "${subjects[@]}")
for f in double single piped; do
  expect_eq "$f" "$(cat "$work/$f")" "$want"
done
# unquoted, the shell splits the text into words: the words stay the text
expect_eq "bare" "$(cat "$work/bare")" "$(for s in "${subjects[@]}"; do echo $s; done)"
expect_eq "viewer" "$(cat "$work/viewer")" "$(for s in "${subjects[@]}"; do
  printf '%s\nmultipart/mixed; boundary=b\n' "$s"
done)"
finish
