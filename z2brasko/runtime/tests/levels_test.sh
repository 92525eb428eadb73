#!/usr/bin/env bash
# End-to-end tests that need the level directories, /var/log and the
# message catalogues; run only inside the private root of
# tests/private-root.sh (see CMakeLists.txt).
set -u
Z2=$(readlink -f "${1:?z2brasko binary}")
[ "${ZARN_PRIVATE_ROOT:-}" = 1 ] || { echo "must run under private-root.sh"; exit 2; }
T=$(mktemp -d)
source "$ZARN_TESTS_DIR/check.sh"
check() {
  if [ "$2" != "$3" ]; then
    echo "FAIL $1"; echo "  expected: $(printf %q "$2")"; echo "  actual:   $(printf %q "$3")"; failures=$((failures + 1))
  fi
}
run() { timeout 20 "$@"; }
mkdir -p /floppy/clients /usr/local/lib/Zarn2/clients /lib/Zarn2/clients /lib/Zarn2/servers \
  /var/lib/Zarn2/clients /var/lib/Zarn2/scrconf /lib/Zarn2/scrconf /var/log

# Asking how to call, or a wrong option first: the usage, and no log even
# with level-0 entries on.
for words in "" "-x" "--help" "-f $T/log"; do
  # shellcheck disable=SC2086 # the words are meant to be split
  out=$(Z2DEBUG=1 run "$Z2" $words 2>&1 >/dev/null | head -1; echo "rc=${PIPESTATUS[0]}")
  check "usage for '$words'" "Usage: z2brasko Server Client ClientOptions ServerOptions
rc=5" "$out"
done
[ ! -e /var/log/z2log ] && [ ! -e "$T/log" ] || { echo "FAIL a usage message wrote a log"; failures=$((failures + 1)); }

# An agent program: greets with its words, then answers every request with
# the request and its Z2LEVEL, until result().
cat >/lib/Zarn2/servers/echoagent <<'AG'
#!/bin/bash
echo "(greeting(\"$*\"))"
while IFS= read -r line; do
  case "$line" in
    "(result("*) exit 0 ;;
    *) printf '(["%s", %s])\n' "$Z2LEVEL" "$line" ;;
  esac
done
AG
chmod 755 /lib/Zarn2/servers/echoagent

# A client program of the same name in the same level: asking for either
# kind finds the server, whose creator comes first.
printf '#!/bin/bash\necho "(result(\\"client\\"))"\n' >/lib/Zarn2/clients/echoagent
chmod 755 /lib/Zarn2/clients/echoagent

# A server program in servers/ of level 4 answers through its pipes; its
# option words arrive after "stdio".
out=$(printf '(Hello(1))\n(result(nil))\n' | run "$Z2" echoagent stdio -v)
check "server program" '(`stdio())
(["4", Hello(1)])' "$out"
cat >/lib/Zarn2/servers/argsagent <<'AG'
#!/bin/bash
echo "$*" >/tmp/argsagent.words
echo '(hello)'
read -r line; echo '("seen")'
read -r line
AG
chmod 755 /lib/Zarn2/servers/argsagent
cat >"$T/ask.zsl" <<'ZS'
{ return UI(`Q()); }
ZS
out=$(run "$Z2" argsagent "$T/ask.zsl" -x y </dev/null; echo "rc=$?")
check "server program options" 'rc=0' "$out"
check "server program words" 'stdio -x y' "$(cat /tmp/argsagent.words)"
# A server program that is never asked anything is never started, and its
# result sends nothing.
printf '#!/bin/bash\ntouch /tmp/lazyagent.started\necho "(hi)"\nread -r line\n' >/lib/Zarn2/servers/lazyagent
chmod 755 /lib/Zarn2/servers/lazyagent
echo '{ return 1; }' >"$T/quiet.zsl"
check "never asked" ' rc=0' "$(run "$Z2" lazyagent "$T/quiet.zsl" -f "$T/log" </dev/null; echo " rc=$?")"
[ ! -e /tmp/lazyagent.started ] || { echo "FAIL a server never asked was started"; failures=$((failures + 1)); }

# Only a regular file with the others-execute bit is a program.
printf '#!/bin/bash\necho "(hi)"\n' >/lib/Zarn2/servers/owneronly
chmod 744 /lib/Zarn2/servers/owneronly
mkdir -p /lib/Zarn2/servers/adir
for name in owneronly adir; do
  check "not a program: $name" "Can't find Zarn2 component $name!" \
    "$(run "$Z2" "$name" stdio -f "$T/log" 2>&1 </dev/null | head -1)"
done
# With Z2LEVEL 6 a script of level 5 comes before the built-in stdio.
echo '{ return UI(`z2log(.error, "lvl6", 1, "script stdio")); }' >/var/lib/Zarn2/clients/stdio.zsl
Z2LEVEL=6 run "$Z2" logger stdio -f "$T/l6" </dev/null >/dev/null
grep -q 'lvl6\[1\] script stdio' "$T/l6" || { echo "FAIL Z2LEVEL 6"; failures=$((failures + 1)); }
check "Z2LEVEL 4 keeps built-in stdio" '(`stdio())' "$(run "$Z2" logger stdio -f "$T/l4" </dev/null)"
rm /var/lib/Zarn2/clients/stdio.zsl

# A server program that cannot be executed answers void.
printf '#!/nonexistent/interpreter\n' >/lib/Zarn2/servers/deadagent
chmod 755 /lib/Zarn2/servers/deadagent
echo '{ return UI(`Q()); }' >"$T/dead.zsl"
out=$(run "$Z2" deadagent "$T/dead.zsl" -f "$T/deadlog" </dev/null; echo "rc=$?")
check "dead server" "rc=0" "$out"
grep -q "libz2\[6\] Couldn't launch external server deadagent" "$T/deadlog" &&
  grep -q "libz2\[2\] Cannot execute external program /lib/Zarn2/servers/deadagent" "$T/deadlog" ||
  { echo "FAIL dead server log"; cat "$T/deadlog"; failures=$((failures + 1)); }
# The default log of root; "-f" as the last word is reported before any
# component besides the logger is made, so its entry lands there too.
run "$Z2" nosuch >/dev/null 2>&1
grep -q "gf\[1\] Can't find component nosuch" /var/log/z2log || { echo "FAIL no /var/log/z2log"; failures=$((failures + 1)); }
check "-f last" "Option -f is missing an argument.
rc=5" "$(run "$Z2" logger stdio -f 2>&1 >/dev/null; echo "rc=$?")"
grep -q "gf\[17\] Option -f is missing an argument$" /var/log/z2log || { echo "FAIL -f last log"; failures=$((failures + 1)); }

# Scripts by level: level 2 before level 5, /floppy replaces a built-in.
echo '{ return "level2"; }' >/usr/local/lib/Zarn2/clients/menu.zsl
echo '{ return "level5"; }' >/var/lib/Zarn2/clients/menu.zsl
echo '{ return "level5 only"; }' >/var/lib/Zarn2/clients/only5.zsl
check "level 2 first" '(result("level2"))' "$(run "$Z2" menu </dev/null)"
check "level 5 found" '(result("level5 only"))' "$(run "$Z2" only5 </dev/null)"
ln -sf "$Z2" "$T/z2menu"
check "z2menu" '(result("level2"))' "$(run "$T/z2menu" </dev/null)"
echo '{ return "lt"; }' >/usr/local/lib/Zarn2/clients/z2menu.zsl
ln -sf "$Z2" "$T/lt-z2menu"
check "lt-z2menu" '(result("lt"))' "$(run "$T/lt-z2menu" </dev/null)"
echo '{ return "floppy wfm"; }' >/floppy/clients/wfm.zsl
# The script stands in for wfm; it cannot run itself as its own workflow
# manager, so it ends with void instead of recursing.
check "floppy replaces wfm" '(result(nil))' "$(run "$Z2" wfm -f "$T/wfmlog" </dev/null)"
grep -q "libz2\[1\] Can't locate component wfm" "$T/wfmlog" || { echo "FAIL floppy wfm"; failures=$((failures + 1)); }
check "Z2LEVEL 0 keeps built-ins" '(result(nil))' "$(Z2LEVEL=0 run "$Z2" wfm -f "$T/wfmlog0" </dev/null)"
grep -q "wfm\[6\] Missing arguments" "$T/wfmlog0" || { echo "FAIL Z2LEVEL 0 wfm"; failures=$((failures + 1)); }
rm /floppy/clients/wfm.zsl
# A client program in clients/ gets its level in Z2LEVEL.
printf '#!/bin/bash\necho "(result(\\"$Z2LEVEL\\"))"\n' >/var/lib/Zarn2/clients/lvl
chmod 755 /var/lib/Zarn2/clients/lvl
check "client program level" '(result("5"))' "$(run "$Z2" lvl </dev/null)"
# A component program starts as every other child does: SIGPIPE at its
# default (z2brasko itself ignores it) and leading a process group of its
# own, so that an ending signal reaches what it starts.
cat >/var/lib/Zarn2/clients/childstate <<'CL'
#!/bin/bash
ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status)
read -r _ _ _ _ group _ </proc/$$/stat
echo "(result(\"pipe ignored $(( 0x$ignored >> 12 & 1 )), leads its group $(( group == $$ ))\"))"
CL
chmod 755 /var/lib/Zarn2/clients/childstate
check "client program start" '(result("pipe ignored 0, leads its group 1"))' "$(run "$Z2" childstate </dev/null)"

# SCR: mount files of every level, longest prefix, an external agent with
# the rest of the path, void and a log line without an agent; ReadZ2.
cat >/lib/Zarn2/scrconf/test.zsl <<'ZS'
{ MountAgent(`echoagent("init"), .e); MountAgent(`nosuch(), .n); }
ZS
mkdir -p /lib/Zarn2/scrconf/sub.zsl /lib/Zarn2/scrconf/ignored
echo '{ MountAgent(`echoagent(), .e.deep); }' >/lib/Zarn2/scrconf/sub.zsl/deep.zsl
echo '{ MountAgent(`echoagent(), .ignored); }' >/lib/Zarn2/scrconf/ignored/x.zsl
echo 'not ( valid' >/lib/Zarn2/scrconf/broken.zsl
echo '$[ "from" : 2 ]' >/usr/local/lib/Zarn2/data.zsl
echo '$[ "from" : 5 ]' >/var/lib/Zarn2/data.zsl
cat >"$T/scr.zsl" <<'ZS'
{
  return [ SCR(`Read(.e.x.y)), SCR(`Write(.e, 5)), SCR(`Dir(.e.deep.z)), SCR(`Execute(.e.q)),
           SCR(`Read(.ignored.a)), SCR(`Read(.none)), ReadZ2("data.zsl"), ReadZ2("none.zsl") ];
}
ZS
out=$(run "$Z2" "$T/scr.zsl" -f "$T/scrlog" </dev/null)
check "scr" '(result([["4", Read(.x.y)], ["4", Write(., 5)], ["4", Dir(.z)], ["4", Execute(.q)], nil, nil, $["from":2], nil]))' "$out"
grep -q "scr\[3\] Couldn't find an agent to handle .none" "$T/scrlog" &&
  grep -q "scr\[2\] Can't find component nosuch" "$T/scrlog" ||
  { echo "FAIL scr log"; cat "$T/scrlog"; failures=$((failures + 1)); }

# CallModule with Args and SetModulename through cat.
echo '{ return [Args(), Args(0)]; }' >/lib/Zarn2/clients/sub.zsl
echo '{ return CallModule(`sub(7)); }' >"$T/caller.zsl"
out=$(printf '(nil)\n(nil)\n' | run "$Z2" "$T/caller.zsl" -f "$T/log")
check "CallModule" '(SetModulename("sub"))
(SetModulename("caller"))
(result([`sub(7), 7]))' "$out"

# Translation with a catalogue made by msgfmt.  Letters beyond ASCII come
# back as the catalogue holds them (the text form writes their bytes in
# octal), whatever the process's locale.
mkdir -p /lib/Zarn2/locale/de/LC_MESSAGES
cat >"$T/tmod.po" <<'PO'
msgid ""
msgstr "Content-Type: text/plain; charset=UTF-8\n"

msgid "Hello"
msgstr "Hallo"

msgid "Size"
msgstr "Größe"

msgid "Greetings"
msgstr "Grüße"
PO
msgfmt -o /lib/Zarn2/locale/de/LC_MESSAGES/tmod.mo "$T/tmod.po"
echo '{ return UI(`Label(_("Hello"), _("Untranslated"), _("Size"), _("Greetings"))); }' >/lib/Zarn2/clients/tmod.zsl
for lang in C C.UTF-8; do
  out=$(printf '("de")\n(1)\n' | LC_ALL=$lang run "$Z2" tmod -T -f "$T/log")
  check "translation in $lang" '(GetLanguage())
(Label("Hallo", "Untranslated", "Gr\303\266\303\237e", "Gr\303\274\303\237e"))' "$out"
done
out=$(printf '("fr")\n(1)\n' | Z2DEBUG=1 run "$Z2" tmod --translate -f "$T/tlog")
check "missing catalogue" '(GetLanguage())
(Label("Hello", "Untranslated", "Size", "Greetings"))' "$out"
grep -q 'translator\[5\] translation module is probably missing </lib/Zarn2/locale/fr/LC_MESSAGES/tmod.mo>' "$T/tlog" ||
  { echo "FAIL missing catalogue log"; failures=$((failures + 1)); }
# A damaged catalogue (a table offset far beyond the file) is not used: the
# texts stay untranslated and the log says why.
cp /lib/Zarn2/locale/de/LC_MESSAGES/tmod.mo /lib/Zarn2/locale/de/LC_MESSAGES/bmod.mo
printf '\xf0\xff\xff\xff' | dd of=/lib/Zarn2/locale/de/LC_MESSAGES/bmod.mo bs=1 seek=16 conv=notrunc 2>/dev/null
# A module call there and back renews the binding; the catalogue is
# reported once.
echo '{ UI(`Label(_("Hello"))); CallModule(`tmod()); return UI(`Label(_("Hello"), _("Untranslated"), _("Size"), _("Greetings"))); }' >/lib/Zarn2/clients/bmod.zsl
: >"$T/blog"
out=$(printf '("de")\n(1)\n(1)\n(1)\n(1)\n(1)\n' | run "$Z2" bmod -T -f "$T/blog"; echo "rc=$?")
check "damaged catalogue" '(GetLanguage())
(Label("Hello"))
(SetModulename("tmod"))
(Label("Hallo", "Untranslated", "Gr\303\266\303\237e", "Gr\303\274\303\237e"))
(SetModulename("bmod"))
(Label("Hello", "Untranslated", "Size", "Greetings"))
rc=0' "$out"
check "damaged catalogue: logged once" 1 "$(grep -c '<2> .*translator\[6\] message catalogue /lib/Zarn2/locale/de/LC_MESSAGES/bmod.mo has a table outside the file: not used$' "$T/blog")"
out=$(printf '(1)\n' | run "$Z2" tmod -f "$T/log")
check "no -T" '(Label(_("Hello"), _("Untranslated"), _("Size"), _("Greetings")))
(result(1))' "$out"

rm -rf "$T"
finish
