#!/usr/bin/env python3
"""Canned IRC server for the zpel-wire benchmark: one client; after its
registration it gets 001, 376, N PRIVMSG lines of 80 characters and
"PING :end".  Prints the seconds from the first byte sent to the PONG.
With CHANNELS (comma-separated, holding #bench) the stream waits until the
client has joined each of them (each JOIN is echoed, so the client opens its
channel) and, with GO-FILE, until that file exists.

usage: canned_server.py PORT-FILE LINES [CHANNELS [GO-FILE]]
"""
import os, socket, sys, time

port_file, lines = sys.argv[1], int(sys.argv[2])
channels = set(sys.argv[3].split(",")) if len(sys.argv) > 3 else set()
go_file = sys.argv[4] if len(sys.argv) > 4 else None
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
nick = b"bench"
for line in buf.split(b"\n"):
    if line.startswith(b"NICK "):
        nick = line.split()[1].strip()
# Registration first, so that clients join only once welcomed.
c.sendall(b":srv 001 " + nick + b" :Welcome\r\n:srv 376 " + nick + b" :End of MOTD\r\n")
joined = set()
while not channels <= joined:
    for line in buf.split(b"\n")[:-1]:
        words = line.split()
        if len(words) > 1 and words[0] == b"JOIN":
            for ch in words[1].lstrip(b":").split(b","):
                if ch.decode() not in joined:
                    joined.add(ch.decode())
                    c.sendall(b":" + nick + b"!b@example.net JOIN :" + ch + b"\r\n")
    buf = buf[buf.rfind(b"\n") + 1:]
    if channels <= joined:
        break
    d = c.recv(4096)
    if not d:
        sys.exit("client left before joining")
    buf += d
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
