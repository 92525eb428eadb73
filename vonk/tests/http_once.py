#!/usr/bin/env python3
"""An HTTP peer that reads the one request line a news reader sends (no
header block follows it) and answers with the bytes of the file the path
names under DIR, then closes; one request per connection, COUNT in all.

usage: http_once.py DIR COUNT PORTFILE   (listens on 127.0.0.1:8080)
"""
import os, socket, sys

root, count, portfile = sys.argv[1], int(sys.argv[2]), sys.argv[3]
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 8080))
s.listen(4)
s.settimeout(60)
open(portfile, "w").write("8080\n")
for _ in range(count):
    c, _ = s.accept()
    c.settimeout(10)
    line = b""
    while not line.endswith(b"\n"):
        part = c.recv(1)
        if not part:
            break
        line += part
    words = line.decode("latin-1").split()
    path = os.path.join(root, os.path.basename(words[1])) if len(words) > 1 else ""
    try:
        c.sendall(open(path, "rb").read())
    except OSError:
        pass
    c.close()
