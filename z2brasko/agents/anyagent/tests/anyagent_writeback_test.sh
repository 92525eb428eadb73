#!/usr/bin/env bash
# anyagent writing back what it read, on copies of real /etc files: each
# file through a description of its fields and one of its lines, written
# back by the agent that read it and by a fresh one.  The file stays byte
# for byte, or the write is refused and the file is as it was.  Then the
# read-back check on texts that would not parse as their value.
source "$(dirname "$0")/lib.sh" "$@"
ETC=$(dirname "$0")/etc

# fields N: a record of N colon-separated fields, each of which may be empty
fields() {
  local n=$1 i s="Tuple("
  for ((i = 0; i < n - 1; i++)); do s+="f$i(Optional(String(\"^:\\n\"))), \":\", "; done
  echo "List(${s}f$i(Optional(String(\"^\\n\")))), \"\\n\")"
}
word='String("^ \t\n")'
fstab="List(Tuple(spec($word), Whitespace(), file($word), Whitespace(), type($word), Whitespace(), opts($word), Whitespace(), dump(Number()), Whitespace(), pass(Number())), \"\\n\")"
hosts="List(Tuple(ip($word), gap(String(\" \\t\")), names(String(\"^\\n\"))), \"\\n\")"
lines='List(String("^\n"), "\n")'

describe() { echo "(Description(\`\`File(\"$1\"), \"$2\", false, \`\`$3))"; }
# 37 and 38: the refusals; the answer of the last request
refusal() { entries | grep -oE '^<[23]>3[78] ' | head -1; }

# file|comment characters|description|outcome (kept, or the refusal)
while IFS='|' read -r name comments syntax outcome; do
  [ -n "$name" ] || continue
  cp "$ETC/$name" "$T/$name"
  d=$(describe "$T/$name" "$comments" "$syntax")
  value=$(agent "$d" '(Read(.))' | tail -1)
  value=${value#(}; value=${value%)}
  for who in same fresh; do
    if [ $who = same ]; then got=$(agent "$d" '(Read(.))' "(Write(., $value))" | tail -1)
    else got=$(agent "$d" "(Write(., $value))" | tail -1); fi
    case $outcome in
      kept) expect_eq "$name ${syntax:0:20}… $who agent: answer" "$got|$(refusal)" "(0)|" ;;
      *) expect_eq "$name ${syntax:0:20}… $who agent: refused" "$got|$(refusal)" "(nil)|$outcome " ;;
    esac
    cmp -s "$ETC/$name" "$T/$name" || fail "$name ${syntax:0:20}… $who agent: file changed: $(od -c "$T/$name" | head -5)"
  done
done <<ROWS
passwd||$(fields 7)|kept
passwd||$lines|kept
shadow||$(fields 9)|kept
shadow||$lines|kept
inittab|#|$(fields 4)|kept
inittab|#|$lines|kept
group||$(fields 4)|kept
group||$lines|kept
fstab|#|$fstab|<2>37
fstab|#|$lines|kept
hosts|#\\n|$hosts|kept
hosts|#\\n|$lines|kept
hosts|#|$lines|<2>37
ROWS

# The empty fields of a record read back as missing keys; written back
# explicitly empty they give the same line.
cp "$ETC/passwd" "$T/pw"
out=$(agent "$(describe "$T/pw" "" "$(fields 7)")" '(Read(.1))' \
  '(Write(., [$["f0":"root", "f1":"x", "f2":"0", "f3":"0", "f4":"", "f5":"/root", "f6":""]]))')
expect_eq "empty fields: answers" "$out" '(nil)
($["f0":"_apt", "f1":"x", "f2":"42", "f3":"65534", "f5":"/nonexistent", "f6":"/usr/sbin/nologin"])
(0)'
expect_eq "empty fields: written" "$(cat "$T/pw")" "root:x:0:0::/root:"

# A fresh agent sent a shorter value than the file holds: the lines no
# description reads are not lost.
long=$(head -c 100000 /dev/zero | tr '\0' a)
while IFS='|' read -r name content want; do
  printf "$content" >"$T/f"
  cp "$T/f" "$T/f.before"
  got=$(agent "$(describe "$T/f" "#" "$fstab")" \
    '(Write(., [$["spec":"/dev/a", "file":"/", "type":"ext4", "opts":"defaults", "dump":0, "pass":1]]))' | tail -1)
  expect_eq "fresh agent, $name" "$got|$(entries | grep '^<2>37' | cut -d: -f2-)" "(nil)|$want"
  cmp -s "$T/f" "$T/f.before" || fail "fresh agent, $name: file changed"
done <<ROWS
blank line|/dev/a / ext4 defaults 0 1\n\n/dev/b /home ext4 defaults 0 2\n| line 2 was not read: 
long line|/dev/a / ext4 defaults 0 1\n/dev/b /$long ext4 defaults 0 2\n| line 2 was not read: /dev/b /${long:0:72}
NUL byte|/dev/a / ext4 defaults 0 1\n/dev/b /ho\0me ext4 defaults 0 2\n| line 2 was not read: /dev/b /ho
ROWS

# The read-back check: a writer that drops or cuts a field (a number field
# given a word writes nothing; a host name is cut at its dash) is refused
# with the record and key that would differ, and the file stays.
tuple='List(Tuple(a(Number()), ":", b(Optional(Number())), ":", c(Hostname())), "\n")'
printf '1:2:x\n' >"$T/g"
while IFS='|' read -r value where; do
  got=$(agent "$(describe "$T/g" "#" "$tuple")" "(Write(., $value))" | tail -1)
  expect_eq "read back $value" "$got|$(entries | grep '^<3>38' | sed 's/.* at //')" "(nil)|$where"
  expect_eq "read back $value: file kept" "$(cat "$T/g")" "1:2:x"
done <<'ROWS'
[$["a":1, "b":2, "c":"x"], $["a":3, "b":"four", "c":"y"]]|.1.b
[$["a":1, "b":2, "c":"my-host"]]|.0.c
[$["a":1, "b":2, "c":"x", "d":"more"]]|.0.d
ROWS
got=$(agent "$(describe "$T/g" "#" "$tuple")" '(Write(., [$["a":5, "c":"h"], $["a":6, "b":7, "c":"k"]]))' | tail -1)
expect_eq "read back, fitting value" "$got|$(cat "$T/g")" "(0)|5::h
6:7:k"

# Writers at once and runs ended at any moment: the file is always one
# whole value, and the next Write leaves no temporary file behind.
source "$ZARN_TESTS_DIR/wait-scale.sh"
awk 'BEGIN { for (i = 0; i < 40000; i++) printf "/dev/d%d /m%d ext4 defaults 0 2\n", i, i }' >"$T/big"
d=$(describe "$T/big" "#" "$lines")
agent "$d" '(Read(.))' | tail -1 | sed 's/^(//; s/)$//' >"$T/big.value"
printf '%s\n(Write(., %s))\n(result(nil))\n' "$d" "$(cat "$T/big.value")" >"$T/big.requests"
cp "$T/big" "$T/big.orig"
printf 'a\nb\n' >"$T/short"
for round in 1 2 3; do
  printf '%s\n%s\n(result(nil))\n' "$d" '(Write(., ["a", "b"]))' | timeout 20 "$Z2" anyagent stdio -f "$T/log.a" >"$T/answer.a" &
  timeout 20 "$Z2" anyagent stdio -f "$T/log.b" <"$T/big.requests" >"$T/answer.b" &
  wait
  # Either order leaves one whole value.
  answers="$(tail -1 "$T/answer.a") $(tail -1 "$T/answer.b")"
  expect_eq "writers at once, round $round: answers" "$answers" "(0) (0)"
  cmp -s "$T/big" "$T/short" || cmp -s "$T/big" "$T/big.orig" || fail "writers at once, round $round: not one whole value"
  cp "$T/big.orig" "$T/big"
done
limit=$(zarn_wait 20)
for round in 1 2 3 4 5; do
  "$Z2" anyagent stdio -f "$T/log.k" <"$T/big.requests" >/dev/null &
  pid=$!
  end=$((SECONDS + limit))
  while [ ! -e "$T/.big.new" ] && kill -0 $pid 2>/dev/null && [ $SECONDS -lt $end ]; do :; done
  kill -9 $pid 2>/dev/null
  wait $pid 2>/dev/null
  expect_eq "kill $round: file whole" "$(wc -l <"$T/big")" 40000
done
expect_eq "after the kills, a Write" "$(timeout 20 "$Z2" anyagent stdio -f "$T/log" <"$T/big.requests" | tail -1)" "(0)"
expect_eq "no temporary file left" "$(find "$T" -mindepth 1 -maxdepth 1 -printf '%f\n' | grep -c '^\.big\.new$')" 0

finish
