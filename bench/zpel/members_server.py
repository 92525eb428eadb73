#!/usr/bin/env python3
"""Server side of the member-list memory benchmark: one client, welcomed;
once CONTROL/join exists it is put into #big (a JOIN it did not ask for,
as a server does on a forced join) with a NAMES reply of MEMBERS nicks,
then, once CONTROL/refresh exists (the size after the join is taken by
then), gets REFRESHES more full NAMES replies.  After each stage it sends a
PING and, at the PONG, creates CONTROL/joined or CONTROL/refreshed.

usage: members_server.py PORT-FILE MEMBERS REFRESHES CONTROL-DIR
"""
import os, sys, time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "zpel-wire"))
from irc_peer import Client

port_file, members, refreshes, control = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
peer = Client(port_file, 600)
# irssi asks for the server's capabilities first and waits for the answer.
while True:
    l = peer.line()
    if l.startswith(b"CAP LS"):
        peer.sock.sendall(b":srv CAP * LS :\r\n")
    elif l.startswith(b"NICK "):
        peer.nick = l.split()[1].lstrip(b":")
    elif l.startswith(b"USER "):
        break
nick = peer.nick
peer.sock.sendall(b":srv 001 " + nick + b" :Welcome\r\n:srv 376 " + nick + b" :End of MOTD\r\n")
open(os.path.join(control, "registered"), "w").close()
names = [b"@op"] + [b"m%05d" % i for i in range(members - 1)] + [nick]


def names_reply():
    out = []
    for i in range(0, len(names), 30):
        out.append(b":srv 353 " + nick + b" = #big :" + b" ".join(names[i:i + 30]) + b"\r\n")
    out.append(b":srv 366 " + nick + b" #big :End of NAMES list\r\n")
    return b"".join(out)


def sync(token, mark):
    """A PING; the stage is done when its PONG comes (what the client sent
    meanwhile, such as its own NAMES or WHO, is read and left unanswered)."""
    peer.sock.sendall(b"PING :" + token + b"\r\n")
    while True:
        l = peer.line()
        if l.startswith(b"PONG") and token in l:
            break
    open(os.path.join(control, mark), "w").close()


def wait_for(name):
    while not os.path.exists(os.path.join(control, name)):
        time.sleep(0.05)


wait_for("join")
peer.sock.sendall(b":" + nick + b"!b@example.net JOIN :#big\r\n" + names_reply())
sync(b"joined", "joined")
wait_for("refresh")
for i in range(refreshes):
    peer.sock.sendall(names_reply())
    sync(b"r%d" % i, "refreshed.%d" % i)
open(os.path.join(control, "refreshed"), "w").close()
try:
    while peer.line() is not None:
        pass
except (SystemExit, OSError):
    pass
