#!/usr/bin/env bash
# The e command against a real INN in tmux: a shell archive after a cut
# line (run only when the user says y), a uuencoded file over three
# articles, E removing an unfinished file, and refused file names.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-unpack.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=80
H=$work/home
mkdir -p "$H/News"

news_group alt.shar
news_group alt.uu
news_group alt.misc
news_post alt.shar '<sh1@t>' 'a shar' "touch $H/News/precut
---- cut here ----
#!/bin/sh
# This is a shell archive
echo x - hello.txt
cat >hello.txt <<'EOF'
hello from shar
EOF
exit 0"
# a file of 3000 bytes uuencoded over a thread of three articles
python3 - "$work" <<'PY'
import binascii, random, sys
random.seed(44)
data = bytes(random.randrange(256) for _ in range(3000))
open(sys.argv[1] + "/data.bin", "wb").write(data)
lines = [binascii.b2a_uu(data[i:i + 45], backtick=True).decode() for i in range(0, len(data), 45)]
k = len(lines) // 3
parts = ["begin 644 data.bin\n" + "".join(lines[:k]), "".join(lines[k:2 * k]),
         "".join(lines[2 * k:]) + "`\nend\n"]
for n, p in enumerate(parts):
    open("%s/part%d" % (sys.argv[1], n + 1), "w").write(p.rstrip("\n"))
other = "begin 600 other.bin\n" + "".join(lines[:3])
open(sys.argv[1] + "/other", "w").write(other.rstrip("\n"))
PY
news_post alt.uu '<uu1@t>' 'data 1/3' "$(cat "$work/part1")"
news_post alt.uu '<uu2@t>' 'data 2/3' "$(cat "$work/part2")" 'References: <uu1@t>'
news_post alt.uu '<uu3@t>' 'data 3/3' "$(cat "$work/part3")" 'References: <uu1@t> <uu2@t>'
news_post alt.misc '<m1@t>' 'unfinished' "$(cat "$work/other")"
news_post alt.misc '<m2@t>' 'climbing out' "begin 644 ../evil
$(sed -n 2,3p "$work/part1")
end"
news_post alt.misc '<m3@t>' 'hidden' "begin 644 .profile
$(sed -n 2,3p "$work/part1")
end"

printf 'alt.shar: \nalt.uu: \nalt.misc: \n' >"$H/.newsrc"
UI_ENV="NOMIME=1"
ui_start "$H" -q
ui_wait "unread article in alt.shar -- read now? [+ynq]"
ui_keys y
ui_wait "End of article 1 (of 1) -- what next? [npq]"
# the archive starts after the cut line and runs only after a y
step "Run shell archive through /bin/sh? [yn]" e Enter
ui_wait "Extracting shar into $H/News:"
step "what next?" n
[ -e "$H/News/hello.txt" ] && fail "shell archive ran after n"
step "Run shell archive through /bin/sh? [yn]" 'e unpacked' Enter
ui_wait "Extracting shar into $H/News/unpacked:"
step "what next?" y
expect_eq "unpacked" "$(cat "$H/News/unpacked/hello.txt" 2>&1)" "hello from shar"
[ -e "$H/News/precut" ] && fail "text before the cut line ran"

# an empty argument extracts into the directory of the last e of the same
# group (entering a group drops it)
U=$H/News/unpacked
ui_keys q
ui_wait "unread articles in alt.uu -- read now? [+ynq]"
ui_keys y
ui_wait "End of article 1 (of 3) -- what next? [npq]"
step "(Continued)" 'e unpacked' Enter
ui_wait "Extracting uuencoded file into $H/News/unpacked:"
ui_wait "Decoding: data.bin"
step "End of article 2 (of 3)" n
step "(Continued)" e Enter
ui_wait "Continuing data.bin:"
step "End of article 3 (of 3)" n
step "Done." e Enter
expect_eq "continued twice" "$(ui_count "(Continued)")" 2
cmp -s "$work/data.bin" "$U/data.bin" || fail "decoded file differs"

ui_keys q
ui_wait "unread articles in alt.misc -- read now? [+ynq]"
ui_keys y
ui_wait "(of 3) -- what next? [npq]"
for i in 1 2 3; do
  n=$(ui_screen | sed -n 's/^End of article \([0-9]\) (of 3).*/\1/p' | tail -1)
  case $n in
    1)
      step "(Continued)" 'e unpacked' Enter
      [ -f "$U/other.bin" ] || fail "partial file while unfinished"
      step "$U/other.bin INCOMPLETE -- removed." E
      [ -e "$U/other.bin" ] && fail "E left the partial file"
      ;;
    2) step "Cannot create file: $U/../evil" 'e unpacked' Enter ;;
    3) step "Cannot create file: $U/.profile" 'e unpacked' Enter ;;
  esac
  [ $i = 3 ] || step "(of 3) -- what next? [npq]" n
done
[ -e "$H/News/evil" ] && fail "a name with a slash was written"
[ -e "$U/.profile" ] && fail "a dot name was written"
ui_keys q
ui_wait "****** End of newsgroups"
ui_keys q
expect_eq "exit" "$(ui_end)" 0
finish
