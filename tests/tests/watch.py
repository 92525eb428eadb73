#!/usr/bin/env python3
# Watches directories (not their subdirectories) with inotify and prints one
# line "DIR/NAME" for each file made, written or moved there, until it gets
# SIGTERM.  "ready" on the first line once the watches are set.
# usage: watch.py DIR...
import ctypes
import os
import signal
import struct
import sys

IN_MODIFY, IN_CLOSE_WRITE, IN_MOVED_TO, IN_CREATE = 0x2, 0x8, 0x80, 0x100

libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init1(os.O_CLOEXEC)
if fd < 0:
    sys.exit("watch.py: inotify_init1: " + os.strerror(ctypes.get_errno()))
dirs = {}
for d in sys.argv[1:]:
    if not os.path.isdir(d):
        continue
    wd = libc.inotify_add_watch(fd, d.encode(), IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE)
    if wd < 0:
        sys.exit("watch.py: watch " + d + ": " + os.strerror(ctypes.get_errno()))
    dirs[wd] = d
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
print("ready", flush=True)
while True:
    buf = os.read(fd, 65536)
    i = 0
    while i < len(buf):
        wd, _mask, _cookie, size = struct.unpack_from("iIII", buf, i)
        name = buf[i + 16:i + 16 + size].rstrip(b"\0").decode(errors="replace")
        print(dirs.get(wd, "?") + "/" + name, flush=True)
        i += 16 + size
