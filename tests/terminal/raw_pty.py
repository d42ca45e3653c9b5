"""The program on a pseudo-terminal of the test's own, read raw: the bytes
it writes, byte for byte and as they come, with no screen drawn from them."""

import os
import pty
import select
import time

from term import ScreenError
from program import P1, P2, P3, CLOSING


class Pty:
    """The program on a pseudo-terminal read raw, byte for byte: what tmux's
    screen capture cannot show."""

    def __init__(self, program, term, terminfo=None):
        env = dict(os.environ, TERM=term or "", LC_ALL="C.UTF-8")
        if term is None:
            del env["TERM"]
        if terminfo:
            env["TERMINFO"] = terminfo
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execve(program, [program], env)
        self.seen = b""
        self.at = 0

    def wait_for(self, text, deadline=5.0):
        """Waits for text to come after whatever the last wait found."""
        end = time.monotonic() + deadline
        while text.encode() not in self.seen[self.at:]:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                raise ScreenError(f"waited for {text!r}; the bytes so far: {self.seen[-300:]!r}")
            try:
                self.seen += os.read(self.fd, 4096)
            except OSError:
                raise ScreenError(f"the program ended before {text!r}: {self.seen[-300:]!r}")
        self.at = self.seen.index(text.encode(), self.at) + len(text.encode())

    def type(self, text):
        os.write(self.fd, text.encode())

    def maps(self):
        with open(f"/proc/{self.pid}/maps") as f:
            return f.read()

    def finish(self):
        """Answers the closing pause; the status the program ended with."""
        self.wait_for(CLOSING)
        self.type("x")
        return self.ended()

    def ended(self):
        """Waits for the program to end, keeps the rest of what it wrote, and
        closes the terminal; the status it ended with."""
        _, status = os.waitpid(self.pid, 0)
        try:
            while True:
                chunk = os.read(self.fd, 4096)
                if not chunk:
                    break
                self.seen += chunk
        except OSError:
            pass
        os.close(self.fd)
        return status

    def run_through(self):
        """At the length prompt: types the length and both vectors, and a key
        at every pause."""
        self.type("1\n")
        for prompt, typed in (("Elemento 1:", "5\n"), (P1, "x"), ("Elemento 1:", "6\n"),
                              (P1, "x"), (P2, "x"), (P3, "x")):
            self.wait_for(prompt)
            self.type(typed)
