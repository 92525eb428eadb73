#!/usr/bin/env python3
"""The network floor of entering a group: GROUP and one XOVER of its range
through nntplib, every line read.

usage: xover_floor.py HOST GROUP
"""
import sys, warnings
warnings.simplefilter("ignore", DeprecationWarning)
import nntplib

host, group = sys.argv[1:3]
s = nntplib.NNTP(host, readermode=True)
resp, count, first, last, name = s.group(group)
resp, lines = s.over((first, last))
s.quit()
print(len(lines))
