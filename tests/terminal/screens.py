#!/usr/bin/env python3
"""vectores in a real terminal at 80x25, checked line by line as a person sees it.

    screens.py --list           the names of the tests
    screens.py PROGRAM NAME     runs one test against the built program
"""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from term import Terminal, ScreenError, quoted  # noqa: E402

LENGTH = "Ingrese el tamaño que tendrán los vectores:   "
P1 = "Presione una tecla para continuar..."
P2 = "Presione una tecla para mostrar la intersección de los dos vectores."
P3 = "Presione una tecla para mostrar el segundo vector adicionado al primero."
CLOSING = "PRESIONE UNA TECLA PARA TERMINAR..."
LENGTH_REFUSAL = "El tamaño debe ser un número entero de 0 a 20."
ELEMENT_REFUSAL = "El elemento debe ser un número entero de -32768 a 32767."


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


def at_end(lines):
    """The cursor right behind the last line, as it stands behind a prompt."""
    return (len(lines[-1]) + 1, len(lines))


class Run:
    """The program in a terminal, wrapped so that the terminal's settings
    before and after it and its exit status can be read afterwards."""

    def __init__(self, program, redirect="", files=None):
        # The wrapper catches the signals the keyboard sends to the whole
        # group, so that it outlives the program and records how it ended.
        self.term = Terminal(f"trap : INT QUIT; stty -g > {{dir}}/before; {quoted(program)} {redirect}; "
                             f"echo $? > {{dir}}/status.new; stty -g > {{dir}}/after; "
                             # The shell stays, so that no message of tmux's disturbs the screen.
                             f"mv {{dir}}/status.new {{dir}}/status; exec sleep 600", files=files)
        self.files = self.term.dir

    def read(self, name):
        with open(os.path.join(self.files, name)) as f:
            return f.read().strip()

    def answer_length(self, typed):
        """Waits for the length prompt and types at it."""
        self.term.wait_for(LENGTH.strip())
        self.term.type(typed)

    def ended(self):
        return os.path.exists(os.path.join(self.files, "status"))

    def wait_for_files(self):
        self.term.wait_until(self.ended, "the run to end")

    def status(self):
        self.wait_for_files()
        return int(self.read("status"))

    def settings_kept(self):
        self.wait_for_files()
        before, after = self.read("before"), self.read("after")
        if before != after:
            raise ScreenError(f"terminal settings changed:\nbefore {before}\nafter  {after}")

    def program_pid(self):
        """The pid of the program, the wrapper shell's child."""
        shell = self.term.pane_pid()
        for _ in range(100):
            out = subprocess.run(["pgrep", "-P", str(shell)], capture_output=True, text=True).stdout.split()
            if out:
                return int(out[0])
            time.sleep(0.05)
        raise ScreenError("the program did not start")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.term.close()


def run_example_vectors(r):
    """Length 3, vector 1 = 1 2 3, vector 2 = 3 4 5, up to the UNION screen."""
    t = r.term
    r.answer_length("3\n")
    t.wait_for("Elemento 1:")
    t.type("1\n2\n3\n")
    t.wait_for(P1)
    t.key("x")
    t.wait_for("Ingrese los elementos del vector 2--->")
    t.type("3\n4\n5\n")
    t.wait_for(P1)
    t.key("x")


# The dialogue.

def test_length_screen(program):
    with Run(program) as r:
        r.term.wait_for_screen([LENGTH.rstrip()], cursor=(len(LENGTH) + 1, 1))


def test_vector_screens(program):
    with Run(program) as r:
        t = r.term
        r.answer_length("3\n")
        t.wait_for_screen(headings(1) + ["Elemento 1:"], cursor=(13, 4))
        t.type("1\n2\n")
        t.wait_for_screen(headings(1) + ["Elemento 1: 1", "Elemento 2: 2", "Elemento 3:"], cursor=(13, 6))
        t.type("3\n")
        screen = headings(1) + ["Elemento 1: 1", "Elemento 2: 2", "Elemento 3: 3", "", "", P1]
        t.wait_for_screen(screen, cursor=at_end(screen))
        t.stays(lambda: not r.ended() and t.screen()[8] == P1, "the pause waiting")
        t.key("q")  # one key, no Enter, and it does not show
        t.wait_for_screen(headings(2) + ["Elemento 1:"], cursor=(13, 4))
        t.type("7\n8\n9\n")
        screen = headings(2) + ["Elemento 1: 7", "Elemento 2: 8", "Elemento 3: 9", "", "", P1]
        t.wait_for_screen(screen, cursor=at_end(screen))


def test_length_zero_vector_screen(program):
    with Run(program) as r:
        t = r.term
        r.answer_length("0\n")
        screen = headings(1) + ["", "", P1]
        t.wait_for_screen(screen, cursor=at_end(screen))


def test_refusals_on_screen(program):
    with Run(program) as r:
        t = r.term
        r.answer_length("abc\n")
        t.wait_for_screen([LENGTH + "abc", LENGTH_REFUSAL, LENGTH.rstrip()], cursor=(len(LENGTH) + 1, 3))
        t.type("2\n")
        t.wait_for("Elemento 1:")
        t.type("5 x 6\n")  # 5 is kept; x is refused, and the 6 goes with its line
        t.wait_for_screen(headings(1) + ["Elemento 1: 5 x 6", "Elemento 2:", ELEMENT_REFUSAL, "Elemento 2:"],
                          cursor=(13, 7))


def test_typed_ahead_across_the_clear(program):
    with Run(program) as r:
        t = r.term
        r.answer_length("3 7 8 9\n")
        screen = headings(1) + ["Elemento 1: Elemento 2: Elemento 3:", "", P1]
        t.wait_for_screen(screen, cursor=at_end(screen))


def test_arrow_and_letter_keys_leave_nothing_behind(program):
    with Run(program) as r:
        t = r.term
        r.answer_length("2\n1\n2\n")
        t.wait_for(P1)
        t.key("Up")
        t.wait_for_screen(headings(2) + ["Elemento 1:"], cursor=(13, 4))
        t.type("3\n4\n")
        t.wait_for(P1)
        t.type("ñ")
        # A left-over byte would have been taken as a number and refused.
        screen = union_screen([1, 2], [3, 4], [1, 2, 3, 4])
        t.wait_for_screen(screen, cursor=at_end(screen))
        t.key("F5")
        screen = intersection_screen([1, 2], [3, 4], [])
        t.wait_for_screen(screen, cursor=at_end(screen))


def test_closing_pause(program):
    with Run(program) as r:
        t = r.term
        run_example_vectors(r)
        t.wait_for("UNION")
        t.key("x")
        t.wait_for("INTERSECCION")
        t.key("x")
        screen = addition_screen([1, 2, 3], [3, 4, 5])
        t.wait_for_screen(screen, cursor=at_end(screen))
        t.stays(lambda: not r.ended(), "the closing pause waiting")
        t.key("z")
        if r.status() != 0:
            raise ScreenError(f"exit status {r.status()}, expected 0")
        t.wait_for_screen(screen, cursor=at_end(screen))  # left as it stands
        r.settings_kept()


# The result screens.

def test_result_screens(program):
    with Run(program) as r:
        t = r.term
        run_example_vectors(r)
        screen = union_screen([1, 2, 3], [3, 4, 5], [1, 2, 3, 4, 5])
        t.wait_for_screen(screen, cursor=at_end(screen))
        t.key("x")
        screen = intersection_screen([1, 2, 3], [3, 4, 5], [3])
        t.wait_for_screen(screen, cursor=at_end(screen))
        t.key("x")
        screen = addition_screen([1, 2, 3], [3, 4, 5])
        t.wait_for_screen(screen, cursor=at_end(screen))


def test_repeated_values(program):
    with Run(program) as r:
        t = r.term
        r.answer_length("4\n5 6 7 8\n")
        t.wait_for(P1)
        t.key("x")
        t.wait_for("vector 2--->")
        t.type("8 8 1 5\n")
        t.wait_for(P1)
        t.key("x")
        screen = union_screen([5, 6, 7, 8], [8, 8, 1, 5], [5, 6, 7, 8, 1])
        t.wait_for_screen(screen, cursor=at_end(screen))
        t.key("x")
        screen = intersection_screen([5, 6, 7, 8], [8, 8, 1, 5], [8, 8, 5])
        t.wait_for_screen(screen, cursor=at_end(screen))


def test_length_zero_run_stops_at_every_pause(program):
    with Run(program) as r:
        t = r.term
        r.answer_length("0\n")
        screens = [headings(1) + ["", "", P1], headings(2) + ["", "", P1],
                   union_screen([], [], []), intersection_screen([], [], []), addition_screen([], [])]
        for screen in screens:
            t.wait_for_screen(screen, cursor=at_end(screen))
            t.stays(lambda: not r.ended(), "the pause waiting", period=0.3)
            t.key("Space")
        if r.status() != 0:
            raise ScreenError(f"exit status {r.status()}, expected 0")


def test_wide_lists_wrap_where_the_terminal_wraps(program):
    with Run(program) as r:
        t = r.term
        a = list(range(1, 21))
        b = list(range(101, 121))
        r.answer_length("20 " + " ".join(map(str, a)) + "\n")
        t.wait_for(P1)
        t.key("x")
        t.wait_for("vector 2--->")
        t.type(" ".join(map(str, b)) + "\n")
        t.wait_for(P1)
        t.key("x")
        screen = []
        for line in union_screen(a, b, a + b):
            screen += [line[i:i + 80] for i in range(0, len(line), 80)] or [""]
        t.wait_for_screen(screen, cursor=at_end(screen))


# Interruptions: the terminal is always given back as it was.

def expect_status(r, status):
    if r.status() != status:
        raise ScreenError(f"exit status {r.status()}, expected {status}")


def signal_test(where, sig):
    keys = {signal.SIGINT: "C-c", signal.SIGQUIT: "C-\\"}

    def test(program):
        with Run(program) as r:
            t = r.term
            t.wait_for(LENGTH.strip())
            if where == "pause":
                t.type("1\n5\n")
                t.wait_for(P1)
            else:
                t.type("2\n5\n")
                t.wait_for("Elemento 2:")
            if sig in keys:
                t.key(keys[sig])
            else:
                os.kill(r.program_pid(), sig)
            expect_status(r, 128 + sig)
            r.settings_kept()
    return test


for _sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
    for _where in ("pause", "prompt"):
        globals()[f"test_{_sig.name.lower()}_at_{_where}"] = signal_test(_where, _sig)


def test_suspend_and_resume(program):
    with Terminal("exec bash --norc --noprofile -i", env={"PS1": "$ "}) as t:
        d = quoted(t.dir)
        t.wait_for("$")
        t.type(f"stty -g > {d}/before; clear\n")
        t.wait_for_screen(["$"])
        t.type(f"{quoted(program)}\n")
        t.wait_for(LENGTH.strip())
        t.key("C-z")  # at a number prompt
        t.wait_for("Stopped")
        t.type(f"stty -g > {d}/at_prompt; fg\n")
        t.wait_for(quoted(program))
        t.type("2\n")
        t.wait_for_screen(headings(1) + ["Elemento 1:"], cursor=(13, 4))
        t.type("1 2\n")
        t.wait_for(P1)
        t.key("C-z")  # at a pause
        t.wait_for("Stopped")
        t.type(f"stty -g > {d}/at_pause; fg\n")
        t.wait_for(quoted(program))
        t.key("k")  # one key, no Enter, not shown, still ends the pause
        t.wait_for_screen(headings(2) + ["Elemento 1:"], cursor=(13, 4))
        t.type("3 4\n")
        for shown in (P1, P2, P3, CLOSING):
            t.wait_for(shown)
            t.key("x")
        t.wait_for("$")
        t.type(f"echo $? > {d}/status; stty -g > {d}/after\n")
        after = os.path.join(t.dir, "after")
        t.wait_until(lambda: os.path.exists(after) and os.path.getsize(after) > 0, "the shell's last command")

        def read(name):
            with open(os.path.join(t.dir, name)) as f:
                return f.read().strip()
        if read("status") != "0":
            raise ScreenError(f"exit status {read('status')}, expected 0")
        for name in ("at_prompt", "at_pause", "after"):
            if read(name) != read("before"):
                raise ScreenError(f"settings {name} differ:\nbefore {read('before')}\n{name} {read(name)}")


# Numbers from elsewhere.

def test_numbers_from_a_file_keys_from_the_terminal(program):
    with Run(program, redirect="< {dir}/numbers", files={"numbers": "1\n5\n6\n"}) as r:
        t = r.term
        screen = headings(1) + ["Elemento 1:", "", P1]
        t.wait_for_screen(screen, cursor=at_end(screen))
        t.stays(lambda: not r.ended(), "the pause waiting for the keyboard")
        t.key("x")
        screen = headings(2) + ["Elemento 1:", "", P1]
        t.wait_for_screen(screen, cursor=at_end(screen))
        for _ in range(4):
            t.key("x")
        expect_status(r, 0)
        screen = addition_screen([5], [6])
        t.wait_for_screen(screen, cursor=at_end(screen))


def test_no_controlling_terminal(program):
    """Output on a terminal that is nobody's controlling terminal: no key can
    be read, so nothing waits."""
    with Terminal("exec sleep 600", files={"numbers": "1\n5\n6\n"}) as t:
        numbers = os.path.join(t.dir, "numbers")
        with open(numbers) as given, open(t.pane_tty(), "w") as screen_fd:
            done = subprocess.run(["setsid", "-w", program], stdin=given, stdout=screen_fd, timeout=10)
        if done.returncode != 0:
            raise ScreenError(f"exit status {done.returncode}, expected 0")
        screen = addition_screen([5], [6])
        t.wait_for_screen(screen, cursor=at_end(screen))


TESTS = {name[len("test_"):]: f for name, f in sorted(globals().items()) if name.startswith("test_")}


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(TESTS))
        return 0
    program, name = sys.argv[1], sys.argv[2]
    try:
        TESTS[name](os.path.abspath(program))
    except ScreenError as e:
        print(f"FAIL {name}: {e}", file=sys.stderr)
        return 1
    print(f"ok {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
