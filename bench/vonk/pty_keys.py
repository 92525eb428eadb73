#!/usr/bin/env python3
"""Runs a terminal program in a pseudo-terminal and types into it the way a
person does: waits for each text in its output, then sends the keys that
follow it; ends when the program exits.

usage: pty_keys.py [WAIT KEYS]... -- COMMAND [ARGS]...   (KEYS: "\\n" etc.)
"""
import fcntl, os, pty, select, signal, struct, sys, termios, time

cut = sys.argv.index("--")
steps, command = sys.argv[1:cut], sys.argv[cut + 1:]
pairs = [(steps[i].encode(), steps[i + 1].encode().decode("unicode_escape").encode("latin-1"))
         for i in range(0, len(steps), 2)]
pid, fd = pty.fork()
if pid == 0:
    os.environ.update(TERM="xterm", LINES="24", COLUMNS="80")
    os.execvp(command[0], command)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
seen = b""
deadline = time.time() + float(os.environ.get("PTY_KEYS_TIMEOUT", "600"))
# what the program showed last, when the wait is given up
def give_up(*_):
    sys.stderr.write("pty_keys: last output: %r\n" % seen[-600:])
    sys.exit("pty_keys: timed out waiting for %r" % (pairs[0][0] if pairs else b"the end"))
signal.signal(signal.SIGTERM, give_up)
while True:
    if time.time() > deadline:
        give_up()
    if not select.select([fd], [], [], 1)[0]:
        continue
    try:
        data = os.read(fd, 65536)
    except OSError:
        break
    if not data:
        break
    seen += data
    while pairs and pairs[0][0] in seen:
        seen = seen[seen.index(pairs[0][0]) + len(pairs[0][0]):]
        os.write(fd, pairs.pop(0)[1])
    seen = seen[-4096:]
_, status = os.waitpid(pid, 0)
if pairs:
    sys.exit("pty_keys: the program ended before %r" % pairs[0][0])
sys.exit(os.waitstatus_to_exitcode(status))
