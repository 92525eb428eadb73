#!/usr/bin/env python3
"""Writes a scripted-server script serving a small loomer database in the
given byte order (for vonkdrv threads against a server with XTHREAD).

usage: mtdb.py big|little
"""
import struct, sys

big = sys.argv[1] == "big"
e = ">" if big else "<"
L = lambda v: struct.pack(e + "I", v & 0xffffffff)
W = lambda v: struct.pack(e + "H", v & 0xffff)
s1 = b"Ann\0topic\0second one\0"
s2 = b"whole@Y\0x\0a\0b\0c\0"
db = L(1) + L(5) + L(len(s1)) + L(len(s2)) + W(2) + W(4) + W(2) + W(1) + W(1) + W(0)
db += W(1) + s1 + W(3) + W(1)
db += L(0) + W(0) + W(0) + W(1) + W(0) + L(0) + W(3) + W(0) + W(1) + W(0)
def art(num, date, subj, flags, kids, parent, sib):
    return (L(num) + L(date) + W(subj) + W(0) + W(flags) + W(kids) + W(parent) + W(0) +
            W(sib) + W(0))
db += art(1, 100, 0, 1, 1, 0, 0) + art(2, 110, 0, 4, 0, -1, 1) + art(4, 120, 0, 0, 0, -2, 0)
db += art(5, 130, 1, 1, 0, 0, 0)
db += s2 + W(3) + W(0xffff) + W(0) + W(1) + W(2) + W(0xffff)
init = (b"\0\1\2\3\0\1" if big else b"\3\2\1\0\1\0") + b"\2\0"

def raw(data):
    return "> 281 %d\n>> %s\\r\\n.\\r\\n" % (len(data), "".join("\\x%02x" % b for b in data))

print("""> 200 hi
< XMODE READER
> 500 What?
< MODE READER
> 200 reader
< list active control
> 215 ok
> .
< list active g\\.db
> 215 ok
> g.db 5 1 y
> .
< XOVER
> 500 What?
< XTHREAD DBINIT""")
print(raw(init))
print("""< GROUP g\\.db
> 211 5 1 5 g.db
< list active g\\.db
> 215 ok
> g.db 5 1 y
> .
< XTHREAD THREAD""")
print(raw(db))
print("""< LISTGROUP
> 500 What?
< QUIT
> 205 bye""")
