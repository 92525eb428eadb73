"""The server side the zpel benchmarks share: one client on a loopback port
named in a file, its registration answered, and the channels it joins
echoed so that it opens their windows."""
import os, socket, sys


def accept_one(port_file):
    """Listens on a free loopback port, writes it to PORT_FILE and returns
    the first connection (within a minute)."""
    ls = socket.socket()
    ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    ls.bind(("127.0.0.1", 0))
    ls.listen(1)
    # The port shows whole or not at all.
    with open(port_file + ".tmp", "w") as f:
        f.write("%d\n" % ls.getsockname()[1])
    os.rename(port_file + ".tmp", port_file)
    ls.settimeout(60)
    c, _ = ls.accept()
    ls.close()
    return c


class Client:
    def __init__(self, port_file, timeout):
        self.sock = accept_one(port_file)
        self.sock.settimeout(timeout)
        self.buf = b""
        self.nick = b"bench"

    def line(self):
        """The next line from the client, without its line end."""
        while b"\n" not in self.buf:
            d = self.sock.recv(65536)
            if not d:
                sys.exit("client left")
            self.buf += d
        l, self.buf = self.buf.split(b"\n", 1)
        return l.rstrip(b"\r")

    def register(self):
        """Reads up to the client's USER and welcomes it (001, 376);
        registration comes first, so that clients join only once welcomed."""
        while True:
            l = self.line()
            if l.startswith(b"NICK "):
                self.nick = l.split()[1]
            if l.startswith(b"USER "):
                break
        self.sock.sendall(b":srv 001 " + self.nick + b" :Welcome\r\n:srv 376 " +
                          self.nick + b" :End of MOTD\r\n")

    def await_joins(self, channels):
        """Echoes each JOIN until the client is in all CHANNELS."""
        joined = set()
        while not channels <= joined:
            words = self.line().split()
            if len(words) > 1 and words[0] == b"JOIN":
                for ch in words[1].lstrip(b":").split(b","):
                    if ch.decode() not in joined:
                        joined.add(ch.decode())
                        self.sock.sendall(b":" + self.nick + b"!b@example.net JOIN :" + ch + b"\r\n")
