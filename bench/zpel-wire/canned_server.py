#!/usr/bin/env python3
"""Canned IRC server for the zpel-wire benchmark: one client; after its
registration it gets 001, 376, N PRIVMSG lines of 80 characters and
"PING :end".  Prints the seconds from the first byte sent to the PONG.
With CHANNELS (comma-separated, holding #bench) the stream waits until the
client has joined each of them (each JOIN is echoed, so the client opens its
channel) and, with GO-FILE, until that file exists.

usage: canned_server.py PORT-FILE LINES [CHANNELS [GO-FILE]]
"""
import os, select, sys, time

from irc_peer import Client

port_file, lines = sys.argv[1], int(sys.argv[2])
channels = set(sys.argv[3].split(",")) if len(sys.argv) > 3 else set()
go_file = sys.argv[4] if len(sys.argv) > 4 else None
peer = Client(port_file, 300)
peer.register()
peer.await_joins(channels)
c = peer.sock
while go_file and not os.path.exists(go_file):
    time.sleep(0.01)
text = b":bench!b@example.net PRIVMSG #bench :" + b"x" * 79 + b" "
body = (text[:len(text) - 1] + b"\r\n")
msg_len = len(body) - len(b":bench!b@example.net PRIVMSG #bench :") - 2
payload = body * lines + b"PING :end\r\n"
start = time.monotonic()
view = memoryview(payload)
buf = b""
c.setblocking(False)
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
