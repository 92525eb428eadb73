#!/usr/bin/env python3
"""A DCC peer on 127.0.0.1 for the zpel tests.

usage:
  dcc_peer.py get HOST PORT SIZE OUT [--stop N]
      connect, write what arrives to OUT, acknowledge each chunk with the
      4-byte running total until the sender's end; with --stop close after
      N bytes.  Checks that SIZE bytes arrived.
  dcc_peer.py put FILE OFFERFILE [--stop N]
      listen, write " ADDRESS PORT SIZE" (the offer's words) to OFFERFILE,
      send FILE (or its first N bytes, then close), read the
      acknowledgements: each 4 bytes, never above what was sent, rising,
      the last one the whole size.
  dcc_peer.py chat HOST PORT|listen:OFFERFILE STEP...
      a chat: "send:TEXT" sends TEXT and a newline, "expect:TEXT" waits
      for that line, "close" closes; at the end waits for the other side's
      close unless it closed itself.
Exits 0 when all checks hold, 1 with the reason on stderr, within 30 s.
"""
import os
import socket
import struct
import sys
import time

LIMIT = 30.0


def fail(why):
    print("dcc_peer: " + why, file=sys.stderr)
    sys.exit(1)


def listen(offerfile, size):
    srv = socket.socket()
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    srv.settimeout(LIMIT)
    addr, port = srv.getsockname()
    packed = struct.unpack("!I", socket.inet_aton(addr))[0]
    with open(offerfile + ".tmp", "w") as f:
        f.write(f" {packed} {port} {size}\n")

    os.rename(offerfile + ".tmp", offerfile)
    conn, _ = srv.accept()
    srv.close()
    conn.settimeout(LIMIT)
    return conn


def get(host, port, size, out, stop):
    s = socket.create_connection((host, port), timeout=LIMIT)
    total = 0
    with open(out, "wb") as f:
        while True:
            data = s.recv(65536)
            if not data:
                break
            if stop is not None and total + len(data) >= stop:
                data = data[: stop - total]
            f.write(data)
            total += len(data)
            if stop is not None and total >= stop:
                s.close()
                return
            s.sendall(struct.pack("!I", total & 0xFFFFFFFF))
    if total != size:
        fail(f"got {total} bytes of {size}")


def put(path, offerfile, stop):
    data = open(path, "rb").read()
    if stop is not None:
        data = data[:stop]
    conn = listen(offerfile, len(open(path, "rb").read()))
    conn.sendall(data)
    if stop is not None:
        conn.close()
        return
    acks = b""
    last = -1
    while True:
        chunk = conn.recv(4096)
        if not chunk:
            break
        acks += chunk
        while len(acks) >= 4:
            (n,) = struct.unpack("!I", acks[:4])
            acks = acks[4:]
            if n <= last or n > len(data):
                fail(f"acknowledgement {n} after {last} of {len(data)}")
            last = n
            if n == len(data) & 0xFFFFFFFF:
                conn.close()
                return
    if acks:
        fail(f"{len(acks)} stray acknowledgement bytes")
    fail(f"closed with the last acknowledgement {last} of {len(data)}")


def chat(host, where, steps):
    if where.startswith("listen:"):
        conn = listen(where[len("listen:"):], 0)
    else:
        conn = socket.create_connection((host, int(where)), timeout=LIMIT)
    buf = b""
    deadline = time.monotonic() + LIMIT
    for step in steps:
        if step.startswith("send:"):
            conn.sendall(step[5:].encode() + b"\r\n")
        elif step.startswith("expect:"):
            want = step[7:].encode()
            while True:
                lines = buf.split(b"\n")
                if want in lines[:-1]:
                    buf = b"\n".join(lines[lines.index(want) + 1:])
                    break
                if time.monotonic() > deadline:
                    fail(f"no line {want!r} in {buf!r}")
                data = conn.recv(4096)
                if not data:
                    fail(f"closed before {want!r}; had {buf!r}")
                buf += data
        elif step == "close":
            conn.close()
            return
    while conn.recv(4096):
        pass


def main():
    args = sys.argv[1:]
    stop = None
    if "--stop" in args:
        i = args.index("--stop")
        stop = int(args[i + 1])
        del args[i : i + 2]
    if args[0] == "get":
        get(args[1], int(args[2]), int(args[3]), args[4], stop)
    elif args[0] == "put":
        put(args[1], args[2], stop)
    elif args[0] == "chat":
        chat(args[1], args[2], args[3:])
    else:
        fail("usage")


if __name__ == "__main__":
    main()
