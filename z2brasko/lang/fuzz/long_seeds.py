#!/usr/bin/env python3
"""Writes the long and deep ZSL seeds into the directory given: an operator
chain far longer than the parser's stack and nesting up to that stack, made
at fuzzing time so that the tree keeps no megabyte files."""
import os
import sys

d = sys.argv[1]
seeds = {
    "chain": "(" + " + ".join(["1"] * 160000) + ")",
    "mixed-chain": "(" + " - ".join(["x * 2", "\"s\"", "[1]"] * 40000) + ")",
    "logical-chain": "(" + " && ".join(["true"] * 50000) + ")",
    "deep-list": "[" * 4900 + "]" * 4900,
    "deep-parens": "(" * 4000 + "1" + ")" * 4000,
    "deep-blocks": "{ " * 2400 + "}" * 2400,
    "long-map": "$[" + ", ".join('"k%d": %d' % (i, i) for i in range(50000)) + "]",
}
for name, text in seeds.items():
    with open(os.path.join(d, "long-" + name), "w") as f:
        f.write(text)
