#!/usr/bin/env python3
"""Generates one big group's articles for newsfeed.py, the mix a reader
meets in a real group: threads up to 25 deep, replies whose parents never
arrived, MIME-encoded subjects, raw 8-bit (Latin-1) and UTF-8 subjects,
1,500 authors, dates over 72 hours; the same every run.

usage: peers_gen.py GROUP COUNT
"""
import random, sys

group, count = sys.argv[1], int(sys.argv[2])
rnd = random.Random(1963)
words = ("linux kernel patch help needed question about release bug report compile "
         "error news reader thread subject announce modem driver config server").split()
special = ["=?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_K=C3=B6ln?= %d",
           "=?ISO-8859-1?B?U2No9m5lIEdy/d9l?= %d",
           "Caf\u00e9 cr\u00e8me na\u00efve %d",
           "\u65e5\u672c\u8a9e\u306e\u4ef6\u540d %d",
           "Stra\u00dfe und M\u00fcnchen %d"]
authors = ["Author %d <user%d@host%d.example>" % (i, i, i % 89) for i in range(1500)]
arts = []  # (msgid, refs list, base subject)
out = sys.stdout.buffer
for i in range(count):
    mid = "<p%d.%d@bench.example>" % (count, i)
    refs, base = [], None
    r = rnd.random()
    if arts and r < 0.65:
        p = arts[max(0, len(arts) - 1 - rnd.randrange(min(len(arts), 400)))]
        if len(p[1]) < 24:
            refs, base = p[1] + [p[0]], p[2]
    elif r < 0.72:
        # a reply whose parent (and grandparent) this server never saw
        refs = ["<lost%d.%d@elsewhere.example>" % (i, k) for k in range(1 + rnd.randrange(2))]
    if base is None:
        if rnd.random() < 0.15:
            base = rnd.choice(special) % i
        else:
            base = " ".join(rnd.choice(words) for _ in range(3 + rnd.randrange(5)))
    subject = ("Re: " + base) if refs else base
    raw = subject.encode("latin-1" if "Caf" in subject or "Stra" in subject and i % 2
                         else "utf-8")
    age = 259200 * (count - i) / count + rnd.random()
    out.write(b"\t".join([group.encode(), mid.encode(), raw,
                          " ".join(refs).encode() or b"-", b"%.0f" % age,
                          rnd.choice(authors).encode()]) + b"\n")
    arts.append((mid, refs, base))
