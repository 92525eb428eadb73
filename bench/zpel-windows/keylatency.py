#!/usr/bin/env python3
"""Key-to-wire latency of an IRC client: a one-client IRC server on loopback
that, once the client registered, has N lines typed into it and times each
from the Return key to its PRIVMSG arriving.

usage: keylatency.py PORT-FILE N TARGET TYPE-CMD KEY-CMD [READY-CMD]

TYPE-CMD gets the text to type as its last argument; KEY-CMD sends Return;
both are shell command lines.  READY-CMD runs once after registration (to
open a query window, say).  Prints the median, 90th percentile and maximum
in milliseconds from the start of KEY-CMD, the median time KEY-CMD itself
took and the median from its end to the line's arrival.
"""
import os
import queue
import select
import shlex
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "zpel-wire"))
from irc_peer import accept_one


def main():
    port_file, n, target, type_cmd, key_cmd = sys.argv[1:6]
    ready_cmd = sys.argv[6] if len(sys.argv) > 6 else ""
    n = int(n)
    c = accept_one(port_file)
    buf = b""

    def lines(timeout):
        nonlocal buf
        end = time.monotonic() + timeout
        while True:
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                yield line.rstrip(b"\r")
            left = end - time.monotonic()
            if left <= 0 or not select.select([c], [], [], left)[0]:
                raise SystemExit("keylatency: client silent")
            d = c.recv(65536)
            if not d:
                raise SystemExit("keylatency: client left")
            buf += d

    nick = b"bench"
    for line in lines(30):
        w = line.split(b" ")
        if w[0] == b"CAP" and len(w) > 1 and w[1] == b"LS":
            c.sendall(b":srv CAP * LS :\r\n")  # no capabilities
        if w[0] == b"NICK" and len(w) > 1:
            nick = w[1]
        if w[0] == b"USER":
            break
    c.sendall(b":srv 001 " + nick + b" :Welcome\r\n:srv 376 " + nick + b" :End of MOTD\r\n")
    if ready_cmd:
        subprocess.run(ready_cmd, shell=True, check=True)
    time.sleep(1)  # the client settles after registering
    # A reader thread stamps each line as it arrives, so a line that comes
    # while the key command still runs is timed right.
    want = ("PRIVMSG %s :" % target).encode()
    arrivals = queue.Queue()

    def reader():
        for line in lines(600):
            if line.startswith(want):
                arrivals.put((time.monotonic(), line))

    threading.Thread(target=reader, daemon=True).start()
    waits, keys, afters = [], [], []
    for i in range(n):
        text = "line %d of the latency run" % i
        subprocess.run(type_cmd + " " + shlex.quote(text), shell=True, check=True)
        t0 = time.monotonic()
        subprocess.run(key_cmd, shell=True, check=True)
        t1 = time.monotonic()
        keys.append(t1 - t0)
        while True:
            at, line = arrivals.get(timeout=10)
            if line.endswith(text.encode()):
                waits.append(at - t0)
                afters.append(at - t1)
                break
    waits.sort()
    ms = [w * 1000 for w in waits]
    print("median %.2f ms, p90 %.2f ms, max %.2f ms over %d lines; key command %.2f ms, "
          "arrival after its end %.2f ms (medians)" %
          (statistics.median(ms), ms[int(len(ms) * 0.9) - 1], ms[-1], len(ms),
           statistics.median(keys) * 1000, statistics.median(afters) * 1000))
    c.sendall(b"ERROR :done\r\n")
    c.close()


if __name__ == "__main__":
    main()
