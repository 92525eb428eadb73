#!/usr/bin/env python3
"""Generates a group's articles for newsfeed.py: threads up to 6 deep,
2,000 authors, dates spread over 48 hours, the same every run.

usage: threads_gen.py GROUP COUNT
"""
import random, sys

group, count = sys.argv[1], int(sys.argv[2])
rnd = random.Random(4711)
words = ("linux kernel patch help needed question about release bug report compile "
         "error news reader thread subject announce modem driver config server").split()
authors = ["Author %d <user%d@host%d.example>" % (i, i, i % 97) for i in range(2000)]
arts = []  # (msgid, refs list, subject)
for i in range(count):
    mid = "<g%d.%d@bench.example>" % (count, i)
    parent = None
    if arts and rnd.random() < 0.7:
        # a reply to a recent article, unless that would go past 6 deep
        p = arts[max(0, len(arts) - 1 - rnd.randrange(min(len(arts), 300)))]
        if len(p[1]) < 5:
            parent = p
    if parent:
        refs = parent[1] + [parent[0]]
        subject = "Re: " + parent[2]
        base = parent[2]
    else:
        refs = []
        base = " ".join(rnd.choice(words) for _ in range(3 + rnd.randrange(5)))
        subject = base
    arts.append((mid, refs, base))
    age = 172800 * (count - i) / count + rnd.random()
    print("\t".join([group, mid, subject, " ".join(refs) or "-", "%.0f" % age,
                     rnd.choice(authors)]))
