#!/usr/bin/env python3
"""The floor of extracting a file posted in parts: one connection, BODY of
every article of the group, each body written after the other to standard
output (for sharutils' uudecode).  The connection acknowledges as the reader
does (news_clients.Conn).

usage: uu_floor.py HOST GROUP
"""
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from news_clients import Conn, group, multiline, quit

host, name = sys.argv[1:3]
c = Conn(host)
count, first, last = group(c, name)
out = sys.stdout.buffer
for n in range(first, last + 1):
    lines = multiline(c, b"BODY %d" % n, b"222")
    if lines is not None:
        out.write(b"\n".join(lines + [b""]))
quit(c)
