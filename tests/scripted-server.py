#!/usr/bin/env python3
"""A scripted line server on loopback, for replies no real server gives.

usage: scripted-server.py [--bind A] [--port P] [--port-file F] [--log F]
                          [--timeout S] (SCRIPT | --relay HOST:PORT)

Listens on --bind (default 127.0.0.1) and --port (default: one the kernel
picks, printed or written to --port-file).  With --relay it passes every
connection on to HOST:PORT and logs each line the client sends ("< LINE");
otherwise it accepts one control connection and plays SCRIPT, one step a line:
  > TEXT        send TEXT and CRLF     (escapes: \\r \\n \\t \\xNN \\\\)
  >> TEXT       send TEXT without CRLF (same escapes)
  < REGEX       read one line (CRLF stripped); it must match REGEX as a whole
  <any          read one line, whatever it is
  <~ REGEX      read lines until one matches REGEX as a whole (a client's
                own periodic lines in between are skipped)
  listen        open a data listener; sets {p1} {p2} {port} for later lines
  accept        accept the data connection on the listener
  connect H P   connect a data connection to H:P ({lastport} = port of PORT cmd)
  data TEXT     send TEXT (escapes) on the data connection
  datafile F    send the bytes of file F on the data connection
  recv F        read the data connection to its end into file F
  dclose        close the data connection
  sleep S       wait S seconds
  flood TEXT    send TEXT and CRLF every 10 ms until the client gives up and
                closes (the script then ends well); the client still there
                after --timeout is a failure
  trickle S TEXT  send TEXT and CRLF one byte every S seconds; a client that
                closes meanwhile ends the script well
  close         close the control connection
  next          close it and accept the next control connection
  unlisten      stop listening (a client's next connection is refused)
  # ...         comment; empty lines are skipped
After the script it reads until the client closes (bounded by --timeout).
A failed expectation prints a line to stderr and exits 1; the log file (if
given) has every line read and sent.
"""
import argparse, re, select, socket, sys, time

def unescape(s):
    return s.encode('latin-1').decode('unicode_escape').encode('latin-1')

def gave_up(c, data):
    """Sends data; true when the client has closed the connection."""
    try:
        c.sendall(data)
    except (BrokenPipeError, ConnectionResetError):
        return True
    # A client that closed shows end of data; what it sent meanwhile is
    # dropped, nothing answers it during a flood.
    r, _, _ = select.select([c], [], [], 0)
    if r:
        try:
            if not c.recv(65536):
                return True
        except OSError:
            return True
    return False

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--port-file')
    ap.add_argument('--log')
    ap.add_argument('--timeout', type=float, default=20.0)
    ap.add_argument('--bind', default='127.0.0.1')
    ap.add_argument('--port', type=int, default=0)
    ap.add_argument('--relay')
    ap.add_argument('script', nargs='?')
    a = ap.parse_args()
    if not a.relay and not a.script:
        ap.error('a SCRIPT or --relay is needed')
    log = open(a.log, 'w') if a.log else None
    def note(s):
        if log:
            log.write(s + '\n'); log.flush()
    ls = socket.socket(); ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    ls.bind((a.bind, a.port)); ls.listen(5)
    port = ls.getsockname()[1]
    if a.port_file:
        with open(a.port_file + '.tmp', 'w') as f: f.write('%d\n' % port)
        import os; os.rename(a.port_file + '.tmp', a.port_file)
    else:
        print(port, flush=True)
    ls.settimeout(a.timeout)
    if a.relay:
        return relay(ls, a.relay, note)
    steps = [l.rstrip('\n') for l in open(a.script, encoding='latin-1')]
    c, _ = ls.accept(); c.settimeout(a.timeout)
    buf = b''
    def readline():
        nonlocal buf
        while b'\n' not in buf:
            d = c.recv(4096)
            if not d:
                raise EOFError
            buf += d
        line, buf = buf.split(b'\n', 1)
        line = line.rstrip(b'\r').decode('latin-1')
        note('< ' + line)
        return line
    vars = {}
    dl = None; dc = None; lastport = None
    def subst(s):
        for k, v in vars.items():
            s = s.replace('{' + k + '}', str(v))
        return s
    try:
        for raw in steps:
            st = raw.strip()
            if not st or st.startswith('#'):
                continue
            if raw.startswith('>> '):
                t = unescape(subst(raw[3:])); c.sendall(t); note('> ' + raw[3:])
            elif raw.startswith('> '):
                t = unescape(subst(raw[2:])) + b'\r\n'; c.sendall(t); note('> ' + raw[2:])
            elif raw == '<any':
                line = readline()
                m = re.match(r'PORT (\d+),(\d+),(\d+),(\d+),(\d+),(\d+)', line)
                if m: vars['lastport'] = int(m.group(5)) * 256 + int(m.group(6))
            elif raw.startswith('<~ '):
                while not re.fullmatch(raw[3:], readline()):
                    pass
            elif raw.startswith('< '):
                line = readline()
                if not re.fullmatch(raw[2:], line):
                    print('scripted-server: expected /%s/, got %r' % (raw[2:], line), file=sys.stderr)
                    sys.exit(1)
                m = re.match(r'PORT (\d+),(\d+),(\d+),(\d+),(\d+),(\d+)', line)
                if m: vars['lastport'] = int(m.group(5)) * 256 + int(m.group(6))
            elif st == 'listen':
                dl = socket.socket(); dl.bind(('127.0.0.1', 0)); dl.listen(1); dl.settimeout(a.timeout)
                p = dl.getsockname()[1]; vars.update(port=p, p1=p // 256, p2=p % 256)
            elif st == 'accept':
                dc, _ = dl.accept(); dc.settimeout(a.timeout)
            elif st.startswith('connect '):
                _, h, p = subst(st).split()
                dc = socket.create_connection((h, int(p)), timeout=a.timeout)
            elif st.startswith('data '):
                dc.sendall(unescape(subst(raw.split(' ', 1)[1])))
            elif st.startswith('datafile '):
                with open(st.split(' ', 1)[1], 'rb') as f:
                    dc.sendall(f.read())
            elif st.startswith('recv '):
                with open(st.split(' ', 1)[1], 'wb') as f:
                    while True:
                        d = dc.recv(65536)
                        if not d: break
                        f.write(d)
            elif st == 'dclose':
                dc.close(); dc = None
            elif st.startswith('sleep '):
                time.sleep(float(st.split()[1]))
            elif st.startswith('flood '):
                t = unescape(subst(raw.split(' ', 1)[1])) + b'\r\n'
                note('> flood ' + raw.split(' ', 1)[1])
                end = time.time() + a.timeout
                while time.time() < end:
                    if gave_up(c, t):
                        return 0
                    time.sleep(0.01)
                print('scripted-server: the client never gave up', file=sys.stderr)
                sys.exit(1)
            elif st.startswith('trickle '):
                _, secs, text = raw.split(' ', 2)
                note('> trickle ' + text)
                for b in unescape(subst(text)) + b'\r\n':
                    if gave_up(c, bytes([b])):
                        return 0
                    time.sleep(float(secs))
            elif st == 'close':
                c.close(); return 0
            elif st == 'next':
                c.close(); buf = b''
                c, _ = ls.accept(); c.settimeout(a.timeout)
            elif st == 'unlisten':
                ls.close()
            else:
                print('scripted-server: bad step %r' % raw, file=sys.stderr); sys.exit(2)
        end = time.time() + a.timeout
        while time.time() < end:
            try:
                readline()
            except (EOFError, OSError):
                break
    except EOFError:
        print('scripted-server: client closed the connection early', file=sys.stderr)
        sys.exit(1)
    except socket.timeout:
        print('scripted-server: timed out', file=sys.stderr)
        sys.exit(1)
    return 0

def relay(ls, target, note):
    """Passes connections on to target, one thread pair each, logging the
    client's lines; ends when no new connection comes within the time-out."""
    import threading
    host, port = target.rsplit(':', 1)
    def pump(src, dst, log_lines):
        pending = b''
        try:
            while True:
                d = src.recv(65536)
                if not d:
                    break
                dst.sendall(d)
                if log_lines:
                    pending += d
                    while b'\n' in pending:
                        line, pending = pending.split(b'\n', 1)
                        note('< ' + line.rstrip(b'\r').decode('latin-1'))
        except OSError:
            pass
        for s in (src, dst):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
    threads = []
    while True:
        try:
            c, _ = ls.accept()
        except (socket.timeout, OSError):
            break
        u = socket.create_connection((host, int(port)))
        for args in ((c, u, True), (u, c, False)):
            t = threading.Thread(target=pump, args=args, daemon=True)
            t.start(); threads.append(t)
    for t in threads:
        t.join()
    return 0

if __name__ == '__main__':
    sys.exit(main())
