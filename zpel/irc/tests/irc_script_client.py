#!/usr/bin/env python3
"""A plain IRC client that plays a script against a server.

usage: irc_script_client.py HOST PORT NICK SCRIPT LOG [SECONDS]

Registers as NICK, answers PINGs, writes every received line to LOG and
runs SCRIPT line by line: "send LINE" sends LINE ("\\x01" is the CTCP
byte), "expect TEXT" waits for a received line containing TEXT, "touch FILE"
creates FILE, "waitfile FILE" waits until it exists,
"poll TEXT|LINE" sends LINE until a received line contains TEXT.  Exits 0 at the end of the script, 1 when SECONDS (default
30) pass first.
"""
import socket
import sys
import time


def main():
    host, port, nick, script, log = sys.argv[1:6]
    limit = float(sys.argv[6]) if len(sys.argv) > 6 else 30.0
    deadline = time.monotonic() + limit
    s = socket.create_connection((host, int(port)), timeout=limit)
    s.sendall(f"NICK {nick}\r\nUSER {nick} 0 * :{nick}\r\n".encode())
    buf = b""
    seen = []
    out = open(log, "wb", buffering=0)

    def wait_for(text, within=None):
        nonlocal buf
        pos = 0
        until = deadline if within is None else min(deadline, time.monotonic() + within)
        while True:
            for i in range(pos, len(seen)):
                if text in seen[i]:
                    del seen[: i + 1]
                    return True
            pos = len(seen)
            if time.monotonic() >= until:
                return False
            s.settimeout(max(0.05, until - time.monotonic()))
            try:
                chunk = s.recv(4096)
            except socket.timeout:
                return False
            if not chunk:
                return False
            buf += chunk
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                line = line.rstrip(b"\r")
                out.write(line + b"\n")
                if line.startswith(b"PING "):
                    s.sendall(b"PONG " + line[5:] + b"\r\n")
                seen.append(line)

    if not wait_for(b" 001 "):
        return 1
    for step in open(script, "rb").read().splitlines():
        word, _, arg = step.partition(b" ")
        arg = arg.replace(b"\\x01", b"\x01")
        if word == b"send":
            s.sendall(arg + b"\r\n")
        elif word == b"expect":
            if not wait_for(arg):
                out.write(b"!! timed out waiting for " + arg + b"\n")
                return 1
        elif word == b"poll":
            text, _, line = arg.partition(b"|")
            while True:
                s.sendall(line + b"\r\n")
                if wait_for(text, 0.3):
                    break
                if time.monotonic() >= deadline:
                    out.write(b"!! timed out polling for " + text + b"\n")
                    return 1
        elif word == b"waitfile":
            import os
            while not os.path.exists(arg):
                if time.monotonic() >= deadline:
                    out.write(b"!! timed out waiting for " + arg + b"\n")
                    return 1
                time.sleep(0.05)
        elif word == b"touch":
            open(arg, "wb").close()
    s.sendall(b"QUIT :done\r\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
