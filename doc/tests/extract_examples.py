#!/usr/bin/env python3
"""Writes every runnable example of the README and the doc pages into a
directory, one file per example: NNN.MODE.sh, whose first line names where
it came from.  Runnable are the fenced blocks marked "sh" (MODE plain),
"sh x" (an X program: x) and "sh tty" (a terminal program: tty), and the
"try" column of the README's table of programs, whose mode follows the
"needs" column.  A tty block may name its quit keys after "tty" (tmux
key names, "sh tty q" or "sh tty q q"): NNN.key holds them.  A plain block may be followed by
an "output" block, the standard output it must print: NNN.out holds it.
Any other block ("text", "zsl", ...) is not run; a "sh" block with another
word after it, or an "output" block after anything but a plain one, is an
error, so a typo cannot hide one."""
import pathlib
import re
import sys

MODES = {"": "plain", "x": "x", "tty": "tty"}


def fenced(path):
    """(line, language, words, body) of every fenced block of a page"""
    lines = path.read_text(encoding="utf-8").split("\n")
    i = 0
    while i < len(lines):
        m = re.match(r"^```(\S*)\s*(.*?)\s*$", lines[i])
        if not m:
            i += 1
            continue
        start = i + 1
        i += 1
        body = []
        while i < len(lines) and not lines[i].startswith("```"):
            body.append(lines[i])
            i += 1
        i += 1
        yield start, m.group(1), m.group(2).split(), "\n".join(body) + "\n"


def blocks(path):
    """(line, mode, text, quit key, output) of every runnable block"""
    last = None
    for start, lang, words, body in fenced(path):
        if lang == "output":
            if last is None or last[1] != "plain" or last[4] is not None:
                sys.exit(f"{path}:{start}: an output block follows no plain sh block")
            last = last[:4] + (body,)
            continue
        if last is not None:
            yield last
            last = None
        if lang != "sh":
            continue
        mode = MODES.get(words[0] if words else "")
        key = None
        if mode == "tty" and len(words) >= 2:
            key = " ".join(words[1:])
        elif mode is None or len(words) > 1:
            sys.exit(f"{path}:{start}: unknown example mode {' '.join(words)!r}")
        last = (start, mode, body, key, None)
    if last is not None:
        yield last


def cells(row):
    # a table row split at the bars that are not escaped
    parts = re.split(r"(?<!\\)\|", row.strip().strip("|"))
    return [p.strip().replace("\\|", "|") for p in parts]


def table_commands(path):
    lines = path.read_text(encoding="utf-8").split("\n")
    header = None
    for n, line in enumerate(lines, 1):
        if not line.startswith("|"):
            header = None
            continue
        row = cells(line)
        if header is None:
            header = [c.lower() for c in row]
            continue
        if "try" not in header or set(line) <= set("|-: "):
            continue
        try_cell = row[header.index("try")]
        needs = row[header.index("needs")] if "needs" in header else ""
        m = re.fullmatch(r"`(.*)`", try_cell)
        if not m:
            sys.exit(f"{path}:{n}: the try column holds no single command")
        # what the program needs first decides how its command is run
        first = re.split(r"[ ,(]", needs, 1)[0]
        mode = {"display": "x", "terminal": "tty"}.get(first, "plain")
        yield n, mode, m.group(1) + "\n", None, None


def main():
    source, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    pages = [source / "README.md"] + sorted((source / "doc").glob("*.md"))
    count = 0
    for page in pages:
        found = list(blocks(page))
        if page.name == "README.md":
            found += list(table_commands(page))
        for line, mode, text, key, output in found:
            count += 1
            rel = page.relative_to(source)
            (out / f"{count:03d}.{mode}.sh").write_text(f"# {rel}:{line}\n{text}")
            if key is not None:
                (out / f"{count:03d}.key").write_text(key + "\n")
            if output is not None:
                (out / f"{count:03d}.out").write_text(output)
    print(count)


main()
