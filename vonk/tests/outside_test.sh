#!/usr/bin/env bash
# The reader's outside programs: the two savers (offsets, mailbox form with
# ">From" quoting, a destination with blanks), Zetpost handing the edited
# file to inews and Ruvmail to sendmail, and both keeping an emptied file.
# The savers on a full disk run in a mount namespace of their own, where a
# small file system is mounted in the test's directory.
set -u
S=$1
if [ "$(id -u)" = 0 ] && [ -z "${VONK_OUTSIDE_NS:-}" ]; then
  exec env VONK_OUTSIDE_NS=1 unshare -m --propagation private -- bash "$0" "$@"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-outside.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$ZARN_TESTS_DIR/check.sh"

art=$work/art
printf 'Path: x\nFrom: a@b\n\nFrom the start\nbody\n' >"$art"
body_at=$(( $(printf 'Path: x\nFrom: a@b\n\n' | wc -c) ))
dest="$work/saved mail"

"$S/mbox.saver" "$art" /spool a/b 7 "$body_at" a.b "$dest" "From jup Sun Dec 27 04:00:00 2026"
"$S/mbox.saver" "$art" /spool a/b 7 0 a.b "$dest" "From jup Sun Dec 27 04:01:00 2026"
printf 'From jup Sun Dec 27 04:00:00 2026\n>From the start\nbody\n\nFrom jup Sun Dec 27 04:01:00 2026\nPath: x\nFrom: a@b\n\n>From the start\nbody\n\n' >"$work/want"
expect_file_eq mbox "$dest" "$work/want"

# a line quoted already gets one more '>', as mbox readers unquote one
printf 'Subject: q\n\n>From quoted\n>>From twice\nnot From\n' >"$work/quoted"
"$S/mbox.saver" "$work/quoted" /spool a/b 7 0 a.b "$work/qbox" "From jup Sun Dec 27 04:02:00 2026"
printf 'From jup Sun Dec 27 04:02:00 2026\nSubject: q\n\n>>From quoted\n>>>From twice\nnot From\n\n' >"$work/want"
expect_file_eq mbox-quoted "$work/qbox" "$work/want"

"$S/norm.saver" "$art" /spool a/b 7 "$body_at" a.b "$work/plain"
printf 'From the start\nbody\n' >"$work/want"
expect_file_eq norm "$work/plain" "$work/want"
"$S/norm.saver" "$work/none" /spool a/b 7 0 a.b "$work/plain" 2>/dev/null
expect_eq norm-missing-article $? 1

# A save that runs out of space (before it starts or in the middle of the
# article) leaves the file as it was, and the next good save adds exactly
# one message to it.
if [ -n "${VONK_OUTSIDE_NS:-}" ]; then
  small=$work/small
  mkdir "$small"
  mount -t tmpfs -o size=48k vonk-full "$small"
  big=$work/bigart
  { printf 'Path: x\nFrom: a@b\nX-Long: '; head -c 80000 /dev/zero | tr '\0' 'h'; printf '\n\nFrom here\nbody\n'; } >"$big"
  from="From jup Sun Dec 27 05:00:00 2026"
  for saver in mbox norm; do
    for when in before middle; do
      box=$small/box
      printf 'From old Sat Dec 26 00:00:00 2026\nSubject: old\n\nold body\n\n' >"$box"
      cp "$box" "$work/box.was"
      # fill the disk, then give the middle case room for part of the article
      dd if=/dev/zero of="$small/filler" bs=4k 2>/dev/null
      [ "$when" = middle ] && truncate -s -16k "$small/filler"
      "$S/$saver.saver" "$big" /spool a/b 7 0 a.b "$box" "$from" 2>/dev/null
      expect_eq "$saver-$when-status" $? 1
      expect_file_eq "$saver-$when-unchanged" "$box" "$work/box.was"
      rm -f "$small/filler"
      "$S/$saver.saver" "$art" /spool a/b 7 0 a.b "$box" "$from"
      rm -f "$work/one"
      "$S/$saver.saver" "$art" /spool a/b 7 0 a.b "$work/one" "$from"
      cat "$work/box.was" "$work/one" >"$work/want"
      expect_file_eq "$saver-$when-next" "$box" "$work/want"
    done
  done
  umount "$small"
fi

# Stubs: an editor that adds a line (or empties the file), inews and
# sendmail that record what they got.
mkdir "$work/bin"
cat >"$work/bin/ed-add" <<'EOS'
#!/bin/sh
echo "edited body" >>"$1"
EOS
cat >"$work/bin/ed-empty" <<'EOS'
#!/bin/sh
: >"$1"
EOS
cat >"$work/bin/inews" <<EOS
#!/bin/sh
{ echo "args: \$*"; cat; } >"$work/inews.got"
EOS
cat >"$work/bin/sendmail" <<EOS
#!/bin/sh
{ echo "args: \$*"; cat; } >"$work/sendmail.got"
EOS
chmod 755 "$work/bin"/*
export PATH="$work/bin:$PATH"

hdr="$work/head er"
printf 'Newsgroups: a.b\nSubject: hi\n\n' >"$hdr"
VISUAL="ed-add" "$S/Zetpost" -h "$hdr" >/dev/null
printf 'args: -h\nNewsgroups: a.b\nSubject: hi\n\nedited body\n' >"$work/want"
expect_file_eq zetpost "$work/inews.got" "$work/want"

printf 'To: a@b\nSubject: re\n\n' >"$hdr"
unset VISUAL
EDITOR="ed-add" "$S/Ruvmail" -h "$hdr" >/dev/null
printf 'args: -t\nTo: a@b\nSubject: re\n\nedited body\n' >"$work/want"
expect_file_eq ruvmail "$work/sendmail.got" "$work/want"

rm -f "$work/inews.got" "$work/sendmail.got"
out=$(VISUAL=ed-empty "$S/Zetpost" -h "$hdr")
expect_eq zetpost-empty "$out" "Zetpost: empty article, not posted."
out=$(VISUAL=ed-empty "$S/Ruvmail" -h "$hdr")
expect_eq ruvmail-empty "$out" "Ruvmail: empty message, not sent."
[ ! -e "$work/inews.got" ] && [ ! -e "$work/sendmail.got" ] || fail "an emptied file was sent"

finish
