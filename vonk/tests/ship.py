#!/usr/bin/env python3
"""Writes a file in the ship encoding, as article bodies for the reader's e.

usage: ship.py [-f] [--parts N] [--bad-crc] NAME INPUT PREFIX

-f is the 6/7-bit mode ("$ f" blocks), else base 85 ("$" blocks).  The
encoded data (the input and its CRC-32, lowest byte first) is split over N
bodies, PREFIX1 .. PREFIXN: the first starts "ship NAME", the others
"cont COUNT NAME" with the bytes sent so far; all but the last end "more",
the last "end".  --bad-crc flips one bit of the data after the CRC was
taken.  Used only by the tests.
"""
import argparse, struct, zlib

SAFE = ('{"#$%&\'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ_'
        "abcdefghijklmnopqrstuvwxyz}")
WIDTH = 60


def base85(stream):
    """(characters, bytes sent once they are read) per line: 4 bytes give
    5 characters, lowest digit first; a last group of k bytes k + 1."""
    out = []
    per_line = WIDTH // 5 * 4
    for at in range(0, len(stream), per_line):
        line = ""
        for g in range(at, min(at + per_line, len(stream)), 4):
            chunk = stream[g:g + 4]
            v = int.from_bytes(chunk, "little")
            for _ in range(5 if len(chunk) == 4 else len(chunk) + 1):
                line += SAFE[v % 85]
                v //= 85
        out.append((line, min(at + per_line, len(stream))))
    return out


def sixseven(stream):
    """The bits lowest first: 7 bits below 22 or from 64 to 85 take one
    character (the second kind less 42), else 6 bits plus 22."""
    bits, have, at, used = 0, 0, 0, 0
    total = 8 * len(stream)
    out, line = [], ""
    while used < total:
        while have < 7 and at < len(stream):
            bits |= stream[at] << have
            have += 8
            at += 1
        x = bits & 127
        if x < 22:
            line, n = line + SAFE[x], 7
        elif 64 <= x < 86:
            line, n = line + SAFE[x - 42], 7
        else:
            line, n = line + SAFE[(x & 63) + 22], 6
        bits >>= n
        have -= n
        used += n
        if len(line) == WIDTH or used >= total:
            # a byte begun on this line counts as sent
            out.append((line, min(len(stream), (used + 7) // 8)))
            line = ""
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("-f", action="store_true")
    ap.add_argument("--parts", type=int, default=1)
    ap.add_argument("--bad-crc", action="store_true")
    ap.add_argument("name")
    ap.add_argument("input")
    ap.add_argument("prefix")
    a = ap.parse_args()
    data = bytearray(open(a.input, "rb").read())
    crc = zlib.crc32(data)
    if a.bad_crc:
        data[len(data) // 2] ^= 1
    lines = (sixseven if a.f else base85)(bytes(data) + struct.pack("<I", crc))
    mark = "$ f" if a.f else "$"
    k = -(-len(lines) // a.parts)
    sent = 0
    for p in range(a.parts):
        chunk = lines[p * k:(p + 1) * k]
        head = "ship %s" % a.name if p == 0 else "cont %d %s" % (sent, a.name)
        tail = "end" if p == a.parts - 1 else "more"
        body = [mark, head] + [l for l, _ in chunk] + [mark, tail]
        sent = chunk[-1][1]
        with open("%s%d" % (a.prefix, p + 1), "w") as f:
            f.write("\n".join(body))


main()
