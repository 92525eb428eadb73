#!/usr/bin/env python3
"""Times the reader, slrn and tin in tmux on the same group of the same server.

usage: peers_bench.py VONK WORKDIR GROUP RUNS
For each client, each run: a fresh home with the group subscribed, the
client started in its own tmux server (the start is the key, Enter at a
shell), the pane polled every 10 ms until its first screen is drawn, then
the key that opens the group's thread list and the poll until that list is
drawn; the client's peak resident size (VmHWM) is read there.  The
clients take turns run by run, in a rotating order, so that a busy machine
weighs on all alike; medians are printed.
"""
import os, re, shutil, statistics, subprocess, sys, time

vonk, work, group, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
sock = os.path.join(work, "tmux")

def tmux(*args):
    return subprocess.run(["tmux", "-S", sock] + list(args), capture_output=True,
                          text=True).stdout

def wait_for(pattern, limit=120):
    end, text = time.monotonic() + limit, re.compile(pattern)
    while time.monotonic() < end:
        if text.search(tmux("capture-pane", "-p", "-t", "c")):
            return time.monotonic()
        time.sleep(0.01)
    shown = tmux("capture-pane", "-p", "-t", "c")
    tmux("kill-server")  # the client would outlive the run otherwise
    sys.exit("peers_bench: no '%s' on the screen:\n%s" % (pattern, shown))

def hwm_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0

def home(name):
    h = os.path.join(work, "home-" + name)
    shutil.rmtree(h, ignore_errors=True)
    os.makedirs(os.path.join(h, ".tin"))
    for rc in (".newsrc", ".jnewsrc"):
        with open(os.path.join(h, rc), "w") as f:
            f.write("%s: \n" % group)
    # slrn asks before entering a group bigger than this, and ends at the
    # start unless it has a host name (with a domain) to post as
    with open(os.path.join(h, ".slrnrc"), "w") as f:
        f.write("set query_read_group_cutoff 0\nset hostname \"bench.localdomain\"\n")
    return h

# name: (command, first screen, key to the thread list, thread list), the
# screens as patterns
g = re.escape(group)
clients = {
    "vonk": ("%s -T -q" % vonk, r"read now\? \[\+ynq\]", "+", "-- Select threads"),
    "slrn": ("slrn --nntp -h 127.0.0.1 -f {h}/.jnewsrc", r"-\*-News Groups:", "Space",
             r"unread\] Group: " + g),
    "tin": ("tin -r -q -g 127.0.0.1", "Group Selection", "Enter", g + r" \(\d+B \d+\+"),
}
res = {n: ([], [], []) for n in clients}
names = list(clients)
for run in range(runs):
    for name in names[run % len(names):] + names[:run % len(names)]:
        cmd, first, key, listed = clients[name]
        h = home(name)
        t0 = time.monotonic()
        tmux("-f", "/dev/null", "new-session", "-d", "-s", "c", "-x", "100", "-y", "40",
             "exec env HOME=%s NNTPSERVER=127.0.0.1 TERM=xterm %s" % (h, cmd.format(h=h)))
        pid = int(tmux("list-panes", "-t", "c", "-F", "#{pane_pid}").split()[0])
        t1 = wait_for(first)
        t2 = time.monotonic()
        tmux("send-keys", "-t", "c", key)
        t3 = wait_for(listed)
        res[name][0].append(t1 - t0)
        res[name][1].append(t3 - t2)
        res[name][2].append(hwm_kib(pid))
        tmux("kill-server")
        time.sleep(0.2)
print("%-5s %12s %12s %10s   (medians of %d runs)" % ("", "first screen", "thread list",
                                                       "peak RSS", runs))
for name in names:
    f, l, m = res[name]
    print("%-5s %10.3f s %10.3f s %7.1f MB" % (name, statistics.median(f),
                                              statistics.median(l),
                                              statistics.median(m) / 1024.0))
