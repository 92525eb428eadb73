#!/usr/bin/env python3
"""The network floor of entering a group: GROUP and one XOVER of its range,
or with HEADERs one XHDR of the range per header (what a KILL file and
score rules on subject and from need), every line read, on a connection
that acknowledges as the reader does (news_clients.Conn).  Prints the
number of lines.

usage: xover_floor.py HOST GROUP [HEADER...]
"""
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from news_clients import Conn, group, multiline, quit

host, name, headers = sys.argv[1], sys.argv[2], sys.argv[3:]
c = Conn(host)
count, first, last = group(c, name)
span = b"%d-%d" % (first, last)
if headers:
    lines = sum(len(multiline(c, b"XHDR %s %s" % (h.encode(), span), b"221")) for h in headers)
else:
    lines = len(multiline(c, b"XOVER " + span, b"224"))
quit(c)
print(lines)
