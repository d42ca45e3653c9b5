#!/usr/bin/env python3
"""vectores on a terminal that does not reflow its rows on a resize, as
xterm, rxvt and st do not: the program on a pseudo-terminal, its bytes fed
to pyte (whose Screen.resize keeps the rows and the cursor as they are), and
the pseudo-terminal resized as a window is.

    emulators.py --list           the names of the tests
    emulators.py PROGRAM NAME     runs one test against the built program
"""

import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from script_runner import run_tests  # noqa: E402
from term import ScreenError  # noqa: E402
from program import LENGTH, from_the_prompt, wrapped  # noqa: E402

try:
    import pyte
except ImportError:  # Debian's python3-pyte, for a python3 that is not Debian's own
    sys.path.append("/usr/lib/python3/dist-packages")
    import pyte

WIDTH, HEIGHT = 80, 25


class Emulated:
    """The program on a pseudo-terminal of ours, drawn by pyte."""

    def __init__(self, program, term="xterm", env=None):
        self.screen = pyte.Screen(WIDTH, HEIGHT)
        self.stream = pyte.ByteStream(self.screen)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execve(program, [program], {"PATH": "/usr/bin:/bin", "TERM": term, "LC_ALL": "C.UTF-8", **(env or {})})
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
                self.stream.feed(os.read(self.fd, 65536))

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
        try:
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
        except OSError:
            pass
        os.close(self.fd)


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


if __name__ == "__main__":
    sys.exit(run_tests(globals()))
