#!/usr/bin/env python3
"""vectores on a terminal that does not reflow its rows on a resize, as
xterm, rxvt and st do not: the program on a pseudo-terminal, its bytes fed
to pyte (whose Screen.resize keeps the rows and the cursor as they are), and
the pseudo-terminal resized as a window is. For job control, a small shell
of the test's own stands between: unlike bash, it never reads the terminal
while the job is stopped, so what the user typed ahead stays for the job.

    emulators.py --list           the names of the tests
    emulators.py PROGRAM NAME     runs one test against the built program
"""

import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from script_runner import run_tests  # noqa: E402
from term import ScreenError  # noqa: E402
from program import LENGTH, children, from_the_prompt, wrapped  # noqa: E402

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

    def dump(self):
        lines = "\n".join(f"{i + 1:2}|{line}" for i, line in enumerate(self.rows()))
        return f"--- screen (cursor {self.screen.cursor.x}, {self.screen.cursor.y}) ---\n{lines}\n--- end ---"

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


def shows_from_the_prompt(e, prompt, rows, cursor):
    return from_the_prompt(e.rows(), (e.screen.cursor.x, e.screen.cursor.y), prompt, rows, cursor)


def test_resize_on_a_terminal_that_keeps_its_rows(program):
    """60 digits behind the 46-column length prompt, the cursor 15 from the
    end, and the window narrowed step by step, then widened again: each
    time, the prompt and the line wrapped at the new width, the cursor after
    the same digit."""
    e = Emulated(program)
    try:
        e.pump(lambda: LENGTH.strip() in e.rows()[0], "the length prompt")
        digits = "1234567890" * 6
        e.type(digits.encode())
        e.type(b"\x1b[D" * 15)
        whole = LENGTH + digits
        at = len(LENGTH) + 45
        e.pump(lambda: shows_from_the_prompt(e, LENGTH, wrapped(whole, WIDTH), (at % WIDTH, at // WIDTH)), "the line")
        for width in (60, 50, 40, 30, 70):
            e.resize(width)
            expected = wrapped(whole, width)
            e.pump(lambda: shows_from_the_prompt(e, LENGTH, expected, (at % width, at // width)),
                   f"the line drawn again at {width} columns")
        e.type(b"\x05\x15" + b"3\r")  # the line killed and another typed: what is shown is what is held
        e.pump(lambda: any("vector 1--->" in line for line in e.rows()), "the length taken")
    finally:
        e.close()


def test_ansi_moves_for_a_terminal_with_no_entry(program):
    """TERM names no entry: the editor moves the cursor with ANSI's own
    sequences, which every current terminal knows."""
    e = Emulated(program, term="vectores-no-such-terminal")
    try:
        e.pump(lambda: LENGTH.strip() in e.rows()[0], "the length prompt")
        e.type(b"12\x1b[D3")
        e.pump(lambda: e.rows()[0] == LENGTH + "132" and e.screen.cursor.x == len(LENGTH) + 2, "132, the cursor after 3")
    finally:
        e.close()


def test_latin1_letter_at_the_editor_is_one_character(program):
    """In a Latin-1 locale, \xf1 typed at the length prompt is one character
    of the line: it is refused, as a letter typed there is. (Taken for the
    start of a UTF-8 character, it would be dropped, and Enter would give an
    empty line and no refusal.)"""
    locales = os.environ.get("LOCPATH", "")
    if not os.path.isdir(os.path.join(locales, "C.ISO-8859-1")):
        raise ScreenError("no C.ISO-8859-1 in LOCPATH (the locales fixture)")
    e = Emulated(program, env={"LC_ALL": "C.ISO-8859-1", "LOCPATH": locales})
    try:
        e.pump(lambda: "vectores:" in e.rows()[0], "the length prompt")
        e.type(b"\xf1\r")
        e.pump(lambda: any("debe ser un n" in line for line in e.rows()), "the refusal")
    finally:
        e.close()


# Job control, under the test's own shell.

def read_by_the_shell(e):
    """What a shell that reads the terminal while the job is stopped would
    get at once, as bash's line editor reads it a key at a time: whatever
    the terminal holds unread, read at its own end, the settings put back
    after."""
    fd = os.open(os.readlink(f"/proc/{e.pid}/fd/0"), os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        settings = termios.tcgetattr(fd)
        keys = list(settings)
        keys[3] &= ~termios.ICANON
        keys[6] = list(keys[6])
        keys[6][termios.VMIN], keys[6][termios.VTIME] = 0, 0
        termios.tcsetattr(fd, termios.TCSANOW, keys)
        try:
            return os.read(fd, 4096)
        except BlockingIOError:
            return b""
        finally:
            termios.tcsetattr(fd, termios.TCSANOW, settings)
    finally:
        os.close(fd)


def test_keys_typed_with_ctrl_z_wait_for_the_job(program):
    """"12" and Ctrl-Z reach the terminal together: the program reads both
    into its queue before the stop, so that a shell reading the terminal
    meanwhile gets none of it, and after fg the line holds 12."""
    e = Emulated(program, jobs=True)
    try:
        e.pump(lambda: LENGTH.strip() in e.rows()[0], "the length prompt")
        e.type(b"12\x1a")  # in one write: the terminal has both before the program reads either
        e.wait_until_stopped()
        left = read_by_the_shell(e)
        if left:
            raise ScreenError(f"the stopped job left {left!r} in the terminal for the shell\n{e.dump()}")
        e.order("fg")
        e.pump(lambda: shows_from_the_prompt(e, LENGTH, [LENGTH + "12"], (len(LENGTH) + 2, 0)), "12 on the line")
    finally:
        e.close()



def stopped_with_12_on_the_line(e):
    """At the length prompt, 12 typed and then Ctrl-Z: the job stopped."""
    e.pump(lambda: LENGTH.strip() in e.rows()[0], "the length prompt")
    e.type(b"12")
    e.pump(lambda: e.rows()[0] == LENGTH + "12", "12 on the line")
    e.type(b"\x1a")
    e.wait_until_stopped()

def test_line_written_again_after_fg_on_a_clean_row(program):
    """While the job is stopped the shell writes on the row where the
    cursor is, and below it (a prompt with a clock at its right, a line of
    its own), and fg leaves the cursor there: the prompt and the line are
    written again on that row with nothing of the shell's left beside or
    below them."""
    e = Emulated(program, jobs=True)
    try:
        stopped_with_12_on_the_line(e)
        e.order("say \r\n$ fg\x1b[70G[12:00]\r\n(listo)\x1b[A\x1b[5G")
        e.pump(lambda: e.rows()[2] == "(listo)", "what the shell wrote")
        e.order("fg")
        e.pump(lambda: shows_from_the_prompt(e, LENGTH, [LENGTH + "12"], (len(LENGTH) + 2, 0)),
               "the line written again on a clean row")
    finally:
        e.close()


def test_continued_job_takes_its_keys_at_once(program):
    """Stopped at a prompt, continued in the background (where it stops
    again, for the terminal), then brought back by fg: the terminal is in
    key mode again before the user's next key, which the terminal therefore
    does not echo on its own. The key comes 50 ms after fg; a run in which
    even the good program was not given the processor by then is tried
    again."""
    prompt = LENGTH.encode()[:15]
    for attempt in range(3):
        e = Emulated(program, jobs=True)
        try:
            e.pump(lambda: LENGTH.strip() in e.rows()[0], "the length prompt")
            e.type(b"\x1a")
            e.wait_until_stopped()
            e.order("bg")
            e.wait_until_stopped()
            mark = len(e.seen)
            e.order("fg")
            time.sleep(0.05)
            e.type(b"7")
            e.pump(lambda: prompt in e.seen[mark:] and
                   shows_from_the_prompt(e, LENGTH, [LENGTH + "7"], (len(LENGTH) + 1, 0)),
                   "the prompt written again, and 7 on the line")
            after = e.seen[mark:]
            if b"7" not in after[:after.index(prompt)]:
                return
        finally:
            e.close()
    raise ScreenError(f"three times the terminal echoed the key before the program wrote its prompt again: {after!r}")


def test_stop_from_outside_in_line_mode_keeps_the_line_typed(program):
    """TERM=dumb, so the terminal's own line mode reads the length: 12 typed
    and not yet ended when a SIGTSTP comes from outside. The handler that
    stops the run throws none of it away: after fg, Enter gives the length
    12, not an empty line."""
    e = Emulated(program, term="dumb", jobs=True)
    try:
        e.pump(lambda: LENGTH.strip() in e.rows()[0], "the length prompt")
        e.type(b"12")
        e.pump(lambda: e.rows()[0] == LENGTH + "12", "12 echoed by the terminal")
        os.kill(children(e.pid)[0], signal.SIGTSTP)
        e.wait_until_stopped()
        e.order("fg")
        e.type(b"\r")
        e.pump(lambda: any("vector 1--->" in line for line in e.rows()), "the length 12, typed before the stop")
    finally:
        e.close()


if __name__ == "__main__":
    sys.exit(run_tests(globals()))
