#!/usr/bin/env python3
"""The floor of extracting a file posted in parts: every article body of the
group through nntplib, written one after the other to standard output (for
sharutils' uudecode).

usage: uu_floor.py HOST GROUP
"""
import sys, warnings
warnings.simplefilter("ignore", DeprecationWarning)
import nntplib

host, group = sys.argv[1:3]
s = nntplib.NNTP(host, readermode=True)
resp, count, first, last, name = s.group(group)
out = sys.stdout.buffer
for n in range(first, last + 1):
    resp, info = s.body(n)
    out.write(b"\n".join(info.lines) + b"\n")
s.quit()
