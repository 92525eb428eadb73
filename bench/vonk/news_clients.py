#!/usr/bin/env python3
"""The network floor for the reader's benchmarks, and a list server.

  news_clients.py lines HOST NEWSRC  one connection, "list active G" for every
                                     group of the .newsrc, each read to "."
  news_clients.py list HOST          one connection, the whole LIST
  news_clients.py serve ACTIVE       a server on 127.0.0.2:119 that refuses
                                     single listings and serves ACTIVE as LIST
"""
import io, socket, sys, threading

class _AckingReader(io.RawIOBase):
    """The socket's receiving side, asking for quick acknowledgement again
    after every receive as the reader does: INN's 24 KB send buffer
    otherwise waits a delayed ACK each time it fills."""
    def __init__(self, s):
        self.s = s
    def readable(self):
        return True
    def readinto(self, b):
        n = self.s.recv_into(b)
        if n:
            self.s.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
        return n

class Conn:
    """A client connection that, like the reader, acknowledges replies at
    once (INN sends a listing's status and data in two segments)."""
    def __init__(self, host):
        self.s = socket.create_connection((host, 119))
        self.f = io.BufferedReader(_AckingReader(self.s), 65536)
        self.readline()
        self.send(b'MODE READER'); self.readline()
    def send(self, line):
        self.s.sendall(line + b'\r\n')
        self.s.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
    def readline(self):
        return self.f.readline()

def connect(host):
    return Conn(host)

def group(c, name):
    """GROUP NAME; returns (count, first, last) or exits on a refusal."""
    c.send(b'GROUP ' + name.encode())
    reply = c.readline().split()
    if not reply or reply[0] != b'211':
        sys.exit('GROUP %s: %r' % (name, b' '.join(reply)))
    return int(reply[1]), int(reply[2]), int(reply[3])

def multiline(c, command, ok):
    """Sends COMMAND; if the status starts with OK returns the data lines,
    dot-unstuffed and without their CRLF, else None."""
    c.send(command)
    if not c.readline().startswith(ok):
        return None
    lines = []
    for line in iter(c.f.readline, b'.\r\n'):
        if not line:
            sys.exit('connection closed')
        lines.append(line[1:-2] if line.startswith(b'.') else line[:-2])
    return lines

def quit(c):
    c.send(b'QUIT'); c.readline()

def listing(c):
    n = 0
    while c.readline() not in (b'.\r\n', b''):
        n += 1
    return n

def lines(host, newsrc):
    c = connect(host)
    for l in open(newsrc):
        name = l.split(':')[0]
        c.send(b'list active ' + name.encode())
        if c.readline().startswith(b'2'):
            listing(c)
    c.send(b'QUIT'); c.readline()

def whole(host):
    c = connect(host)
    c.send(b'LIST')
    c.readline()
    listing(c)
    c.send(b'QUIT'); c.readline()

def serve(active):
    body = b''.join(l.rstrip(b'\n') + b'\r\n' for l in open(active, 'rb')) + b'.\r\n'
    ls = socket.socket(); ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    ls.bind(('127.0.0.2', 119)); ls.listen(16)
    def client(c):
        f = c.makefile('rwb', buffering=65536)
        f.write(b'200 list server\r\n'); f.flush()
        for line in f:
            cmd = line.strip().upper()
            if cmd == b'MODE READER':
                f.write(b'200 reader\r\n')
            elif cmd == b'LIST':
                f.write(b'215 list follows\r\n' + body)
            elif cmd == b'QUIT':
                f.write(b'205 bye\r\n'); f.flush(); break
            else:
                f.write(b'500 What?\r\n')
            f.flush()
        c.close()
    while True:
        c, _ = ls.accept()
        threading.Thread(target=client, args=(c,), daemon=True).start()

if __name__ == '__main__':
    {'lines': lambda: lines(sys.argv[2], sys.argv[3]),
     'list': lambda: whole(sys.argv[2]),
     'serve': lambda: serve(sys.argv[2])}[sys.argv[1]]()
