#!/usr/bin/env python3
"""The floor of a body search: GROUP, then BODY of every article of the
range, each line searched for PATTERN (case blind), on a connection that
acknowledges as the reader does (news_clients.Conn).  Prints the number of
articles that matched.

usage: body_floor.py HOST GROUP PATTERN
"""
import os, re, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from news_clients import Conn, group, multiline, quit

host, name, pattern = sys.argv[1:4]
pat = re.compile(pattern.encode(), re.I)
c = Conn(host)
count, first, last = group(c, name)
hits = 0
for n in range(first, last + 1):
    lines = multiline(c, b"BODY %d" % n, b"222")
    hits += lines is not None and any(pat.search(l) for l in lines)
quit(c)
print(hits)
