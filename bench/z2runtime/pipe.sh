#!/usr/bin/env bash
# The pipe protocol: one string of 1 MB and of 10 MB through "cat" and the
# "stdio" client and back (the client reads it, cat writes it out and reads
# the same string as its answer), beside cat(1) copying the same input.
# usage: bench/z2runtime/pipe.sh [BUILD_DIR]
source "$(dirname "$0")/z2brasko-env.sh"
runs=${RUNS:-10}

for mb in 1 10; do
    s=$(head -c $((mb * 1000000)) /dev/zero | tr '\0' x)
    printf '("%s")\n("%s")\n(result(0))\n' "$s" "$s" >"$work/in$mb"
done
unset s
# The input comes through a pipe, as from a program on the other side.
hyperfine -w 2 -r "$runs" --export-json "$work/pipe.json" \
    -n "z2brasko 1 MB" "cat $work/in1 | $z2 cat stdio -f $work/log" \
    -n "z2brasko 10 MB" "cat $work/in10 | $z2 cat stdio -f $work/log" \
    -n "cat 1 MB" "cat $work/in1 | cat" \
    -n "cat 10 MB" "cat $work/in10 | cat" 2>&1 | grep -E "Time|z2brasko|cat" | grep -v Range || true
python3 - "$work/pipe.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
print("   1 MB %.1f ms, 10 MB %.1f ms: %.1fx" % (r["z2brasko 1 MB"] * 1e3, r["z2brasko 10 MB"] * 1e3,
                                             r["z2brasko 10 MB"] / r["z2brasko 1 MB"]))
PY


# A long run of blanks before a value, from a file and through a pipe: the
# scanner matches a long token again after every read it makes.
head -c 8000000 /dev/zero | tr '\0' ' ' >"$work/blanks"
echo '(result(1))' >>"$work/blanks"
hyperfine -w 1 -r 3 \
    -n "8 MB of blanks from a file" "$z2 logger stdio -f $work/log <$work/blanks" \
    -n "8 MB of blanks through a pipe" "cat $work/blanks | $z2 logger stdio -f $work/log" \
    2>&1 | grep -E "Benchmark|Time" || true
