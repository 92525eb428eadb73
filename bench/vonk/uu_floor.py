#!/usr/bin/env python3
"""The floor of extracting a file posted in parts: one connection, BODY of
every article of the group, each body written after the other to standard
output (for sharutils' uudecode).  The connection acknowledges as the reader
does (news_clients.Conn).

usage: uu_floor.py HOST GROUP
"""
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from news_clients import Conn

host, group = sys.argv[1:3]
c = Conn(host)
c.send(b"GROUP " + group.encode())
reply = c.readline().split()
if reply[0] != b"211":
    sys.exit("GROUP: %r" % b" ".join(reply))
first, last = int(reply[2]), int(reply[3])
out = sys.stdout.buffer
for n in range(first, last + 1):
    c.send(b"BODY %d" % n)
    if not c.readline().startswith(b"222"):
        continue
    lines = []
    for line in iter(c.f.readline, b".\r\n"):
        if not line:
            sys.exit("connection closed")
        lines.append(line[1:-2] if line.startswith(b".") else line[:-2])
    lines.append(b"")
    out.write(b"\n".join(lines))
c.send(b"QUIT")
c.readline()
