#!/usr/bin/env python3
# Stands in for the routing daemon: receives datagrams on 127.0.0.1:520 and
# writes each as "SOURCE-PORT HEX" to OUT, until COUNT arrived or SECONDS passed.
# usage: udp-receiver.py OUT READY-FILE COUNT SECONDS
import socket, sys, time

out, ready, count, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 520))
open(ready, "w").close()
deadline = time.time() + seconds
with open(out, "w") as f:
    got = 0
    while got < count:
        left = deadline - time.time()
        if left <= 0:
            break
        s.settimeout(left)
        try:
            data, peer = s.recvfrom(65536)
        except socket.timeout:
            break
        f.write("%d %s\n" % (peer[1], data.hex()))
        f.flush()
        got += 1
