# The timing half of ravtel_vs_ffplay.sh, run inside its X session (which
# sets up the simulator's preload: DEVSIM_PRELOAD).
import ctypes, os, shutil, statistics, subprocess, sys, tempfile, time

build, runs = sys.argv[1], int(sys.argv[2])
ravtel = f"{build}/ravtel/ravtel"
xdelete = f"{build}/tests/zarn_x_close"
frames = f"{build}/devices/sim/devsim-frames"
work = tempfile.mkdtemp(prefix="ravtel-bench.")
trace = os.path.join(work, "trace")
os.makedirs(os.path.join(work, "run"), mode=0o700)
env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
           XDG_RUNTIME_DIR=os.path.join(work, "run"), DEVSIM_MAP="/dev/video",
           DEVSIM_TRACE=trace, LD_PRELOAD=os.environ["DEVSIM_PRELOAD"])
# The picture alone in the window, no welcome question, and ten programs
# (numbers 0 to 9) at frequencies 1000 + 16 n for the program keys.
os.makedirs(os.path.join(work, "config"))
os.makedirs(os.path.join(work, "data"))
with open(os.path.join(work, "config", "ravtelrc"), "w") as f:
    f.write(f"[CONFIG__config]\nog_first_time=0\n[CONFIG__path_to_somewhere]\ndataDir={work}/data\n"
            "[CONFIG__behaviour]\nol_menubar=0\nol_toolbar=0\nol_statusbar=0\n")
with open(os.path.join(work, "data", "default.ch"), "w") as f:
    f.write("### 3\n# ravtel programs file\n#\n")
    for n in range(10):
        f.write(f"*\nChnl: P{n}\nFrq: {1000 + 16 * n} ??\nCBHC: 254 0 0 216\nNIS: 0 0\nCntry: -1\n")


def lines():
    try:
        with open(trace) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def wait_line(pred, start_at=0, limit=10.0):
    """Reads only what the trace gained since line start_at."""
    end = time.perf_counter() + limit
    offset = sum(len(l) + 1 for l in lines()[:start_at])
    rest = ""
    while time.perf_counter() < end:
        try:
            with open(trace) as f:
                f.seek(offset)
                more = f.read()
        except FileNotFoundError:
            more = ""
        offset += len(more)
        rest += more
        *done, rest = rest.split("\n")
        if any(pred(l) for l in done):
            return time.perf_counter()
        time.sleep(0.0002)
    raise SystemExit("no such request in the trace")


def window_id():
    for _ in range(400):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Ravtel - .*"],
                             capture_output=True, text=True).stdout.split()
        if out:
            return out[0]
        time.sleep(0.01)
    raise SystemExit("no ravtel window")


def start_ravtel():
    if os.path.exists(trace):
        os.remove(trace)
    t0 = time.perf_counter()
    p = subprocess.Popen([ravtel, "-geometry", "640x480+0+0"], env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    t1 = wait_line(lambda l: "VIDIOCCAPTURE value=1" in l)
    return p, t1 - t0


def stop(p):
    subprocess.run([xdelete, window_id()])
    p.wait(10)


def ffplay_once():
    t0 = time.perf_counter()
    subprocess.run(f"{frames} 1 640x480 | ffplay -loglevel quiet -autoexit -an -f rawvideo "
                   "-pixel_format bgr24 -video_size 640x480 -i -", shell=True,
                   env=dict(os.environ, SDL_AUDIODRIVER="dummy"), check=True)
    return time.perf_counter() - t0


def report(name, xs):
    print(f"| {name} | {statistics.mean(xs) * 1000:.1f} | {statistics.median(xs) * 1000:.1f} "
          f"| {min(xs) * 1000:.1f} | {max(xs) * 1000:.1f} |")


try:
    print("| start to picture | mean ms | median ms | min ms | max ms |\n|---|---|---|---|---|")
    rv, ff = [], []
    for _ in range(runs):
        p, t = start_ravtel()
        rv.append(t)
        stop(p)
        ff.append(ffplay_once())
    report("ravtel (capture on)", rv)
    report("ffplay (first frame, then exit)", ff)

    print("\n| move with windows above | mean ms | median ms | min ms | max ms |\n|---|---|---|---|---|")
    for n in (10, 100):
        logos = [subprocess.Popen(["xlogo", "-geometry", f"60x60+{(i * 7) % 560}+{(i * 5) % 400}"],
                                  stderr=subprocess.DEVNULL) for i in range(n)]
        time.sleep(1.0 + n / 100)
        p, _ = start_ravtel()
        win = window_id()
        subprocess.run(["xdotool", "windowraise", win])
        subprocess.run("for w in $(xdotool search --class XLogo); do xdotool windowraise $w; done",
                       shell=True)
        time.sleep(0.5)
        moves, trees = [], []
        for i in range(runs):
            x = 4 + 4 * (i % 2) + 1
            before = len(lines())
            t0 = time.perf_counter()
            subprocess.run(["xdotool", "windowmove", win, str(x), "3"])
            t1 = wait_line(lambda l: "VIDIOCSWIN" in l, before)
            moves.append(t1 - t0)
            t0 = time.perf_counter()
            subprocess.run(["xwininfo", "-root", "-tree"], stdout=subprocess.DEVNULL)
            trees.append(time.perf_counter() - t0)
        clips = [l for l in lines() if "VIDIOCSWIN" in l][-1].split("clipcount=")[1].split()[0]
        report(f"ravtel move, {n} xlogo ({clips} clips)", moves)
        report(f"xwininfo -root -tree, {n} xlogo", trees)
        stop(p)
        for w in logos:
            w.kill()
            w.wait()

    # A program key typed into the focused window until its tuning reaches
    # the card; the key goes in through XTest, so no helper process is timed.
    x11, xtst = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    dpy = x11.XOpenDisplay(None)
    p, _ = start_ravtel()
    win = window_id()
    subprocess.run(["xdotool", "windowfocus", "--sync", win])
    keys = []
    for i in range(runs * 5):
        digit = 1 + i % 2
        code = x11.XKeysymToKeycode(dpy, x11.XStringToKeysym(str(digit).encode()))
        before = len(lines())
        t0 = time.perf_counter()
        xtst.XTestFakeKeyEvent(dpy, code, 1, 0)
        xtst.XTestFakeKeyEvent(dpy, code, 0, 0)
        x11.XFlush(dpy)
        want = f"VIDIOCSFREQ value={1000 + 16 * digit}"
        keys.append(wait_line(lambda l: want in l, before) - t0)
    print("\n| program key to tuning | mean ms | median ms | min ms | max ms |\n|---|---|---|---|---|")
    report(f"key 1 or 2 to VIDIOCSFREQ ({len(keys)} keys)", keys)
    stop(p)
finally:
    shutil.rmtree(work)
