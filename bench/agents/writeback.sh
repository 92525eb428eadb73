#!/usr/bin/env bash
# The cost of anyagent's checks on a root Write of a 1 MB passwd-like file
# (a field description of seven Optional fields): a Read alone (one parse
# of the file), and a Write of the value read, which parses the file it
# replaces, makes the text, parses that text again to check it reads back
# as the value, and renames it into place.  The guard's share is one parse;
# the write without it is the Write less that parse.  Needs no fixed path.
# usage: bench/agents/writeback.sh [BUILD_DIR]
source "$(dirname "$0")/../z2runtime/z2brasko-env.sh" "$@"

awk 'BEGIN { for (i = 0; i < 21500; i++)
  printf "user%d:x:%d:%d:%s:/home/user%d:/bin/sh\n", i, 1000 + i, 100, i % 3 ? "" : "A User", i }' >"$work/passwd"
echo "file: $(stat -c %s "$work/passwd") bytes, $(wc -l <"$work/passwd") lines"
fields='List(Tuple(f0(Optional(String("^:\n"))), ":", f1(Optional(String("^:\n"))), ":", f2(Optional(String("^:\n"))), ":", f3(Optional(String("^:\n"))), ":", f4(Optional(String("^:\n"))), ":", f5(Optional(String("^:\n"))), ":", f6(Optional(String("^\n")))), "\n")'
desc="(Description(\`\`File(\"$work/passwd\"), \"#\", false, \`\`$fields))"
printf '%s\n(Read(.))\n' "$desc" >"$work/read"
value=$( { cat "$work/read"; echo '(result(nil))'; } | "$z2" anyagent stdio -f "$work/log" | tail -1)
printf '%s\n(Write(., %s))\n' "$desc" "${value:1:${#value}-2}" >"$work/write"
printf '%s\n(Dir(.))\n' "$desc" >"$work/small"
answer=$( { cat "$work/write"; echo '(result(nil))'; } | "$z2" anyagent stdio -f "$work/log" | tail -1)
echo "write answer: $answer; file kept: $(cmp -s "$work/passwd" <(awk 'BEGIN { for (i = 0; i < 21500; i++)
  printf "user%d:x:%d:%d:%s:/home/user%d:/bin/sh\n", i, 1000 + i, 100, i % 3 ? "" : "A User", i }') && echo yes || echo no)"

python3 - "$z2" "$work" <<'PY'
import subprocess, sys, time
z2, t = sys.argv[1], sys.argv[2]
def mean(requests, runs=10):
    times = []
    text = open(f"{t}/{requests}", "rb").read() + b"(result(nil))\n"
    for _ in range(runs + 2):
        start = time.perf_counter()
        subprocess.run([z2, "anyagent", "stdio", "-f", f"{t}/log"], input=text,
                       stdout=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - start)
    times = sorted(times[2:])
    return sum(times) / len(times)
start, read, write = mean("small"), mean("read"), mean("write")
parse = read - start
print(f"start and a Description {start*1000:.0f} ms; Read (one parse) {read*1000:.0f} ms; "
      f"Write of the value read {write*1000:.0f} ms")
print(f"one parse {parse*1000:.0f} ms; the write without the read-back {(write - parse)*1000:.0f} ms, "
      f"without it and the parse of the old file {(write - 2 * parse)*1000:.0f} ms")
print(f"read-back guard: {write / (write - parse):.2f}x the write without it; "
      f"guard and the parse of the old file: {write / (write - 2 * parse):.2f}x")
PY
