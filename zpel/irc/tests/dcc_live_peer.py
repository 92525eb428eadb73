#!/usr/bin/env python3
"""The other user of the zpel DCC live test: an IRC client on ngircd that
makes DCC offers to zpel and takes zpel's, with the DCC side on 127.0.0.1.

usage: dcc_live_peer.py PORT NICK TARGET WORK SIZE...

Registers as NICK and waits for WORK/zpel.registered; then, touching
WORK/<step> files for the GUI side to follow: makes two offers that zpel
must refuse without asking (a file named "../.evil" and a chat on port 80),
then a chat offer ("chat.up" once connected; expects "hi peer" and
"<== waves", says "bye", closes: "chat.done"), one file offer per SIZE of WORK/data.SIZE once
"ready.SIZE" exists ("file.SIZE" when offered, "file.SIZE.done" when
acknowledged to the last byte), an INVITE to #dcc once "ready.invite"
exists, and takes zpel's chat offer (the NOTICE first,
"zpel.listen" holding the port; connects once "listen.checked" exists,
expects "from zpel", says "bye"), then two chat offers that must see no
connection once "answered.cancel" and "answered.message" exist.  Every
line received is logged to WORK/peer.log.  Exits 0 when all holds, 1 with
the reason on stderr, within 90 s.
"""
import os
import socket
import struct
import sys
import time

DEADLINE = time.monotonic() + 90


def fail(why):
    print("dcc_live_peer: " + why, file=sys.stderr)
    sys.exit(1)


def left():
    return max(0.05, DEADLINE - time.monotonic())


class Irc:
    def __init__(self, port, nick, log):
        self.s = socket.create_connection(("127.0.0.1", port), timeout=left())
        self.buf = b""
        self.log = open(log, "wb", buffering=0)
        self.send(f"NICK {nick}")
        self.send(f"USER {nick} 0 * :{nick}")
        self.wait(lambda l: b" 001 " in l)

    def send(self, line):
        self.s.sendall(line.encode("latin-1") + b"\r\n")

    def wait(self, match):
        while True:
            while b"\n" in self.buf:
                line, self.buf = self.buf.split(b"\n", 1)
                line = line.rstrip(b"\r")
                self.log.write(line + b"\n")
                if line.startswith(b"PING"):
                    self.s.sendall(b"PONG" + line[4:] + b"\r\n")
                elif match(line):
                    return line
            self.s.settimeout(left())
            data = self.s.recv(4096)
            if not data:
                fail("IRC connection closed")
            self.buf += data


def touch(work, name):
    open(os.path.join(work, name), "w").close()


def wait_file(path):
    while not os.path.exists(path):
        if time.monotonic() > DEADLINE:
            fail("no " + path)
        time.sleep(0.05)


def listener():
    srv = socket.socket()
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    srv.settimeout(left())
    return srv, srv.getsockname()[1]


def lines_until(conn, want, buf=b""):
    while True:
        lines = buf.split(b"\n")
        if want in lines[:-1]:
            return b"\n".join(lines[lines.index(want) + 1 :])
        conn.settimeout(left())
        data = conn.recv(4096)
        if not data:
            fail(f"closed before {want!r}; had {buf!r}")
        buf += data


LOOPBACK = struct.unpack("!I", socket.inet_aton("127.0.0.1"))[0]


def main():
    port, nick, target, work = sys.argv[1:5]
    sizes = [int(s) for s in sys.argv[5:]]
    irc = Irc(int(port), nick, os.path.join(work, "peer.log"))
    wait_file(os.path.join(work, "zpel.registered"))

    evil, evil_port = listener()
    evil.setblocking(False)
    irc.send(f"PRIVMSG {target} :\x01DCC SEND ../.evil {LOOPBACK} {evil_port} 5\x01")
    irc.send(f"PRIVMSG {target} :\x01DCC CHAT chat {LOOPBACK} 80\x01")

    srv, p = listener()
    irc.send(f"PRIVMSG {target} :\x01DCC CHAT chat {LOOPBACK} {p}\x01")
    conn, _ = srv.accept()
    srv.close()
    conn.sendall(b"hello zpel\r\n")
    touch(work, "chat.up")
    rest = lines_until(conn, b"hi peer")
    lines_until(conn, b"<== waves", rest)
    conn.sendall(b"bye\n")
    conn.close()
    touch(work, "chat.done")

    for size in sizes:
        data = open(os.path.join(work, f"data.{size}"), "rb").read()
        wait_file(os.path.join(work, f"ready.{size}"))
        srv, p = listener()
        irc.send(f"PRIVMSG {target} :\x01DCC SEND data.{size} {LOOPBACK} {p} {size}\x01")
        touch(work, f"file.{size}")
        conn, _ = srv.accept()
        srv.close()
        conn.sendall(data)
        acks, last = b"", -1
        while last != size:
            conn.settimeout(left())
            chunk = conn.recv(4096)
            if not chunk:
                fail(f"closed at acknowledgement {last} of {size}")
            acks += chunk
            while len(acks) >= 4:
                (n,) = struct.unpack("!I", acks[:4])
                acks = acks[4:]
                if n <= last or n > size:
                    fail(f"acknowledgement {n} after {last} of {size}")
                last = n
        conn.close()
        touch(work, f"file.{size}.done")

    try:
        evil.accept()
        fail("zpel connected to a refused offer")
    except BlockingIOError:
        pass

    wait_file(os.path.join(work, "ready.invite"))
    irc.send(f"INVITE {target} #dcc")
    notice = irc.wait(lambda l: b"NOTICE " + nick.encode() in l)
    if not notice.endswith(b":Initiating DCC Chat (127.0.0.1)"):
        fail(f"announcement {notice!r}")
    offer = irc.wait(lambda l: b"\x01DCC CHAT chat " in l)
    words = offer.split(b"\x01")[1].split()
    addr, p = int(words[3]), int(words[4])
    if addr != LOOPBACK:
        fail(f"offered address {addr}")
    with open(os.path.join(work, "zpel.listen.tmp"), "w") as f:
        f.write(f"{p}\n")
    os.rename(os.path.join(work, "zpel.listen.tmp"), os.path.join(work, "zpel.listen"))
    wait_file(os.path.join(work, "listen.checked"))
    conn = socket.create_connection(("127.0.0.1", p), timeout=left())
    lines_until(conn, b"from zpel")
    conn.sendall(b"bye\n")
    conn.close()

    # Offers answered with Cancel and with Message: no connection either way.
    for answer in ("cancel", "message"):
        srv, p = listener()
        srv.setblocking(False)
        irc.send(f"PRIVMSG {target} :\x01DCC CHAT chat {LOOPBACK} {p}\x01")
        wait_file(os.path.join(work, "answered." + answer))
        try:
            srv.accept()
            fail("zpel connected after " + answer)
        except BlockingIOError:
            pass
        srv.close()
    touch(work, "done")
    irc.send("QUIT :done")


if __name__ == "__main__":
    main()
