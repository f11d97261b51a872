#!/bin/sh
# Idle CPU: runs the terminal probe on a pseudo-terminal, lets it wait for a key for 5 seconds and
# reports the CPU time it used meanwhile (utime + stime from /proc). A wait for a key should cost
# 0 ticks.
# Usage: idle_cpu.sh PATH/TO/terminal_probe [SECONDS]
set -eu
probe=${1:?usage: idle_cpu.sh PATH/TO/terminal_probe [SECONDS]}
seconds=${2:-5}
exec python3 - "$probe" "$seconds" <<'PY'
import fcntl, os, pty, select, struct, sys, termios, time

probe, seconds = sys.argv[1], float(sys.argv[2])
env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8")
env.pop("NO_COLOR", None)
pid, master = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.execve(probe, [probe], env)

def read_for(limit, until=None):
    """Reads the probe's output for at most `limit` seconds, or until `until` has been seen."""
    seen = b""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        ready, _, _ = select.select([master], [], [], max(0.0, end - time.monotonic()))
        if not ready:
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        seen += chunk
        if until is not None and until in seen:
            return True
    return until is None

def cpu_ticks():
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime

if not read_for(10, b"keys:"):
    print("idle_cpu: the probe did not draw its screen", file=sys.stderr)
    sys.exit(1)
before = cpu_ticks()
read_for(seconds)
after = cpu_ticks()
os.write(master, b"q")
os.waitpid(pid, 0)
print(f"idle_cpu: {after - before} ticks of CPU in {seconds:g} s waiting for a key "
      f"(goal 0; {os.sysconf('SC_CLK_TCK')} ticks a second)")
PY
