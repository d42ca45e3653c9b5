"""One way to drive vectores on any of the tests' three terminals.

    d = start("pyte", program, columns=80, rows=25, term="xterm")
    d.text("12\\n"); d.key("Left"); d.paste("3 4"); d.resize(60, 25)
    d.from_another_program(b"...")
    d.wait_for_screen(["..."], cursor=(5, 1)); d.rows(); d.cursor(); d.written()

The three backends, each a small adapter over the tests' own code:

  "tmux"  program.Run in term.Terminal: a real terminal that reflows its
          rows, with a shell around the program (its settings before and
          after, how it ended: `d.native` is the Run). Its screen is read
          by capture-pane; the bytes the program writes only through
          pipe-pane, from record() on.
  "pyte"  pyte_terminal.Emulated: the program on a pseudo-terminal of
          the test's own, every byte fed to pyte, which keeps its rows on
          a resize. Screen, cursor and bytes, all from the first one. With
          jobs=True, the program is a job of the test's own job-control
          shell, which never reads the terminal.
  "pty"   raw_pty.Pty: the same pseudo-terminal read raw. Bytes only: it
          has no screen (use "pyte" for the same bytes drawn).

Keys go by tmux's names (Enter, Left, C-c, BSpace...); on the pseudo-
terminals they become the bytes an xterm sends, the cursor keys in the mode
the program last asked for. A paste is bracketed when the program last
asked for that, as a terminal does it. Every wait has a deadline and, when
it runs out, fails with what the terminal held; on the pseudo-terminals it
wakes as soon as the program writes, and looks again at least every 50 ms
for what does not come with output (a process's state, the terminal's
settings).
"""

import contextlib
import fcntl
import os
import select
import struct
import termios
import time

from term import DEADLINE, ScreenError, awaited, drawn, quoted
from program import Run
from pyte_terminal import Emulated
from raw_pty import Pty

KINDS = ("tmux", "pyte", "pty")
TICK = 0.05

PASTE_ON, PASTE_OFF = b"\x1b[?2004h", b"\x1b[?2004l"
CURSOR_KEYS_APP, CURSOR_KEYS_NORMAL = b"\x1b[?1h", b"\x1b[?1l"
BRACKETS = (b"\x1b[200~", b"\x1b[201~")

# What an xterm sends for a key, by tmux's name; the cursor keys and Home
# and End as CSI in the normal mode, SS3 in the application mode.
CURSOR_KEYS = {"Up": "A", "Down": "B", "Right": "C", "Left": "D", "Home": "H", "End": "F"}
KEYS = {"Enter": b"\r", "Tab": b"\t", "BSpace": b"\x7f", "Escape": b"\x1b", "Space": b" ",
        "DC": b"\x1b[3~", "IC": b"\x1b[2~", "PPage": b"\x1b[5~", "NPage": b"\x1b[6~",
        "F1": b"\x1bOP", "F2": b"\x1bOQ", "F3": b"\x1bOR", "F4": b"\x1bOS"}


class DriverError(AssertionError):
    """What a backend cannot do, asked of it: a fault of the test."""


def last_of(seen, on, off):
    """Whether, of the two sequences, the program wrote `on` last."""
    return seen.rfind(on) > seen.rfind(off)


class Driver:
    """What every backend does; the backends fill in the rest."""

    kind = None

    def __init__(self, columns, rows):
        self.columns, self.rows_high = columns, rows
        self.sent = []

    # Reading.

    def rows(self):
        """The rows of the screen, without trailing blanks."""
        raise DriverError(f"the {self.kind} backend has no screen")

    def cursor(self):
        """The cursor, 0-based (x, y) of the screen."""
        raise DriverError(f"the {self.kind} backend has no screen")

    def written(self):
        """The bytes the program has written to the terminal."""
        raise NotImplementedError

    def record(self):
        """A mark in written(): what the program writes from now on is at
        and after it."""
        return len(self.written())

    def tty_size(self):
        """(rows, columns) of the terminal as the program reads it."""
        raise NotImplementedError

    def dump(self, expected=None, cursor=None):
        """The screen as a failure shows it (term.drawn), and what was sent."""
        return f"{drawn(self.rows(), self.cursor(), f'{self.kind} screen', expected, cursor)}\nsent: {self.sent[-10:]}"

    # Waiting.

    def wait_until(self, check, what, deadline=DEADLINE, dump=None):
        """Waits for check to hold; when the deadline passes, fails with
        dump(), the screen by default."""
        raise NotImplementedError

    def holds(self, check, what, period=0.5):
        """Fails if check stops holding within period: a wait that should go on."""
        end = time.monotonic() + period
        while True:
            if not check():
                raise ScreenError(f"{self.kind}: {what} did not hold\n{self.dump()}")
            if time.monotonic() >= end:
                return
            self._idle(min(TICK, end - time.monotonic()))

    def _idle(self, period):
        time.sleep(max(period, 0))

    def wait_for_screen(self, expected, cursor=None, deadline=DEADLINE):
        """Waits for the screen to start with the expected lines, every row
        after them empty, and the cursor, 1-based (column, line), there."""
        def matches():
            shown = self.rows()
            if shown != list(expected) + [""] * (len(shown) - len(expected)):
                return False
            return cursor is None or self.cursor() == (cursor[0] - 1, cursor[1] - 1)

        self.wait_until(matches, awaited(cursor), deadline, lambda: self.dump(expected, cursor))

    def wait_for_text(self, text, deadline=DEADLINE):
        """Waits for a row that holds text."""
        self.wait_until(lambda: any(text in line for line in self.rows()), repr(text), deadline)

    def wait_for_bytes(self, data, after=0, deadline=DEADLINE):
        """Waits for the program to write data at or after the mark; gives
        the mark just behind it."""
        self.wait_until(lambda: data in self.written()[after:], f"{data!r} written", deadline)
        return self.written().index(data, after) + len(data)

    # Typing.

    def key(self, name):
        """Presses a key by tmux's name for it."""
        raise NotImplementedError

    def text(self, text):
        """Types text literally; a "\\n" in it is the Enter key."""
        raise NotImplementedError

    def send(self, data):
        """Writes bytes to the terminal as they are, as one burst."""
        raise NotImplementedError

    def paste(self, text):
        """Pastes text, its line ends as carriage returns, bracketed when
        the program asked the terminal for that."""
        raise NotImplementedError

    def from_another_program(self, data):
        """Writes bytes to the program's terminal as another program that
        shares it does (a background job, a message): the terminal shows
        them, and the program reads none of them."""
        self.sent.append(f"another program writes {data!r}")
        with open(self._terminal_name(), "wb", buffering=0) as other:
            other.write(data)

    def _terminal_name(self):
        raise NotImplementedError

    def resize(self, columns, rows):
        raise NotImplementedError

    def close(self):
        raise NotImplementedError

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class TmuxDriver(Driver):
    """program.Run: the program under a shell in a tmux pane. TERM and the
    environment are set on its command line, by env; a size other than
    80x25 is given by a resize as soon as the pane is there, so the program
    may see 80x25 first. Raw bytes only through pipe-pane, from record() on:
    written() before it is a fault of the test."""

    kind = "tmux"

    def __init__(self, program, columns, rows, term, env):
        super().__init__(80, 25)
        settings = {"TERM": term, **(env or {})} if term is not None else dict(env or {})
        unset = "" if term is not None else "-u TERM "
        prefix = "env " + unset + " ".join(quoted(f"{k}={v}") for k, v in settings.items())
        self.native = Run(program, prefix=prefix)
        self.t = self.native.term
        self.t.sent = self.sent
        self.copy = None
        if (columns, rows) != (80, 25):
            self.resize(columns, rows)

    def rows(self):
        return self.t.screen()[:self.rows_high]

    def cursor(self):
        return self.t.cursor()

    def record(self):
        if self.copy is None:
            self.copy = os.path.join(self.t.dir, "written")
            open(self.copy, "wb").close()
            self.t._tmux("pipe-pane", "-t", "0", f"cat >> {quoted(self.copy)}")
        return len(self.written())

    def written(self):
        if self.copy is None:
            raise DriverError("tmux gives the bytes written only through pipe-pane: call record() first")
        with open(self.copy, "rb") as f:
            return f.read()

    def tty_size(self):
        fd = os.open(self.t.pane_tty(), os.O_RDONLY | os.O_NOCTTY)
        try:
            return struct.unpack("HHHH", fcntl.ioctl(fd, termios.TIOCGWINSZ, b"\0" * 8))[:2]
        finally:
            os.close(fd)

    def dump(self, expected=None, cursor=None):
        return self.t.dump(expected, cursor)

    def wait_until(self, check, what, deadline=DEADLINE, dump=None):
        self.t.wait_until(check, f"{what} (tmux)", deadline, dump)

    def key(self, name):
        self.t.key(name)

    def text(self, text):
        self.t.type(text)

    def send(self, data):
        self.t.hex_keys(" ".join(f"{b:02x}" for b in data))

    def paste(self, text):
        self.t.paste(text)

    def _terminal_name(self):
        return self.t.pane_tty()

    def resize(self, columns, rows):
        self.sent.append(f"resize to {columns}x{rows}")
        self.t._tmux("resize-window", "-t", "0", "-x", str(columns), "-y", str(rows))
        self.columns, self.rows_high = columns, rows

    def close(self):
        self.t.close()


class PseudoTerminal(Driver):
    """What the two backends on a pseudo-terminal of the test's own share:
    keys made bytes, waits that wake on output, the size set by ioctl
    (after the fork: the program may see the size before it for a moment)."""

    def __init__(self, columns, rows):
        super().__init__(columns, rows)
        self.over = False

    def _take(self, data):
        raise NotImplementedError

    def _pump(self, period):
        """Takes what the program writes within period, returning on the first."""
        if self.over:
            time.sleep(max(period, 0))
            return
        if select.select([self.fd], [], [], max(period, 0))[0]:
            try:
                data = os.read(self.fd, 65536)
            except OSError:  # the program has ended and no one holds the terminal
                data = b""
            if data:
                self._take(data)
            else:
                self.over = True

    _idle = _pump

    def _write(self, data):
        """Writes data to the terminal, as the program reads it, and takes
        what the program writes meanwhile: a long paste must not wait on a
        program that waits, in its turn, for its own output to be read."""
        os.set_blocking(self.fd, False)
        try:
            while data:
                try:
                    data = data[os.write(self.fd, data):]
                except BlockingIOError:
                    pass
                if data:
                    self._pump(TICK)
        finally:
            os.set_blocking(self.fd, True)

    def wait_until(self, check, what, deadline=DEADLINE, dump=None):
        end = time.monotonic() + deadline
        while not check():
            left = end - time.monotonic()
            if left <= 0:
                raise ScreenError(f"waited {deadline} s for {what} ({self.kind})\n{(dump or self.dump)()}")
            self._pump(min(left, TICK))

    def tty_size(self):
        return struct.unpack("HHHH", fcntl.ioctl(self.fd, termios.TIOCGWINSZ, b"\0" * 8))[:2]

    def _terminal_name(self):
        return os.readlink(f"/proc/{self.native.pid}/fd/0")  # the program's side of the pseudo-terminal

    def _set_size(self, columns, rows):
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.columns, self.rows_high = columns, rows

    def key(self, name):
        self.sent.append(name)
        if name in CURSOR_KEYS:
            app = last_of(self.written(), CURSOR_KEYS_APP, CURSOR_KEYS_NORMAL)
            data = (b"\x1bO" if app else b"\x1b[") + CURSOR_KEYS[name].encode()
        elif name in KEYS:
            data = KEYS[name]
        elif len(name) == 3 and name.startswith("C-") and name[2].isalpha():
            data = bytes([ord(name[2].lower()) - ord("a") + 1])
        elif len(name) == 1:
            data = name.encode()
        else:
            raise DriverError(f"no bytes known for the key {name!r}")
        self._write(data)

    def text(self, text):
        self.sent.append(text)
        self._write(text.replace("\n", "\r").encode())

    def send(self, data):
        self.sent.append(data)
        self._write(data)

    def paste(self, text):
        self.sent.append(f"paste {text[:40]!r}" + ("..." if len(text) > 40 else ""))
        data = text.replace("\n", "\r").encode()
        if last_of(self.written(), PASTE_ON, PASTE_OFF):
            data = BRACKETS[0] + data + BRACKETS[1]
        self._write(data)


class PyteDriver(PseudoTerminal):
    """pyte_terminal.Emulated: pyte's screen, any size. A screen made narrower
    keeps its rows, cut at the right; one made lower loses first the rows
    below the cursor, as tmux and xterm do, and only then rows at the top
    (pyte alone would drop them from the top, the cursor's text with them)."""

    kind = "pyte"

    def __init__(self, program, columns, rows, term, env, jobs=False):
        super().__init__(columns, rows)
        if term is None:
            raise DriverError("the pyte backend always sets TERM")
        self.native = Emulated(program, term=term, env=env, jobs=jobs)
        self.fd = self.native.fd
        if (columns, rows) != (80, 25):
            self.resize(columns, rows)

    def _take(self, data):
        self.native.seen += data
        self.native.stream.feed(data)

    def rows(self):
        return self.native.rows()

    def cursor(self):
        return self.native.screen.cursor.x, self.native.screen.cursor.y

    def written(self):
        return self.native.seen

    def dump(self, expected=None, cursor=None):
        return f"{self.native.dump(expected, cursor)}\nsent: {self.sent[-10:]}"

    def resize(self, columns, rows):
        self.sent.append(f"resize to {columns}x{rows}")
        screen = self.native.screen
        below = screen.lines - 1 - screen.cursor.y
        if rows < screen.lines and below > 0:
            cut = min(below, screen.lines - rows)
            for y in range(screen.lines - cut, screen.lines):
                screen.buffer.pop(y, None)
            screen.lines -= cut
            screen.set_margins()
        screen.resize(rows, columns)
        self._set_size(columns, rows)

    def close(self):
        self.native.close()


@contextlib.contextmanager
def environment(env):
    """os.environ with env added, for what builds its child's environment from it."""
    kept = dict(os.environ)
    os.environ.update(env)
    try:
        yield
    finally:
        os.environ.clear()
        os.environ.update(kept)


class PtyDriver(PseudoTerminal):
    """raw_pty.Pty: the bytes the program writes, at the moment it writes
    them, and nothing drawn: rows() and cursor() are faults of the test.
    TERMINFO in env goes to Pty as its own; the rest of env is added to the
    test's environment, which the program inherits."""

    kind = "pty"

    def __init__(self, program, columns, rows, term, env):
        super().__init__(columns, rows)
        env = dict(env or {})
        terminfo = env.pop("TERMINFO", None)
        with environment(env):
            self.native = Pty(program, term, terminfo)
        self.fd = self.native.fd
        self._set_size(columns, rows)

    def _take(self, data):
        self.native.seen += data

    def rows(self):
        raise DriverError("a raw pty draws nothing: use the pyte backend for its bytes drawn on a screen")

    cursor = rows

    def written(self):
        return self.native.seen

    def dump(self, expected=None, cursor=None):
        return f"--- pty: the last bytes written ---\n{self.native.seen[-300:]!r}\nsent: {self.sent[-10:]}"

    def resize(self, columns, rows):
        self.sent.append(f"resize to {columns}x{rows}")
        self._set_size(columns, rows)

    def close(self):
        try:
            os.kill(self.native.pid, 9)
        except ProcessLookupError:
            pass
        self.native.ended()


BACKENDS = {"tmux": TmuxDriver, "pyte": PyteDriver, "pty": PtyDriver}


def start(kind, program, columns=80, rows=25, term="xterm", env=None, jobs=False):
    """The program on a terminal of the kind, `columns` by `rows`, with TERM
    (None: no TERM, where the backend can) and env added to its environment.
    With jobs (pyte only), the program is a job of the test's own job-control
    shell: d.native.wait_until_stopped() and d.native.order("fg")."""
    if kind not in BACKENDS:
        raise DriverError(f"no backend {kind!r}: one of {', '.join(KINDS)}")
    if jobs:
        if kind != "pyte":
            raise DriverError(f"the {kind} backend has no job-control shell of the test's own")
        return PyteDriver(program, columns, rows, term, env, jobs=True)
    return BACKENDS[kind](program, columns, rows, term, env)


def on_each(kinds, body, **options):
    """A test that runs body(driver) on each kind of terminal in turn, each
    started with the options, and fails with every kind's failure."""
    def test(program):
        failures = []
        for kind in kinds:
            with start(kind, program, **options) as d:
                try:
                    body(d)
                except AssertionError as e:
                    failures.append(f"[{kind}] {e}")
        if failures:
            raise ScreenError("\n".join(failures))
    test.__doc__ = body.__doc__
    return test
