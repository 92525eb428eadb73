#!/usr/bin/env python3
"""Times the selector's opening in tmux against the overview floor (xover_floor.py).

usage: selector_bench.py VONK WORKDIR GROUP COUNT RUNS FLOOR_SCRIPT
Each run starts the reader afresh in its own tmux server, waits for the
group's question, sends "+" and polls the pane every 20 ms for the
selector's prompt line; the reader's VmRSS is read while it waits there.
The reader's runs and the floor's alternate, so that a busy machine weighs
on both alike; medians are compared.
"""
import os, statistics, subprocess, sys, time

vonk, work, group, count, runs, floor = sys.argv[1:7]
count, runs = int(count), int(runs)
sock = os.path.join(work, "tmux")
home = os.path.join(work, "home")
os.makedirs(home, exist_ok=True)

def tmux(*args):
    return subprocess.run(["tmux", "-S", sock] + list(args), capture_output=True,
                          text=True).stdout

def screen():
    return tmux("capture-pane", "-p", "-t", "v")

def wait_for(text, limit, step=0.02):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if text in screen():
            return time.monotonic()
        time.sleep(step)
    sys.exit("selector_bench: no '%s' on the screen:\n%s" % (text, screen()))

def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0

times, rss, rss_before, floors = [], [], [], []
for run in range(runs):
    with open(os.path.join(home, ".newsrc"), "w") as f:
        f.write("%s: \n" % group)
    tmux("-f", "/dev/null", "new-session", "-d", "-s", "v", "-x", "100", "-y", "40",
         "exec env HOME=%s NNTPSERVER=127.0.0.1 TERM=xterm NOMIME=1 %s -T -q" % (home, vonk))
    pid = int(tmux("list-panes", "-t", "v", "-F", "#{pane_pid}").split()[0])
    wait_for("read now? [+ynq]", 60)
    rss_before.append(rss_kib(pid))
    t0 = time.monotonic()
    tmux("send-keys", "-t", "v", "+")
    t1 = wait_for("-- Select threads", 300)
    times.append(t1 - t0)
    rss.append(rss_kib(pid))
    tmux("kill-server")
    time.sleep(0.2)
    t0 = time.monotonic()
    out = subprocess.run(["python3", floor, "127.0.0.1", group], capture_output=True,
                         text=True, check=True).stdout
    floors.append(time.monotonic() - t0)
print("overview lines fetched by the floor: %s" % out.strip())
m, f = statistics.median(times), statistics.median(floors)
print('vonk "+" to the selector prompt: median %.3f s (min %.3f, max %.3f, %d runs)' %
      (m, min(times), max(times), runs))
print("python3 overview floor:         median %.3f s (min %.3f, max %.3f)" %
      (f, min(floors), max(floors)))
print("ratio of the medians: %.2fx the floor; of the minima: %.2fx" %
      (m / f, min(times) / min(floors)))
r, b = statistics.mean(rss), statistics.mean(rss_before)
print("resident with the selector open: %d KiB = %.0f bytes per article "
      "(%.0f bytes per article above the newsgroup prompt's %d KiB)" %
      (r, r * 1024.0 / count, (r - b) * 1024.0 / count, b))
