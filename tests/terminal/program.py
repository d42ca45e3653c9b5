"""vectores in the test terminal: its texts, its screens as a person sees
them, and the program run in a pane whose settings and end are recorded."""

import os
import subprocess
import sys
import time

from term import Terminal, ScreenError, quoted

LENGTH = "Ingrese el tamaño que tendrán los vectores:   "
P1 = "Presione una tecla para continuar..."
P2 = "Presione una tecla para mostrar la intersección de los dos vectores."
P3 = "Presione una tecla para mostrar el segundo vector adicionado al primero."
CLOSING = "PRESIONE UNA TECLA PARA TERMINAR..."
LENGTH_REFUSAL = "El tamaño debe ser un número entero de 0 a 20."
ELEMENT_REFUSAL = "El elemento debe ser un número entero de -32768 a 32767."
LAUNCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "launch.py")


def headings(which):
    return [f"Ingrese los elementos del vector {which}--->",
            f"No debe repetir datos en el vector {which}.", ""]


def listed(values):
    return "".join(f"  {v}" for v in values)


def result_screen(title, a, b, caption, result):
    return [title, "", "Vector 1--->", listed(a), "", "Vector 2--->", listed(b), "",
            caption, listed(result)]


def union_screen(a, b, result):
    return result_screen("UNION", a, b, "Unión de los dos vectores.", result) + ["", P2]


def intersection_screen(a, b, result):
    return result_screen("INTERSECCION", a, b, "Intersección de los dos vectores.", result) + ["", P3]


def addition_screen(a, b):
    return result_screen("ADICION", a, b, "El segundo vector adicionado al primero.", a + b) + ["", "", CLOSING]


def wrapped(text, width=80):
    """The rows a line takes on a screen `width` columns wide, as capture shows them."""
    return [text[i:i + width].rstrip() for i in range(0, len(text), width)]


def from_the_prompt(shown, cursor, prompt, rows, at):
    """Whether, from the last of the `shown` rows that starts with the prompt,
    the screen holds exactly `rows` and nothing below, with the cursor (x, y
    of the screen) at `at` (column, row counted from that row). An older
    copy above may stay."""
    starts = [i for i, line in enumerate(shown) if line.startswith(prompt[:20])]
    if not starts:
        return False
    first = starts[-1]
    below = list(shown[first:])
    while below and not below[-1]:
        below.pop()
    return below == rows and tuple(cursor) == (at[0], first + at[1])


def at_end(lines):
    """The cursor right behind the last line, as it stands behind a prompt."""
    return (len(lines[-1]) + 1, len(lines))


class Run:
    """The program in a terminal, wrapped so that the terminal's settings
    before and after it, and how it ended, can be read afterwards.

    `redirect` follows the program on its command line; `before` runs in the
    pane's shell first; `ignore` names signals the program starts with
    ignored; `env` is added to the terminal's environment."""

    def __init__(self, program, redirect="", files=None, before="", ignore=(), env=None, prefix=""):
        ignoring = " ".join(f"--ignore {name}" for name in ignore)
        # The shell catches the keyboard's signals, so that it outlives the
        # program; it stays at the end, so that no message of tmux's disturbs
        # the screen.
        self.term = Terminal(f"trap : INT QUIT; {before} stty -g > {{dir}}/before; "
                             f"{quoted(sys.executable)} {quoted(LAUNCH)} {{dir}}/status {ignoring} "
                             f"{prefix} {quoted(program)} {redirect}; "
                             f"stty -g > {{dir}}/after.new; mv {{dir}}/after.new {{dir}}/after; exec sleep 600",
                             files=files, env=env)
        self.files = self.term.dir

    def read(self, name):
        with open(os.path.join(self.files, name)) as f:
            return f.read().strip()

    def answer_length(self, typed):
        """Waits for the length prompt and types at it."""
        self.term.wait_for(LENGTH.strip())
        self.term.type(typed)

    def ended(self):
        return os.path.exists(os.path.join(self.files, "after"))

    def wait_for_end(self):
        self.term.wait_until(self.ended, "the run to end")

    def ending(self):
        """How the program ended: "exit N" or "signal N"."""
        self.wait_for_end()
        return self.read("status")

    def expect_ending(self, expected):
        if self.ending() != expected:
            raise ScreenError(f"the program ended by {self.ending()!r}, expected {expected!r}\n{self.term.dump()}")

    def settings_kept(self):
        self.wait_for_end()
        before, after = self.read("before"), self.read("after")
        if before != after:
            raise ScreenError(f"terminal settings changed:\nbefore {before}\nafter  {after}")

    def program_pid(self):
        """The pid of the program: the launcher's child, under the pane's shell."""
        shell = self.term.pane_pid()
        for _ in range(100):
            for launcher in children(shell):
                for pid in children(launcher):
                    return pid
            time.sleep(0.05)
        raise ScreenError("the program did not start")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.term.close()


def state_of(pid):
    """The process's state as the kernel has it: R, S, T (stopped)…; "" for
    one that has ended."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        return ""


def children(pid):
    out = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout
    return [int(p) for p in out.split()]


class Shell:
    """An interactive bash in the terminal, for job control: Ctrl-Z, bg, fg,
    kill %1. Its prompt is "$ "."""

    def __init__(self):
        self.term = Terminal("exec bash --norc --noprofile -i", env={"PS1": "$ "})
        self.dir = quoted(self.term.dir)
        self.term.wait_for("$")

    def run(self, command, wait_for=None):
        """Types a command line; waits for what it should show."""
        self.term.type(command + "\n")
        if wait_for:
            self.term.wait_for(wait_for)

    def fg(self):
        """Brings the stopped job back with fg, and waits until it runs with
        the terminal in key mode again. (Not by the command line that bash
        shows: a long path wraps on the screen.)"""
        job = children(self.term.pane_pid())
        if len(job) != 1:
            raise ScreenError(f"expected one job under the shell, found {job}")
        self.run("fg")
        self.term.wait_until(lambda: state_of(job[0]) not in ("T", "t") and self.term.in_key_mode(),
                             "the job to run again in key mode")

    def settings(self, name):
        """Saves the terminal's settings as the shell has them now, by name."""
        path = os.path.join(self.term.dir, name)
        self.run(f"stty -g > {self.dir}/{name}.new; mv {self.dir}/{name}.new {self.dir}/{name}")
        self.term.wait_until(lambda: os.path.exists(path), f"the settings {name}")
        with open(path) as f:
            return f.read().strip()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.term.close()
