#!/usr/bin/env bash
# ag_xf86config end to end through the program: probe-value file bytes,
# refused entries, the run of kelmo (a recording stub, then the real one)
# and the answers.  /tmp and /usr/X11R6/bin are the agent's fixed paths, so
# the test re-runs itself in a throw-away private root.
Z2=$(readlink -f "${1:?z2brasko binary}")
KELMO=$(readlink -f "${2:?kelmo binary}")
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  # The build tree may live under /tmp, which the private root replaces.
  ZARN_BIND="$(dirname "$Z2"):$(dirname "$KELMO")${ZARN_BIND:+:$ZARN_BIND}"
  export ZARN_BIND
  exec bash "$ZARN_TESTS_DIR/private-root.sh" -w /usr/X11R6/bin -- bash "$0" "$Z2" "$KELMO"
fi
set -u
source "$ZARN_TESTS_DIR/check.sh"
HERE=$(cd "$(dirname "$0")" && pwd)
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
export KELMO_STUB_DIR=$T/stub
unset TMPDIR

# agent REQUEST...: the answers of one ag_xf86config run, one per line
agent() {
  printf '%s\n' "$@" '(result(nil))' |
    Z2DEBUG=1 timeout 20 "$Z2" ag_xf86config stdio -f "$T/log" | tail -n +2
}
# logged LEVEL NUMBER TEXT: the log has that entry
logged() { grep -qF "<$1> " "$T/log" && grep -F ":ag_xf86config[$2] $3" "$T/log" | grep -qF "<$1> "; }
# fresh: no probe files, no stub runs, an empty log
fresh() {
  rm -rf /tmp/rc_mervo* "$KELMO_STUB_DIR" "$T/log"
  mkdir -p "$KELMO_STUB_DIR"
}
install_stub() { cp "$HERE/kelmo-stub.sh" /usr/X11R6/bin/kelmo; chmod 755 /usr/X11R6/bin/kelmo; }
install_stub

# One map: written records, refused keys and values, comment lines.
fresh
map='$["KEY": ["a b", "my comment"], 5: ["x", "y"], "N": ["x", 17], "R": [1024, "res"],
 "ONE": ["a"], "THREE": ["a", "b", "c"], "TERM": ``Pair("a", "b"), "S": "plain",
 "VNL": ["a\nCONFIG=/etc/evil", "c"], "K\nCONFIG": ["a", "b"],
 "C": ["v", "two\nSERVER=evil"], "E": ["", ""], "EQ": ["a=b", "#"],
 "RESOLUTION=640x480": ["x", "c"], "#X": ["v", "c"], "": ["v", "c"]]'
# Refused entries leave the others written, but the answer says so.
expect_eq "map answer" "$(agent "(Write(., $map))")" "(false)"
printf '#\n#my comment\n#\nKEY=a b\n\n#\n#17\n#\nN=x\n\n#\n#res\n#\nR=1024\n\n#\n#two\n#SERVER=evil\n#\nC=v\n\n#\n#\n#\nE=\n\n#\n##\n#\nEQ=a=b\n\n' >"$T/want"
expect_file_eq "probe-value bytes" "$KELMO_STUB_DIR/file.0" "$T/want"
name=$(sed -n 2p "$KELMO_STUB_DIR/args.0")
expect_eq "kelmo arguments" "$(sed -n 1p "$KELMO_STUB_DIR/args.0")|$(wc -l <"$KELMO_STUB_DIR/args.0")" "-f|2"
case "$name" in /tmp/rc_mervo??????) ;; *) fail "probe file name $name" ;; esac
expect_eq "probe file kept, private" "$(stat -c %a "$name" 2>&1)" 600
expect_file_eq "kept file is the one kelmo read" "$name" "$T/want"
expect_eq "kelmo's standard streams" "$(cat "$KELMO_STUB_DIR/fds.0")" "/dev/null
/dev/null
/dev/null"
logged 3 4 "Cannot write invalid key 5, must be a string" || fail "message 4"
for v in '["a"]' '["a", "b", "c"]' 'Pair("a", "b")' '"plain"' '["a\nCONFIG=/etc/evil", "c"]'; do
  logged 3 5 "Invalid value $v. Must be a pair [ string value, string comment ]" || fail "message 5 for $v"
done
expect_eq "message 5 count" "$(grep -c ':ag_xf86config\[5\]' "$T/log")" 5
for k in '"K\nCONFIG"' '"RESOLUTION=640x480"' '"#X"' '""'; do
  logged 3 6 "Refused key $k: not a key name" || fail "message 6 for $k"
done
expect_eq "one map: all right answers true" "$(agent '(Write(., $["A": ["1", "c"], "B_2": ["x", "y"]]))')" "(true)"
logged 0 666 'KEY="a b"' || fail "message 666"
logged 0 667 "Calling /usr/X11R6/bin/kelmo -f $name" || fail "message 667"

# Exit statuses of kelmo, and a kelmo that is missing.
for case in 0:true 1:false 3:false 255:false kill:false; do
  fresh
  expect_eq "kelmo status ${case%%:*}" "$(KELMO_STUB_STATUS=${case%%:*} agent '(Write(., $[]))')" "(${case#*:})"
  expect_eq "empty map, empty file (${case%%:*})" "$(stat -c %s "$KELMO_STUB_DIR/file.0" 2>&1)" 0
done
fresh
rm /usr/X11R6/bin/kelmo
expect_eq "kelmo missing" "$(agent '(Write(., $["A": ["1", "c"]]))')" "(false)"
expect_eq "file kept without kelmo" "$(cat /tmp/rc_mervo*)" "#
#c
#
A=1"
install_stub

# Not a map: message 3, false, an empty file stays, kelmo does not run.
for v in '[["a", "b"]]' '"A=1"' 'nil' 17; do
  fresh
  expect_eq "not a map: $v" "$(agent "(Write(., $v))")" "(false)"
  logged 3 3 "Argument to Write should be but is not a map" || fail "message 3 for $v"
  expect_eq "empty file for $v" "$(ls /tmp/rc_mervo* | wc -l)|$(cat /tmp/rc_mervo*)" "1|"
  [ -e "$KELMO_STUB_DIR/args.0" ] && fail "kelmo ran for $v"
done

# A probe-value file that cannot be written whole (here: a file size
# limit) answers false with message 2, and kelmo does not run on it.
fresh
big='$['
for i in $(seq 40); do big+="\"KEY$i\": [\"value number $i\", \"comment for key $i\"], "; done
big+='"LAST": ["x", "y"]]'
out=$( (trap '' XFSZ; ulimit -f 1
  printf '%s\n' "(Write(., $big))" '(result(nil))' | timeout 20 "$Z2" ag_xf86config stdio -f "$T/log") | tail -n +2)
expect_eq "cut-off probe file" "$out" "(false)"
grep -q '<3> .*:ag_xf86config\[2\] Can'"'"'t open tempfile /tmp/rc_mervo' "$T/log" || fail "message 2 for a cut-off file"
[ -e "$KELMO_STUB_DIR/args.0" ] && fail "kelmo ran on a cut-off file"

# Paths other than the root; Read; Dir; one component across requests
# (two writes give two files, both kept); /tmp whatever TMPDIR says.
fresh
mkdir "$T/elsewhere"
out=$(TMPDIR=$T/elsewhere agent '(Write(.x, $["A": ["1", "c"]]))' '(Write(.a.b, $[]))' \
  '(Read(.))' '(Read(.x))' '(Dir(.))' '(Dir(.y))' \
  '(Write(., $["A": ["1", "c"]]))' '(Write(., $["B": ["2", "d"]]))')
expect_eq "answers" "$out" "(nil)
(nil)
(nil)
(nil)
([])
([])
(true)
(true)"
expect_eq "read message" "$(grep -c '<5> .*:ag_xf86config\[1\] Sorry. No reading of rc.mervo implemented yet' "$T/log")" 2
expect_eq "two kept files" "$(ls /tmp/rc_mervo* | wc -l)|$(find "$KELMO_STUB_DIR" -mindepth 1 -maxdepth 1 -printf '%f\n' | grep -c '^args')" "2|2"
expect_eq "nothing in TMPDIR" "$(ls "$T/elsewhere")" ""
expect_eq "second file" "$(cat "$KELMO_STUB_DIR/file.1")" "#
#d
#
B=2"

# The creator answers to its name byte for byte.
for name in "ag_xf86config " "AG_XF86CONFIG" "ag_xf86"; do
  out=$(echo '(result(nil))' | timeout 20 "$Z2" "$name" stdio -f "$T/log" 2>&1; echo "rc=$?")
  expect_eq "creator name '$name'" "$(echo "$out" | sed -n '1p;$p')" "Can't find Zarn2 component $name!
rc=5"
done

# The real kelmo writes the configuration the map names; a configuration
# it cannot write makes the answer false.
cp "$KELMO" /usr/X11R6/bin/kelmo
fresh
out=$(agent "(Write(., \$[\"SERVER\": [\"XF86_VGA16\", \"probed server\"], \"CONFIG\": [\"$T/XF86Config\", \"output\"]]))" \
  '(Write(., $["CONFIG": ["/nonexistent/dir/XF86Config", "output"]]))')
expect_eq "kelmo answers" "$out" "(true)
(false)"
grep -q '^Section "Screen"' "$T/XF86Config" || fail "kelmo wrote no Screen section"
grep -q '^  Driver  	"VGA16"$' "$T/XF86Config" || fail "kelmo did not take the server"

finish
