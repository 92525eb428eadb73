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
import os, sys, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "zpel-wire"))
from irc_peer import Client

port_file, rounds = sys.argv[1], int(sys.argv[2])
peer = Client(port_file, 120)
peer.register()
peer.await_joins({"#bench"})
c, nick, line = peer.sock, peer.nick, peer.line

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
