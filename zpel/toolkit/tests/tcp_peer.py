#!/usr/bin/env python3
"""Loopback peer for the socket tests.

  tcp_peer.py send PORT N   connect, send N bytes at once, wait for EOF
  tcp_peer.py recv PORT     connect, print the number of bytes until EOF
  tcp_peer.py twice PORT    connect once (kept), then print "refused" or
                            "accepted" for a second connect
  tcp_peer.py full          listen with a full accept queue, print the port,
                            wait for stdin to close
Every wait is bounded (10 s)."""
import socket
import sys
import time

def connect(port):
    s = socket.create_connection(("127.0.0.1", int(port)), timeout=10)
    return s

def main():
    mode = sys.argv[1]
    if mode == "send":
        s = connect(sys.argv[2])
        s.sendall(b"y" * int(sys.argv[3]))
        s.shutdown(socket.SHUT_WR)
        while s.recv(65536):
            pass
    elif mode == "recv":
        s = connect(sys.argv[2])
        total = 0
        while True:
            b = s.recv(1 << 20)
            if not b:
                break
            total += len(b)
        print(total, flush=True)
    elif mode == "twice":
        first = connect(sys.argv[2])
        # The accept happens on the peer's next turn of its event loop.
        deadline = time.time() + 10
        result = "accepted"
        while time.time() < deadline:
            try:
                extra = connect(sys.argv[2])
                extra.close()
                time.sleep(0.05)
            except (ConnectionRefusedError, ConnectionResetError):
                # Reset: the listener closed while this connect was under
                # way (its handshake already answered); no more is taken.
                result = "refused"
                break
        print(result, flush=True)
        first.close()
    elif mode == "full":
        srv = socket.socket()
        srv.bind(("127.0.0.1", 0))
        srv.listen(0)
        port = srv.getsockname()[1]
        held = []
        for _ in range(3):
            c = socket.socket()
            c.setblocking(False)
            c.connect_ex(("127.0.0.1", port))
            held.append(c)
        time.sleep(0.2)
        print(port, flush=True)
        sys.stdin.read()
    else:
        sys.exit(2)

main()
