#!/usr/bin/env python3
"""Posts a file of random bytes uuencoded over PARTS articles to GROUP on
127.0.0.1:119 (IHAVE) and keeps the file for the comparison.

usage: uu_post.py GROUP SIZE PARTS FILE
"""
import binascii, random, socket, sys, time

group, size, parts, path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
rnd = random.Random(44)
data = rnd.randbytes(size)
open(path, "wb").write(data)
lines = [binascii.b2a_uu(data[i:i + 45], backtick=True) for i in range(0, size, 45)]
per = -(-len(lines) // parts)
s = socket.create_connection(("127.0.0.1", 119), 30)
f = s.makefile("rwb")
f.readline()
now = time.time()
for p in range(parts):
    # a minute apart, in order, as a poster sends them
    date = time.strftime("%a, %d %b %Y %H:%M:%S +0000", time.gmtime(now - 60 * (parts - p)))
    body = lines[p * per:(p + 1) * per]
    if p == 0:
        body = [b"begin 644 bench.bin\n"] + body
    if p == parts - 1:
        body += [b"`\n", b"end\n"]
    mid = "<uu%d@bench>" % p
    f.write(b"IHAVE " + mid.encode() + b"\r\n"); f.flush()
    if not f.readline().startswith(b"335"):
        sys.exit("IHAVE refused")
    head = ["Path: bench", "From: bench@localdomain", "Newsgroups: " + group,
            "Subject: bench.bin (%02d/%d)" % (p + 1, parts), "Message-ID: " + mid, "Date: " + date]
    f.write("\r\n".join(head).encode() + b"\r\n\r\n")
    f.write(b"".join((b"." + l if l.startswith(b".") else l).rstrip(b"\n") + b"\r\n" for l in body))
    f.write(b".\r\n"); f.flush()
    r = f.readline()
    if not r.startswith(b"235"):
        sys.exit("article %d: %s" % (p, r))
f.write(b"QUIT\r\n"); f.flush()
