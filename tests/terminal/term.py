"""A real terminal for the tests: a private tmux server with one 80x25 pane.

Every wait polls the screen every 50 ms up to a deadline and, when it runs
out, fails with the screen as it stood between markers, so that a failure
shows what a person would have seen.
"""

import os
import shlex
import shutil
import subprocess
import tempfile
import termios
import time

WIDTH, HEIGHT = 80, 25
DEADLINE = 5.0


class ScreenError(AssertionError):
    pass


class Terminal:
    """A pane running `command` (a shell command line) in a fresh tmux server.
    "{dir}" in the command stands for a directory of the terminal's own, which
    holds the given files (name: text) before the command starts."""

    def __init__(self, command, env=None, files=None):
        self.dir = tempfile.mkdtemp(prefix="vectores-term-")
        for name, text in (files or {}).items():
            with open(os.path.join(self.dir, name), "w") as f:
                f.write(text)
        self.socket = os.path.join(self.dir, "tmux.sock")
        config = os.path.join(self.dir, "tmux.conf")
        with open(config, "w") as f:
            # No status line: the pane gets all 25 lines. A pane whose program
            # has ended stays, so its last screen can still be read.
            f.write("set -g status off\nset -g remain-on-exit on\nset -g history-limit 100\n")
        self.env = dict(os.environ)
        self.env.update({"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        self.env.pop("TMUX", None)
        if env:
            self.env.update(env)
        self.config = config
        self.sent = []
        self._tmux("new-session", "-d", "-x", str(WIDTH), "-y", str(HEIGHT), "sh", "-c",
                   command.replace("{dir}", quoted(self.dir)))

    def _tmux(self, *args):
        result = subprocess.run(
            ["tmux", "-u", "-S", self.socket, "-f", self.config, *args],
            env=self.env, capture_output=True, text=True, timeout=10)
        if result.returncode != 0:
            raise ScreenError(f"tmux {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def close(self):
        try:
            self._tmux("kill-server")
        except (ScreenError, subprocess.TimeoutExpired):
            pass
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # Reading what the terminal shows.

    def screen(self):
        """The 25 lines of the pane, without trailing blanks."""
        text = self._tmux("capture-pane", "-p", "-t", "0")
        lines = [line.rstrip() for line in text.split("\n")][:HEIGHT]
        return lines + [""] * (HEIGHT - len(lines))

    def history(self):
        """The lines scrolled off the top of the pane, and the screen."""
        return self._tmux("capture-pane", "-p", "-t", "0", "-S", "-100")

    def line_at_cursor(self, offset=0):
        """The line on the cursor's row, or offset rows from it, reaching into
        the scrollback for a row above the screen."""
        lines = self.history().split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        at = len(lines) - HEIGHT + self.cursor()[1] + offset
        return lines[at].rstrip() if 0 <= at < len(lines) else None

    def cursor(self):
        x, y = self._tmux("display-message", "-p", "-t", "0", "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def dead(self):
        return self._tmux("display-message", "-p", "-t", "0", "#{pane_dead}").strip() == "1"

    def pane_pid(self):
        return int(self._tmux("display-message", "-p", "-t", "0", "#{pane_pid}").strip())

    def pane_tty(self):
        return self._tmux("display-message", "-p", "-t", "0", "#{pane_tty}").strip()

    def dump(self, expected=None, cursor=None):
        """The screen as a failure shows it (see drawn), and the last keys."""
        return f"{drawn(self.screen(), self.cursor(), 'screen', expected, cursor)}\nkeys sent: {self.sent[-10:]}"

    # Waiting for what the terminal should show.

    def wait_until(self, check, what, deadline=DEADLINE, dump=None):
        """Waits for check to hold; when the deadline passes, fails with
        dump(), the screen by default."""
        end = time.monotonic() + deadline
        while True:
            if check():
                return
            if time.monotonic() > end:
                raise ScreenError(f"waited {deadline} s for {what}\n{(dump or self.dump)()}")
            time.sleep(0.05)

    def wait_for(self, text):
        """Waits for a line that holds text."""
        self.wait_until(lambda: any(text in line for line in self.screen()), repr(text))

    def wait_for_screen(self, expected, cursor=None, deadline=DEADLINE):
        """Waits for the screen to start with the expected lines, every line
        after them empty, and the cursor, given as 1-based (column, line)
        with column 1 the first, to be there."""
        want = list(expected) + [""] * (HEIGHT - len(expected))

        def matches():
            if self.screen() != want:
                return False
            return cursor is None or self.cursor() == (cursor[0] - 1, cursor[1] - 1)

        self.wait_until(matches, awaited(cursor), deadline, lambda: self.dump(want, cursor))

    def wait_for_end(self):
        self.wait_until(self.dead, "the program to end")

    def stays(self, check, what, period=0.5):
        """Fails if check stops holding within period: a wait that should go on."""
        end = time.monotonic() + period
        while time.monotonic() < end:
            if not check():
                raise ScreenError(f"{what} did not hold\n{self.dump()}")
            time.sleep(0.05)

    # Typing.

    def type(self, text):
        """Types text literally; a "\\n" in it is the Enter key."""
        for i, part in enumerate(text.split("\n")):
            if i > 0:
                self.key("Enter")
            if part:
                self.sent.append(part)
                self._tmux("send-keys", "-t", "0", "-l", part)

    def hex_keys(self, codes):
        """Sends bytes by their hex codes, "f1 37 0d", as one burst."""
        self.sent.append(codes)
        self._tmux("send-keys", "-t", "0", "-H", *codes.split())

    def in_key_mode(self):
        """Whether the pane's terminal is in key mode: no echo, no line editing."""
        fd = os.open(self.pane_tty(), os.O_RDONLY | os.O_NOCTTY)
        try:
            lflag = termios.tcgetattr(fd)[3]
        finally:
            os.close(fd)
        return not lflag & termios.ECHO and not lflag & termios.ICANON

    def resize(self, width):
        """Gives the window a new width, as a user dragging its edge would."""
        self.sent.append(f"resize to {width}")
        self._tmux("resize-window", "-t", "0", "-x", str(width), "-y", str(HEIGHT))

    def paste(self, text):
        """Pastes text, bracketed when the program asked the terminal for that."""
        self.sent.append(f"paste {text!r}")
        self._tmux("set-buffer", "--", text)
        self._tmux("paste-buffer", "-p", "-t", "0")

    def key(self, name):
        """Presses a key by tmux's name for it: Up, F1, C-c, Escape..."""
        self.sent.append(name)
        self._tmux("send-keys", "-t", "0", name)


def quoted(path):
    return shlex.quote(str(path))


def awaited(cursor):
    """What a wait for a screen waited for, as its failure says it."""
    return "the screen marked below" + ("" if cursor is None else f", with the cursor at {tuple(cursor)}")


def drawn(rows, at, title, expected=None, cursor=None):
    """The rows of a screen as a failure shows them, numbered from 1, and
    the cursor, which the terminals give 0-based, as (column, row) from 1,
    as the tests write it. With the rows expected (and the cursor), each
    row that differs is shown twice: "-" as it was expected, "+" as it is."""
    column_row = (at[0] + 1, at[1] + 1)
    if expected is None:
        lines = [f"{i + 1:2}|{line}" for i, line in enumerate(rows)]
        return f"--- {title} (cursor at {column_row}) ---\n" + "\n".join(lines) + "\n--- end of screen ---"
    lines, differ = [], []
    for i, line in enumerate(rows):
        want = expected[i] if i < len(expected) else ""
        if line == want:
            lines.append(f" {i + 1:2}|{line}")
        else:
            differ.append(str(i + 1))
            lines += [f"-{i + 1:2}|{want}", f"+{i + 1:2}|{line}"]
    for i in range(len(rows), len(expected)):  # rows expected below the screen's last
        differ.append(str(i + 1))
        lines.append(f"-{i + 1:2}|{expected[i]}")
    where = f"cursor at {column_row}" + ("" if cursor is None else f", expected at {tuple(cursor)}")
    rows_differ = f"rows that differ: {', '.join(differ) or 'none'} (- expected, + shown)"
    return f"--- {title}, {where}; {rows_differ} ---\n" + "\n".join(lines) + "\n--- end of screen ---"
