#!/usr/bin/env bash
# The test driver's command line: the escape interpreter, the regex engine,
# the date parser, the switch sources and printer, the settings store and an
# unknown terminal, end to end.
set -u
D=$1
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
    exec "$ZARN_TESTS_DIR/private-root.sh" -- bash "$0" "$@"
fi
work=$(mktemp -d -t vonk-driver.XXXXXX)
export HOME=$work
unset JUPINIT RUVINIT DOTDIR
source "$ZARN_TESTS_DIR/check.sh"
check() { # name expected actual
    if [ "$2" != "$3" ]; then
        printf 'FAIL %s\n  want: %q\n  got:  %q\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}

check interp "Rec.humor rec/Humor" "$("$D" interp -g rec.humor '%^C %_c')"
check cond "yes" "$("$D" interp -g comp.lang.c '%(%C=^comp\.?yes:no)')"
check date 884600430 "$(TZ=UTC "$D" date 'Mon, 12 Jan 1998 10:20:30 GMT')"
check regex "match at 2 \\1=[b]" "$("$D" regex 'a\(b\)' 'xxab')"
check regex-error "error: Missing ]" "$("$D" regex '[ab')"
check name "[Dr. K B III]" "$("$D" name 16 'Dr. Kelvo Brimstad-Oru III')"
check address "[host2!user]" "$("$D" address 10 'host1!host2!user')"
check from "[Ann Lee   ]" "$("$D" from 10 '"Ann Lee" <ann@example.org>')"
check subject "[>Meeting tomorrow ]" "$("$D" subject 40 'Re: Meeting tomorrow (was: Meeting today)')"
check subjstart "[x]" "$("$D" subjstart 'Re: Re^2: RE:x')"
check decode1522 "$(printf 'Gr\374 Gott')" "$("$D" decode1522 '=?iso-8859-1?q?Gr=FC_Gott?=')"
check qp "a=b=4" "$("$D" qp 'a=3Db=4')"
check b64 "Hello" "$("$D" b64 'SGVsbG8=')"

# the overflow message and the fatal exit status
out=$("$D" interp -s 10 -H 'Subject: 01234567890123456789' '%s'); rc=$?
check overflow-status 1 "$rc"
case $out in *"% interp buffer overflow!"*) ;; *) echo "FAIL overflow text: $out"; failures=$((failures + 1)) ;; esac

# switch sources: the library INIT file (-K), JUPINIT naming a file, the command line
printf -- '-Q=fromfile -C\n' >"$work/sw"
out=$(JUPINIT=$work/sw "$D" switches -C9 comp.lang.\*)
case $out in *"-C9 "*"-K "*"-Qfromfile "*"Current restriction: comp.lang.*"*) ;;
    *) echo "FAIL switch sources: $out"; failures=$((failures + 1)) ;; esac
out=$(JUPINIT=$work/missing "$D" switches)
case $out in "Can't open $work/missing"*) ;; *) echo "FAIL missing JUPINIT: $out"; failures=$((failures + 1)) ;; esac
out=$("$D" switches -V); rc=$?
check version-status 0 "$rc"
case $out in *"Jup version:"*"NNTP news access."*) ;; *) echo "FAIL -V: $out"; failures=$((failures + 1)) ;; esac

# the scan configuration: created, set, kept unwritten when unchanged
check getval-default 15 "$("$D" getval SVDISPLAY 15)"
check created "### Vonk configuration file (not for human editing)" "$(cat "$work/.vonkconfig")"
check scfset "changed=1" "$("$D" scfset SVDISPLAY 27)"
check getval-store 27 "$("$D" getval SVDISPLAY 15)"
check getval-env 5 "$(SVDISPLAY=5 "$D" getval SVDISPLAY 15)"
touch -d '2000-01-01' "$work/.vonkconfig"
check scfset-same "changed=0" "$("$D" scfset SVDISPLAY 27)"
check unwritten 2000 "$(date -r "$work/.vonkconfig" +%Y)"

# last-run file
"$D" writelast comp.lang.c 1234
check last "[comp.lang.c] 1234 0" "$("$D" last | cut -d' ' -f1-3)"

# terminals: an unknown TERM ends with status 1; an unset TERM uses "dumb"
out=$(TERM=no-such-terminal-vonk "$D" term </dev/null); rc=$?
check unknown-term-status 1 "$rc"
check unknown-term "No termcap entry found." "$out"
out=$(env -u TERM "$D" term </dev/null 2>/dev/null | head -1)
check dumb-term "term (unset) 24x80" "$out"

rm -rf "$work"
finish
