"""The program on a pseudo-terminal of the test's own, every byte it writes
fed to pyte, whose screen keeps its rows and its cursor on a resize, as
xterm, rxvt and st do; and the job-control shell that can stand between
them, which never reads the terminal while the job is stopped."""

import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time

from term import ScreenError, drawn

try:
    import pyte
except ImportError:  # Debian's python3-pyte, for a python3 that is not Debian's own
    sys.path.append("/usr/lib/python3/dist-packages")
    import pyte

WIDTH, HEIGHT = 80, 25


class Emulated:
    """The program on a pseudo-terminal of ours, drawn by pyte."""

    def __init__(self, program, term="xterm", env=None, jobs=False):
        self.screen = pyte.Screen(WIDTH, HEIGHT)
        self.stream = pyte.ByteStream(self.screen)
        self.seen = b""
        environment = {"PATH": "/usr/bin:/bin", "TERM": term, "LC_ALL": "C.UTF-8", **(env or {})}
        if jobs:
            (orders, self.orders), (self.reports, reports) = os.pipe(), os.pipe()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            if jobs:
                os.close(self.orders)
                os.close(self.reports)
                job_control(program, environment, orders, reports)
            os.execve(program, [program], environment)
        if jobs:
            os.close(orders)
            os.close(reports)
        self.size(WIDTH)

    def size(self, width):
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", HEIGHT, width, 0, 0))

    def pump(self, until, what, deadline=5.0):
        end = time.monotonic() + deadline
        while not until():
            left = end - time.monotonic()
            if left <= 0:
                raise ScreenError(f"waited {deadline} s for {what}\n{self.dump()}")
            if select.select([self.fd], [], [], min(left, 0.05))[0]:
                self.feed()

    def feed(self):
        data = os.read(self.fd, 65536)
        self.seen += data
        self.stream.feed(data)

    def order(self, what):
        """Tells the job-control shell: "fg", "bg", or "say" and bytes for it
        to write to the terminal, as a shell writes its own lines."""
        os.write(self.orders, what.encode("utf-8", "surrogateescape") + b"\0")

    def wait_until_stopped(self):
        """Waits for the shell to report the job stopped, and the terminal
        given back to the shell."""
        self.pump(lambda: select.select([self.reports], [], [], 0)[0], "the job to stop")
        report = os.read(self.reports, 64)
        if report != b"stopped\n":
            raise ScreenError(f"the shell reported {report!r}, not the job stopped\n{self.dump()}")

    def rows(self):
        return [line.rstrip() for line in self.screen.display]

    def dump(self, expected=None, cursor=None):
        """The screen as a failure shows it (term.drawn)."""
        return drawn(self.rows(), (self.screen.cursor.x, self.screen.cursor.y), "pyte screen", expected, cursor)

    def type(self, data):
        os.write(self.fd, data)

    def resize(self, width):
        """The window made `width` columns wide: the emulator keeps its rows as
        they were, and the program is told."""
        self.screen.resize(HEIGHT, width)
        self.size(width)

    def close(self):
        for pipe in ("orders", "reports"):
            if hasattr(self, pipe):
                os.close(getattr(self, pipe))
        try:
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
        except OSError:
            pass
        os.close(self.fd)


def job_control(program, environment, orders, reports):
    """A job-control shell in the pseudo-terminal's session: it runs the
    program as a job of its own in the foreground and, each time the job
    stops, takes the terminal back, reports "stopped", and waits for orders:
    "say …" writes to the terminal, "fg" continues the job in the
    foreground, "bg" in the background. It never reads the terminal."""
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)  # to take the terminal back from the background
    job = os.fork()
    if job == 0:
        os.setpgid(0, 0)
        os.tcsetpgrp(0, os.getpid())
        signal.signal(signal.SIGTTOU, signal.SIG_DFL)
        os.execve(program, [program], environment)
    try:
        os.setpgid(job, job)
    except OSError:
        pass  # the job did it first
    os.tcsetpgrp(0, job)
    pending = b""
    while True:
        _, status = os.waitpid(job, os.WUNTRACED)
        if not os.WIFSTOPPED(status):
            os._exit(0)
        os.tcsetpgrp(0, os.getpgrp())
        os.write(reports, b"stopped\n")
        while True:
            while b"\0" not in pending:
                pending += os.read(orders, 4096)
            what, pending = pending.split(b"\0", 1)
            if what.startswith(b"say "):
                os.write(1, what[4:])
                continue
            if what == b"fg":
                os.tcsetpgrp(0, job)
            os.killpg(job, signal.SIGCONT)
            break
