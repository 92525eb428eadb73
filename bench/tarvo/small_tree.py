# Makes the benchmarks' tree of 1,000 small files under DIR: ten
# directories sub00..sub09 of a hundred 300-byte files f0000.txt..f0999.txt.
# usage: python3 small_tree.py DIR
import os
import sys

for d in range(10):
    sub = os.path.join(sys.argv[1], "sub%02d" % d)
    os.makedirs(sub)
    for f in range(d * 100, d * 100 + 100):
        with open(os.path.join(sub, "f%04d.txt" % f), "w") as out:
            out.write(("%04d" % f) * 75)
