#!/usr/bin/env python3
"""The floor of entering a group whose KILL file and score rules match on
subject and from: GROUP, then XHDR Subject and XHDR From of its range, on a
connection that acknowledges as the reader does (news_clients.Conn).

usage: xhdr_floor.py HOST GROUP
"""
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from news_clients import Conn, group, multiline, quit

host, name = sys.argv[1:3]
c = Conn(host)
count, first, last = group(c, name)
a = multiline(c, b"XHDR Subject %d-%d" % (first, last), b"221")
b = multiline(c, b"XHDR From %d-%d" % (first, last), b"221")
quit(c)
print(len(a) + len(b))
