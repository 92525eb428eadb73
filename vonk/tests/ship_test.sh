#!/usr/bin/env bash
# Shipped files through the e command against a real INN in tmux: one
# article in base 85, two articles in the 6/7-bit mode ("more", then "cont"
# with the bytes sent so far), both with their CRC verified, and a file whose
# CRC does not match, which is kept.
set -u
source "$(dirname "$0")/newsui.sh"
news_test_init "$@"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-ship.XXXXXX")
trap 'ui_stop; news_server_stop; rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C UI_TRIES=80
here=$(dirname "$0")
H=$work/home
U=$H/News/got
mkdir -p "$H/News"

# sizes that leave a short last group; random bytes reach every code
python3 - "$work" <<'PY'
import random, sys
random.seed(5)
for name, n in (("a.bin", 1001), ("b.bin", 1402), ("c.bin", 303)):
    open("%s/%s" % (sys.argv[1], name), "wb").write(bytes(random.randrange(256) for _ in range(n)))
PY
ship() { python3 "$here/ship.py" "$@" || fail "ship.py $*"; }
ship a.bin "$work/a.bin" "$work/a"
ship -f --parts 2 b.bin "$work/b.bin" "$work/b"
ship --bad-crc c.bin "$work/c.bin" "$work/c"
grep -q '^cont [0-9]* b.bin$' "$work/b2" || fail "second part"

news_group alt.ship
news_post alt.ship '<a@t>' 'a.bin' "Here is a.bin, shipped:

$(cat "$work/a1")"
news_post alt.ship '<b1@t>' 'b.bin 1/2' "$(cat "$work/b1")"
news_post alt.ship '<b2@t>' 'b.bin 2/2' "$(cat "$work/b2")" 'References: <b1@t>'
news_post alt.ship '<c@t>' 'c.bin' "---- cut here ----
$(cat "$work/c1")"

printf 'alt.ship: \n' >"$H/.newsrc"
UI_ENV="NOMIME=1"
ui_start "$H" -q
ui_wait "unread articles in alt.ship -- read now? [+ynq]"
ui_keys y
ui_wait "(of 4) -- what next? [npq]"
# go by number: articles of one second come in no fixed order
step "End of article 1 (of 4)" 1 Enter
step "CRC verified -- Done." 'e got' Enter
ui_last_out | grep -qxF "Extracting shipped file into $U:" || fail "base 85: no extracting line"
ui_last_out | grep -qxF "Decoding: a.bin" || fail "base 85: no decoding line"
cmp -s "$work/a.bin" "$U/a.bin" || fail "base 85: decoded file differs"

step "End of article 2 (of 4)" 2 Enter
step "(Continued)" e Enter
ui_last_out | grep -qxF "Decoding: b.bin" || fail "6/7 bit: no decoding line"
step "End of article 3 (of 4)" 3 Enter
step "CRC verified -- Done." e Enter
ui_last_out | grep -qxF "Continuing b.bin:" || fail "6/7 bit: not continued"
cmp -s "$work/b.bin" "$U/b.bin" || fail "6/7 bit: decoded file differs"

# the data after the cut line, one bit off: reported, and the file stays
step "End of article 4 (of 4)" 4 Enter
step "CRC check failed." e Enter
ui_last_out | grep -q "Done" && fail "a failed CRC said done"
python3 - "$work/c.bin" "$U/c.bin" <<'PY' || fail "the file with the bad CRC is not the data with its flipped bit"
import sys
want = bytearray(open(sys.argv[1], "rb").read())
want[len(want) // 2] ^= 1
sys.exit(open(sys.argv[2], "rb").read() != want)
PY
ui_keys q
ui_wait "****** End of newsgroups"
ui_keys q
expect_eq "exit" "$(ui_end)" 0
expect_eq "files" "$(ls "$U" | tr '\n' ' ')" "a.bin b.bin c.bin "
finish
