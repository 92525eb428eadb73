#!/usr/bin/env python3
"""A plain IRC client that joins a channel and writes down what it sees.

usage: irc_watcher.py HOST PORT NICK CHANNEL LOG READY UNTIL [SECONDS]

Registers as NICK, joins CHANNEL, touches READY once the join is echoed,
answers PINGs, writes every received line to LOG and quits when a line
contains UNTIL (exit 0) or when SECONDS (default 30) have passed (exit 1).
"""
import socket
import sys
import time


def main():
    host, port, nick, channel, log, ready, until = sys.argv[1:8]
    limit = float(sys.argv[8]) if len(sys.argv) > 8 else 30.0
    deadline = time.monotonic() + limit
    s = socket.create_connection((host, int(port)), timeout=limit)
    s.sendall(f"NICK {nick}\r\nUSER {nick} 0 * :{nick}\r\n".encode())
    buf = b""
    with open(log, "wb") as out:
        while time.monotonic() < deadline:
            s.settimeout(max(0.1, deadline - time.monotonic()))
            try:
                chunk = s.recv(4096)
            except socket.timeout:
                break
            if not chunk:
                break
            buf += chunk
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                line = line.rstrip(b"\r")
                out.write(line + b"\n")
                out.flush()
                words = line.split(b" ")
                if words[0] == b"PING":
                    s.sendall(b"PONG " + b" ".join(words[1:]) + b"\r\n")
                elif len(words) > 1 and words[1] == b"001":
                    s.sendall(f"JOIN {channel}\r\n".encode())
                elif len(words) > 2 and words[1] == b"JOIN" and \
                        line.startswith(f":{nick}!".encode()):
                    open(ready, "w").close()
                if line.endswith(until.encode()):
                    s.sendall(b"QUIT :seen\r\n")
                    return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
