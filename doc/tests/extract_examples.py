#!/usr/bin/env python3
"""Writes every runnable example of the README and the doc pages into a
directory, one file per example: NNN.MODE.sh, whose first line names where
it came from.  Runnable are the fenced blocks marked "sh" (MODE plain),
"sh x" (an X program: x) and "sh tty" (a terminal program: tty), and the
"try" column of the README's table of programs, whose mode follows the
"needs" column.  Any other block ("text", "zsl", ...) is not run; a "sh"
block with another word after it is an error, so a typo cannot hide one."""
import pathlib
import re
import sys

MODES = {"": "plain", "x": "x", "tty": "tty"}


def blocks(path):
    lines = path.read_text(encoding="utf-8").split("\n")
    i = 0
    while i < len(lines):
        m = re.match(r"^```(\S*)\s*(.*?)\s*$", lines[i])
        if not m:
            i += 1
            continue
        lang, word = m.group(1), m.group(2)
        start = i + 1
        i += 1
        body = []
        while i < len(lines) and not lines[i].startswith("```"):
            body.append(lines[i])
            i += 1
        i += 1
        if lang != "sh":
            continue
        if word not in MODES:
            sys.exit(f"{path}:{start}: unknown example mode {word!r}")
        yield start, MODES[word], "\n".join(body) + "\n"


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
        yield n, mode, m.group(1) + "\n"


def main():
    source, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    pages = [source / "README.md"] + sorted((source / "doc").glob("*.md"))
    count = 0
    for page in pages:
        found = list(blocks(page))
        if page.name == "README.md":
            found += list(table_commands(page))
        for line, mode, text in found:
            count += 1
            rel = page.relative_to(source)
            (out / f"{count:03d}.{mode}.sh").write_text(f"# {rel}:{line}\n{text}")
    print(count)


main()
