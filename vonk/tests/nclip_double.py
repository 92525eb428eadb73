#!/usr/bin/env python3
"""A stand-in for the filter program speaking the reader's pipe protocol.

NCLIP_MODE picks its behaviour: ok, oldversion, len300, nonul, die,
quitfail.  NCLIP_LOG names a file that gets each received message's code
and arguments, one per line.  In ok mode an odd article number is rejected
with score -5, an even one accepted with score 7; the command "good" is
answered 'O', any other 'E'.  NCLIP_SEEN names a file that gets, for each
article judged, its number, its Message-ID line and its last line as the
file handed over holds them.  NCLIP_DELAY is a pause in seconds before each
answer to an article; NCLIP_ANSWERED names a file that gets the article's
number once its answer is sent.
"""
import os
import sys
import time

mode = os.environ.get("NCLIP_MODE", "ok")
log = os.environ.get("NCLIP_LOG")
seen = os.environ.get("NCLIP_SEEN")
inp = sys.stdin.buffer
out = sys.stdout.buffer


def send(letter, args, length=None):
    body = b"".join(a.encode() + b"\0" for a in args)
    if mode == "nonul" and letter in "AR":
        body = body.rstrip(b"\0")
    n = len(body) if length is None else length
    out.write(b"F" + letter.encode() + b"      \0 " + b"%03d" % n + b"\0")
    out.write(body if length is None else b"x" * length)
    out.flush()


def receive():
    head = inp.read(14)
    if len(head) < 14:
        sys.exit(0)
    n = int(head[10:13])
    body = inp.read(n)
    args = [a.decode() for a in body.split(b"\0")[:-1]]
    code = head[:2].decode()
    if log:
        with open(log, "a") as f:
            f.write(" ".join([code] + args) + "\n")
    return code, args


send("O", [])
while True:
    code, args = receive()
    if code == "CV":
        send("V", ["V099" if mode == "oldversion" else "V100"])
        if mode == "die":
            sys.exit(0)
    elif code == "CA":
        if seen:
            with open(args[3], encoding="latin-1") as f:
                lines = f.read().splitlines()
            mid = [l for l in lines if l.startswith("Message-ID:")]
            with open(seen, "a") as f:
                f.write("%s %s / %s\n" % (args[1], mid[0] if mid else "-", lines[-1] if lines else "-"))
        time.sleep(float(os.environ.get("NCLIP_DELAY", "0")))
        if mode == "len300":
            send("A", [], length=300)
        elif int(args[1]) % 2:
            send("R", ["-5"])
        else:
            send("A", ["7"])
        if os.environ.get("NCLIP_ANSWERED"):
            with open(os.environ["NCLIP_ANSWERED"], "a") as f:
                f.write("%s\n" % args[1])
    elif code == "CP":
        send("O" if args[0] == "good" else "E", [])
    elif code == "CQ":
        send("E" if mode == "quitfail" else "O", ["bye"])
        sys.exit(0)
