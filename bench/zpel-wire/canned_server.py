#!/usr/bin/env python3
"""Canned IRC server for the zpel-wire benchmark: one client; after its
registration it gets 001, 376, N PRIVMSG lines of 80 characters and
"PING :end".  Prints the seconds from the first byte sent to the PONG.

usage: canned_server.py PORT-FILE LINES
"""
import os, socket, sys, time

port_file, lines = sys.argv[1], int(sys.argv[2])
ls = socket.socket()
ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
ls.bind(("127.0.0.1", 0))
ls.listen(1)
with open(port_file + ".tmp", "w") as f:
    f.write("%d\n" % ls.getsockname()[1])
os.rename(port_file + ".tmp", port_file)
ls.settimeout(60)
c, _ = ls.accept()
c.settimeout(300)
buf = b""
while b"USER " not in buf:
    d = c.recv(4096)
    if not d:
        sys.exit("client left before registering")
    buf += d
text = b":bench!b@example.net PRIVMSG #bench :" + b"x" * 79 + b" "
body = (text[:len(text) - 1] + b"\r\n")
msg_len = len(body) - len(b":bench!b@example.net PRIVMSG #bench :") - 2
payload = (b":srv 001 bench :Welcome\r\n:srv 376 bench :End of MOTD\r\n" + body * lines
           + b"PING :end\r\n")
start = time.monotonic()
view = memoryview(payload)
buf = b""
c.setblocking(False)
import select
sent = 0
while True:
    want_write = sent < len(view)
    r, w, _ = select.select([c], [c] if want_write else [], [], 300)
    if w:
        try:
            sent += c.send(view[sent:sent + 1 << 20])
        except BlockingIOError:
            pass
    if r:
        d = c.recv(65536)
        if not d:
            sys.exit("client closed before its PONG")
        buf += d
        if b"PONG" in buf and b"end" in buf[buf.index(b"PONG"):]:
            break
        buf = buf[-200:]
elapsed = time.monotonic() - start
print("%.3f %d %d" % (elapsed, lines, msg_len), flush=True)
c.close()
