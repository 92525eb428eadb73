#!/usr/bin/env python3
"""Feeds articles to the news server on 127.0.0.1:119 by streaming (TAKETHIS).

usage: newsfeed.py FILE    (or - for standard input)

One article a line, tab-separated: GROUP MSGID SUBJECT REFERENCES AGE FROM,
AGE in seconds before now ("-" for an empty field).  Every article must be
accepted; the count is printed at the end.
"""
import email.utils, socket, sys, time

def main():
    src = sys.stdin if sys.argv[1] == "-" else open(sys.argv[1], encoding="latin-1")
    s = socket.create_connection(("127.0.0.1", 119), 30)
    rd = s.makefile("rb")
    def status():
        return rd.readline().decode("latin-1").rstrip("\r\n")
    if not status().startswith("2"):
        sys.exit("newsfeed: no greeting")
    s.sendall(b"MODE STREAM\r\n")
    if not status().startswith("203"):
        sys.exit("newsfeed: no streaming")
    now = time.time()
    pending, sent, out = 0, 0, []
    def collect(n):
        for _ in range(n):
            r = status()
            if not r.startswith("239"):
                sys.exit("newsfeed: " + r)
    for line in src:
        line = line.rstrip("\n")
        if not line:
            continue
        group, mid, subject, refs, age, frm = (line.split("\t") + ["-"] * 6)[:6]
        hdr = ["Path: feeder", "From: " + (frm if frm != "-" else "feeder@localdomain"),
               "Newsgroups: " + group, "Subject: " + (subject if subject != "-" else ""),
               "Message-ID: " + mid,
               "Date: " + email.utils.formatdate(now - float(age if age != "-" else 0)),
               "Approved: feeder@localdomain"]
        if refs != "-":
            hdr.append("References: " + refs)
        body = hdr + ["", "Body of " + mid + ".", "."]
        out.append(("TAKETHIS %s\r\n" % mid + "\r\n".join(body) + "\r\n").encode("latin-1"))
        pending += 1
        sent += 1
        if pending >= 200:
            s.sendall(b"".join(out))
            out = []
            collect(pending)
            pending = 0
    if out:
        s.sendall(b"".join(out))
    collect(pending)
    s.sendall(b"QUIT\r\n")
    print(sent)

main()
