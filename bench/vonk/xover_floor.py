#!/usr/bin/env python3
"""The network floor of entering a group: GROUP and one XOVER of its range,
every line read, on a connection that acknowledges as the reader does
(news_clients.Conn).

usage: xover_floor.py HOST GROUP
"""
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from news_clients import Conn, group, multiline, quit

host, name = sys.argv[1:3]
c = Conn(host)
count, first, last = group(c, name)
lines = multiline(c, b"XOVER %d-%d" % (first, last), b"224")
quit(c)
print(len(lines))
