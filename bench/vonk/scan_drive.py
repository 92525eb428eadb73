#!/usr/bin/env python3
"""Drives vonk through a pseudo-terminal the way a person types: waits for
each text on the screen, then sends the keys that follow it; ends when vonk
exits.  Used by scan_bench.sh and extract_bench.sh to time whole sessions.

usage: [VONK_SWITCHES=...] scan_drive.py VONK HOME [WAIT KEYS]...
(KEYS: "\\n" etc. allowed; the switches default to -q)
"""
import os, pty, select, sys, time

vonk, home, steps = sys.argv[1], sys.argv[2], sys.argv[3:]
pairs = [(steps[i].encode(), steps[i + 1].encode().decode("unicode_escape").encode("latin-1"))
         for i in range(0, len(steps), 2)]
pid, fd = pty.fork()
if pid == 0:
    env = dict(os.environ, HOME=home, TERM="xterm", LINES="24", COLUMNS="80")
    env.setdefault("NNTPSERVER", "127.0.0.1")
    os.execve(vonk, [vonk] + os.environ.get("VONK_SWITCHES", "-q -T").split(), env)
import fcntl, struct, termios
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
seen = b""
everything = b""
deadline = time.time() + float(os.environ.get("SCAN_DRIVE_LIMIT", "300"))
while True:
    if time.time() > deadline:
        sys.stderr.write(everything.decode("latin-1") + "\n")
        sys.exit("scan_drive: timed out waiting for %r" % (pairs[0][0] if pairs else b"exit"))
    r, _, _ = select.select([fd], [], [], 1)
    if not r:
        continue
    try:
        data = os.read(fd, 65536)
    except OSError:
        break
    if not data:
        break
    seen += data
    everything = (everything + data)[-2000:]
    while pairs and pairs[0][0] in seen:
        seen = seen[seen.index(pairs[0][0]) + len(pairs[0][0]):]
        os.write(fd, pairs[0][1])
        pairs.pop(0)
_, status = os.waitpid(pid, 0)
if pairs:
    sys.stderr.write(everything.decode("latin-1") + "\n")
    sys.exit("scan_drive: vonk ended before %r" % pairs[0][0])
