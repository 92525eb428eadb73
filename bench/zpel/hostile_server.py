#!/usr/bin/env python3
"""Server side of the hostile-line benchmark: one client; after its
registration and its JOIN of #bench (echoed, so the client opens the
channel window), for every case and round it sends the case's bytes and a
PING, and prints "case milliseconds" from the last byte handed to the
socket to the PONG's arrival: the time until the client, having taken the
case, answers the next line.  Cases: "plain" (one 80-character line, the
baseline), "names" (a NAMES reply of 10,000 nicks in 512-byte lines and its
366) and "mib" (one PRIVMSG of 1 MiB).

usage: hostile_server.py PORT-FILE ROUNDS
"""
import os, socket, sys, time

port_file, rounds = sys.argv[1], int(sys.argv[2])
ls = socket.socket()
ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
ls.bind(("127.0.0.1", 0))
ls.listen(1)
with open(port_file + ".tmp", "w") as f:
    f.write("%d\n" % ls.getsockname()[1])
os.rename(port_file + ".tmp", port_file)
ls.settimeout(60)
c, _ = ls.accept()
c.settimeout(120)
buf = b""

def line():
    global buf
    while b"\n" not in buf:
        d = c.recv(65536)
        if not d:
            sys.exit("client left")
        buf += d
    l, buf = buf.split(b"\n", 1)
    return l.rstrip(b"\r")

nick = b"bench"
while True:
    l = line()
    if l.startswith(b"NICK "):
        nick = l.split()[1]
    if l.startswith(b"USER "):
        break
c.sendall(b":srv 001 " + nick + b" :Welcome\r\n:srv 376 " + nick + b" :End of MOTD\r\n")
while not line().startswith(b"JOIN #bench"):
    pass
c.sendall(b":" + nick + b"!b@example.net JOIN :#bench\r\n")

def names():
    out, chunk = [], []
    prefix = b":srv 353 " + nick + b" = #bench :"
    for i in range(10000):
        chunk.append(b"user%05d" % i)
        if len(prefix) + sum(len(n) + 1 for n in chunk) > 500:
            out.append(prefix + b" ".join(chunk) + b"\r\n")
            chunk = []
    out.append(prefix + b" ".join(chunk) + b"\r\n")
    return b"".join(out) + b":srv 366 " + nick + b" #bench :End of NAMES list\r\n"

cases = {
    "plain": b":peer!p@example.net PRIVMSG #bench :" + b"x" * 80 + b"\r\n",
    "mib": b":peer!p@example.net PRIVMSG #bench :" + b"y" * (1 << 20) + b"\r\n",
    "names": names(),
}
n = 0
for _ in range(rounds):
    for name, data in cases.items():
        n += 1
        c.sendall(data + b"PING :after%d\r\n" % n)
        start = time.monotonic()
        want = b"PONG :after%d" % n
        while line() != want:
            pass
        print("%s %.1f" % (name, (time.monotonic() - start) * 1000), flush=True)
c.close()
