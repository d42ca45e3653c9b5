#!/usr/bin/env python3
"""vectores' signal keys, with the line editor on, under a shell that reads
the terminal whenever the run lets it have it: dash or bash, interactive, in
a real terminal. Typed, the terminal's intr, quit and susp characters (as
stty sets them) end or stop the run as the terminal would, with the
terminal put back and none of what was typed or pasted for the run left to
the shell; pasted, they are text. A run that can never have its terminal
again ends by itself.

    signals.py --list           the names of the tests
    signals.py PROGRAM NAME     runs one test against the built program
"""

import contextlib
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from script_runner import run_tests  # noqa: E402
from term import Terminal, ScreenError  # noqa: E402
from program import (LENGTH, P1, P3, CLOSING, ELEMENT_REFUSAL, LAUNCH, headings, union_screen,  # noqa: E402
                     at_end, children, state_of)
from pastes import paste_bytes, from_a_file, unread  # noqa: E402

SHELLS = {"dash": "dash -i", "bash": "bash --norc --noprofile -i"}
PWNED = "PWNED-42"  # what the shell prints if it runs the pasted echo PWNED-$((6*7))


class Session:
    """An interactive shell in the terminal, in the terminal's own directory,
    its prompt "$ ". $V is the program, and "$PY" "$L" status "$V" runs it
    under the launcher, which writes into the file status how it ended."""

    def __init__(self, program, shell="dash"):
        self.term = Terminal(f"cd {{dir}} && exec {SHELLS[shell]}",
                             env={"PS1": "$ ", "V": program, "L": LAUNCH, "PY": sys.executable, "HISTFILE": ""})
        self.dir = self.term.dir
        self.shell = shell
        self.term.wait_for("$")

    def path(self, name):
        return os.path.join(self.dir, name)

    def read(self, name):
        with open(self.path(name)) as f:
            return f.read().strip()

    def command(self, line, makes=None):
        """Types a command line at the shell; waits for the file it makes."""
        self.term.type(line + "\n")
        if makes:
            self.term.wait_until(lambda: os.path.exists(self.path(makes)), f"the file {makes} from {line!r}")

    def settings(self, name):
        """The terminal's settings as the shell has them now, saved by name."""
        self.command(f"stty -g > {name}.new; mv {name}.new {name}", makes=name)
        return self.read(name)

    def start(self, before="", under="", launcher=""):
        """Runs the program from the shell, the settings saved first (after
        `before`, shell commands of their own), and waits for its length
        prompt, read in key mode. The launcher runs under the command
        `under`, if given, and is given the arguments `launcher` before the
        program: its options, or a command for the program to run under."""
        self.command(f"{before}stty -g > before; {under}\"$PY\" \"$L\" status {launcher}\"$V\"")
        t = self.term
        t.wait_until(lambda: any(LENGTH.strip() in line for line in t.screen()) and t.in_key_mode(),
                     "the length prompt, in key mode")

    def ended(self):
        return os.path.exists(self.path("status"))

    def expect_ending(self, expected):
        """The run ends as expected, and afterwards the shell has the
        terminal as it was before the run."""
        self.term.wait_until(self.ended, "the run to end")
        if self.read("status") != expected:
            raise ScreenError(f"the run ended by {self.read('status')!r}, not {expected!r}\n{self.term.dump()}")
        after = self.settings("after")
        if after != self.read("before"):
            raise ScreenError(f"terminal settings changed:\nbefore {self.read('before')}\nafter  {after}")

    def program_pid(self):
        """The program: the launcher's child, under the shell."""
        for _ in range(100):
            for launcher in children(self.term.pane_pid()):
                for pid in children(launcher):
                    return pid
            time.sleep(0.05)
        raise ScreenError("the program did not start")

    def shown(self):
        """The scrollback and the screen, each wrapped line joined again: the
        shell's output may start anywhere on a row."""
        return self.term._tmux("capture-pane", "-p", "-J", "-t", "0", "-S", "-100")

    def shell_ran_nothing(self):
        """The shell is at its prompt, ready, and nothing pasted or typed for
        the run was read by it: no PWNED on the screen or in the scrollback,
        no ran.txt, and neither in bash's history."""
        self.command("echo ready-$((1+1))")
        t = self.term
        t.wait_until(lambda: "ready-2" in self.shown(), "the shell to run a command")
        shown = self.shown()
        if os.path.exists(self.path("ran.txt")) or PWNED in shown:
            raise ScreenError(f"the shell ran text meant for the run\n{shown}")
        if self.shell == "bash":
            self.command("history > commands.new; mv commands.new commands", makes="commands")
            commands = self.read("commands")
            if "PWNED" in commands or "ran.txt" in commands or "ready-" not in commands:
                raise ScreenError(f"bash read text meant for the run:\n{commands}")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.term.close()


def at(s, where):
    """Brings the run to a number prompt, the length's with "12" on its
    line, or to the pause after vector 1 (the length 1, the element 5)."""
    t = s.term
    if where == "prompt":
        t.type("12")
        t.wait_for_screen([LENGTH + "12"], cursor=(len(LENGTH) + 3, 1))
    else:
        t.type("1\n5\n")
        screen = headings(1) + ["Elemento 1: 5", "", "", P1]
        t.wait_for_screen(screen, cursor=at_end(screen))


def still_there(s, where):
    """The run goes on at the same prompt or pause, nothing on it changed;
    at the prompt, the line holds 12 still, which is the length."""
    t = s.term
    if where == "prompt":
        rows, cursor = [LENGTH + "12"], (len(LENGTH) + 3, 1)
    else:
        rows = headings(1) + ["Elemento 1: 5", "", "", P1]
        cursor = at_end(rows)
    t.wait_for_screen(rows, cursor=cursor)
    t.stays(lambda: not s.ended() and t.screen()[:len(rows)] == rows, "the run waiting where it was", 0.3)


def goes_on_from(s, where, key="x"):
    """What the run shows next, after the prompt's Enter or the pause's key
    (None: already typed)."""
    t = s.term
    if where == "prompt":
        t.type("\n")
        t.wait_for_screen(headings(1) + ["Elemento 1:"], cursor=(13, 4))
        t.type(" ".join(["0"] * 11) + "\n")
        t.wait_for("Elemento 12:")
    else:
        if key:
            t.key(key)
        t.wait_for_screen(headings(2) + ["Elemento 1:"], cursor=(13, 4))


# The signal keys, one by one: (name, shell commands before the run, where
# the key comes, how it comes, what it is, what follows). What follows is the
# signal that ends the run, "stop", "nothing" (an ordinary control key: it
# does nothing at a prompt, and is a pause's key like any other) or "text"
# (pasted: a character of the line, shown as "?"; no key for a pause).
KEYS = [
    ("intr_typed_at_a_prompt", "", "prompt", "key", "C-c", signal.SIGINT),
    ("intr_typed_at_a_pause", "", "pause", "key", "C-c", signal.SIGINT),
    ("quit_typed_at_a_prompt", "", "prompt", "key", "C-\\", signal.SIGQUIT),
    ("quit_typed_at_a_pause", "", "pause", "key", "C-\\", signal.SIGQUIT),
    ("susp_typed_at_a_prompt", "", "prompt", "key", "C-z", "stop"),
    ("susp_typed_at_a_pause", "", "pause", "key", "C-z", "stop"),
    # Set with stty: the key the user gave is the one that acts; Ctrl-C is
    # then an ordinary control key.
    ("intr_on_ctrl_g_typed_at_a_prompt", "stty intr ^G; ", "prompt", "key", "C-g", signal.SIGINT),
    ("intr_on_ctrl_g_typed_at_a_pause", "stty intr ^G; ", "pause", "key", "C-g", signal.SIGINT),
    ("quit_on_ctrl_g_typed_at_a_prompt", "stty quit ^G; ", "prompt", "key", "C-g", signal.SIGQUIT),
    ("susp_on_ctrl_g_typed_at_a_prompt", "stty susp ^G; ", "prompt", "key", "C-g", "stop"),
    ("ctrl_c_with_intr_on_ctrl_g_at_a_prompt", "stty intr ^G; ", "prompt", "key", "C-c", "nothing"),
    ("ctrl_c_with_intr_on_ctrl_g_at_a_pause", "stty intr ^G; ", "pause", "key", "C-c", "nothing"),
    ("ctrl_z_with_susp_on_ctrl_g_at_a_prompt", "stty susp ^G; ", "prompt", "key", "C-z", "nothing"),
    # Disabled: no key acts, and what was one is an ordinary control key.
    ("ctrl_c_with_intr_disabled_at_a_prompt", "stty intr undef; ", "prompt", "key", "C-c", "nothing"),
    ("ctrl_c_with_intr_disabled_at_a_pause", "stty intr undef; ", "pause", "key", "C-c", "nothing"),
    ("ctrl_backslash_with_quit_disabled_at_a_prompt", "stty quit undef; ", "prompt", "key", "C-\\", "nothing"),
    ("ctrl_z_with_susp_disabled_at_a_prompt", "stty susp undef; ", "prompt", "key", "C-z", "nothing"),
    # Pasted, each is text.
    ("intr_pasted_at_a_prompt", "", "prompt", "paste", "\x03", "text"),
    ("intr_pasted_at_a_pause", "", "pause", "paste", "\x03", "text"),
    ("quit_pasted_at_a_prompt", "", "prompt", "paste", "\x1c", "text"),
    ("quit_pasted_at_a_pause", "", "pause", "paste", "\x1c", "text"),
    ("susp_pasted_at_a_prompt", "", "prompt", "paste", "\x1a", "text"),
    ("susp_pasted_at_a_pause", "", "pause", "paste", "\x1a", "text"),
    ("intr_on_ctrl_g_pasted_at_a_prompt", "stty intr ^G; ", "prompt", "paste", "\x07", "text"),
]


def key_test(shell, before, where, how, key, follows):
    def test(program):
        with Session(program, shell) as s:
            t = s.term
            s.start(before)
            at(s, where)
            if how == "key":
                t.key(key)
            else:
                t.paste(key)
            if isinstance(follows, int):
                s.expect_ending(f"signal {follows}")
                return
            if follows == "stop":
                pid = s.program_pid()
                t.wait_until(lambda: state_of(pid) == "T", "the run to stop")
                stopped = s.settings("stopped")
                if stopped != s.read("before"):
                    raise ScreenError(f"stopped with other settings:\nbefore  {s.read('before')}\n"
                                      f"stopped {stopped}")
                s.command("fg")
                t.wait_until(lambda: state_of(pid) not in ("T", "t") and t.in_key_mode(),
                             "the run going on in key mode")
                # The prompt or the pause's prompt written again where the
                # shell left the cursor, and the run waiting there as before.
                t.wait_until(lambda: t.screen()[t.cursor()[1]] == (LENGTH + "12" if where == "prompt" else P1),
                             "the prompt written again, with its line")
                t.stays(lambda: not s.ended(), "the run waiting after fg", 0.3)
                goes_on_from(s, where)
            elif follows == "nothing":
                if where == "prompt":
                    still_there(s, where)
                goes_on_from(s, where, key=None)
            else:
                if where == "prompt":
                    rows = [LENGTH + "12?"]
                    t.wait_for_screen(rows, cursor=(len(LENGTH) + 4, 1))
                    # The length 12, and what follows it on the line is no
                    # element, as from a file.
                    t.type("\n")
                    t.wait_for_screen(headings(1) + ["Elemento 1:", ELEMENT_REFUSAL, "Elemento 1:"], cursor=(13, 6))
                else:
                    still_there(s, where)
                    t.key("x")
                    t.wait_for_screen(headings(2) + ["Elemento 1: ?"], cursor=(14, 4))
            os.kill(s.program_pid(), signal.SIGTERM)
            s.expect_ending(f"signal {signal.SIGTERM}")
    return test


for _name, _before, _where, _how, _key, _follows in KEYS:
    globals()[f"test_{_name}"] = key_test("dash", _before, _where, _how, _key, _follows)
    if _follows == "stop":  # bash takes the settings a stopped job left for its own
        globals()[f"test_{_name}_under_bash"] = key_test("bash", _before, _where, _how, _key, _follows)


def test_intr_set_while_stopped_is_the_key_after_fg(program):
    """The signal keys are read afresh with the settings after a stop: intr
    set to Ctrl-G at the shell meanwhile, Ctrl-C does nothing after fg, and
    Ctrl-G ends the run."""
    with Session(program) as s:
        t = s.term
        s.start()
        at(s, "prompt")
        t.key("C-z")
        pid = s.program_pid()
        t.wait_until(lambda: state_of(pid) == "T", "the run to stop")
        s.command("stty intr ^G; stty -g > before")
        s.command("fg")
        t.wait_until(lambda: state_of(pid) not in ("T", "t") and t.in_key_mode(), "the run going on in key mode")
        t.wait_until(lambda: t.screen()[t.cursor()[1]] == LENGTH + "12", "the line written again")
        row = t.cursor()[1]
        t.key("C-c")
        t.stays(lambda: not s.ended() and t.screen()[row] == LENGTH + "12", "the run waiting after Ctrl-C", 0.3)
        t.key("C-g")
        s.expect_ending(f"signal {signal.SIGINT}")


# Pasted, the signal keys are text: a paste that holds one neither ends nor
# stops the run, and the rest of it is the run's, never the shell's, which
# would run it (the line that comes after it echoes PWNED-42).
PASTED_KEYS = {"intr": "\x03", "quit": "\x1c", "susp": "\x1a"}



def union_then_the_end(s, t, screen):
    """The union screen shown, then the last pauses each ended with a key:
    the run ends with exit 0, and the shell ran nothing of it."""
    t.wait_for_screen(screen, cursor=at_end(screen))
    for shown in (P3, CLOSING):
        t.key("x")
        t.wait_for(shown)
    t.key("x")
    s.expect_ending("exit 0")
    s.shell_ran_nothing()

def pwned_test(shell, key):
    def test(program):
        with Session(program, shell) as s:
            t = s.term
            s.start()
            t.paste("2\r1 2\r" + key + "echo PWNED-$((6*7))\r")
            screen = headings(1) + ["Elemento 1: 1 2", "Elemento 2:", "", P1]
            t.wait_for_screen(screen, cursor=at_end(screen))
            pid = s.program_pid()
            t.stays(lambda: not s.ended() and state_of(pid) not in ("T", "t") and t.screen()[6] == P1,
                    "the run waiting at the pause after the paste")
            t.key("x")
            # The paste's last line, for vector 2, is no number.
            t.wait_for_screen(headings(2) + ["Elemento 1: ?echo PWNED-$((6*7))", ELEMENT_REFUSAL, "Elemento 1:"],
                              cursor=(13, 6))
            t.type("5 6\n")
            t.wait_for(P1)
            t.key("x")
            union_then_the_end(s, t, union_screen([1, 2], [5, 6], [1, 2, 5, 6]))
    return test


for _shell in SHELLS:
    for _name, _key in PASTED_KEYS.items():
        globals()[f"test_pasted_{_name}_leaves_no_command_to_{_shell}"] = pwned_test(_shell, _key)


def test_pasted_intr_in_a_line_is_text_as_from_a_file(program):
    """A Ctrl-C inside a pasted line is a character of it, as in a file: the
    numbers come out the same, with the one refusal the file run has."""
    pasted = b"2\r1 2\x033 4\r5 6\r"
    expected = from_a_file(program, pasted)
    with Session(program) as s:
        t = s.term
        s.start()
        paste_bytes(t, pasted)
        t.wait_for(P1)
        t.key("x")
        t.wait_for(P1)
        t.key("x")
        t.wait_until(lambda: t.screen()[:len(expected)] == expected,
                     "the union of the same numbers from a file\n" + "\n".join(expected))
        refusals = t.history().split("\n").count(ELEMENT_REFUSAL)
        if refusals != 1:
            raise ScreenError(f"{refusals} refusals in the run, not the one of the file run\n{t.history()}")
        os.kill(s.program_pid(), signal.SIGTERM)
        s.expect_ending(f"signal {signal.SIGTERM}")


# A long paste (30,000 lines, 600 KB: far past what the key queue keeps) and a
# signal key typed right behind it: the paste is the run's to the last line,
# and nothing of it reaches the shell; a stop keeps what the queue holds of
# it for after fg.
LONG_PASTE = b"".join(b"echo %d >> ran.txt\r" % n for n in range(30000))
SHORT_PASTE = b"".join(b"echo %d >> ran.txt\r" % n for n in range(300))


def long_paste_then_intr_test(shell, where, pasted):
    def test(program):
        with Session(program, shell) as s:
            t = s.term
            s.start()
            if where == "pause":
                at(s, "pause")
            paste_bytes(t, pasted)
            t.key("C-c")
            s.expect_ending(f"signal {signal.SIGINT}")
            s.shell_ran_nothing()
    return test


for _shell in SHELLS:
    globals()[f"test_long_paste_then_intr_at_a_pause_under_{_shell}"] = \
        long_paste_then_intr_test(_shell, "pause", LONG_PASTE)
    # At a prompt every pasted line is the length, refused: a shorter paste.
    globals()[f"test_paste_then_intr_at_a_prompt_under_{_shell}"] = \
        long_paste_then_intr_test(_shell, "prompt", SHORT_PASTE)


def long_paste_then_susp_test(shell):
    def test(program):
        with Session(program, shell) as s:
            t = s.term
            s.start()
            at(s, "pause")
            paste_bytes(t, b"6\r" + LONG_PASTE)
            t.key("C-z")
            pid = s.program_pid()
            t.wait_until(lambda: state_of(pid) == "T", "the run to stop")
            s.shell_ran_nothing()
            s.command("fg")
            t.wait_until(lambda: state_of(pid) not in ("T", "t") and t.in_key_mode(), "the run going on")
            t.stays(lambda: not s.ended() and "vector 2--->" not in t.screen()[0], "the pause waiting after fg", 0.3)
            t.key("x")
            # Vector 2 is the paste's first line, and the pause after it
            # waits: what the queue kept of the paste is pasted text.
            screen = headings(2) + ["Elemento 1: 6", "", "", P1]
            t.wait_for_screen(screen, cursor=at_end(screen))
            t.stays(lambda: not s.ended(), "the pause after vector 2 waiting", 0.3)
            t.key("x")
            union_then_the_end(s, t, union_screen([5], [6], [5, 6]))
    return test


for _shell in SHELLS:
    globals()[f"test_long_paste_then_susp_under_{_shell}"] = long_paste_then_susp_test(_shell)


# Keys typed right behind the signal key, in the same burst, at a pause
# (which reads one byte at a time, so that they are still the terminal's
# when the key acts): they were typed for the run, and go with it.
def burst_test(shell, key):
    sig = signal.SIGINT if key == b"\x03" else signal.SIGQUIT

    def test(program):
        with Session(program, shell) as s:
            t = s.term
            s.start()
            at(s, "pause")
            t.hex_keys(" ".join(f"{b:02x}" for b in key + b"echo PWNED-$((6*7))\r"))
            s.expect_ending(f"signal {sig}")
            s.shell_ran_nothing()
    return test


for _shell in SHELLS:
    globals()[f"test_keys_typed_behind_intr_go_with_the_run_under_{_shell}"] = burst_test(_shell, b"\x03")
globals()["test_keys_typed_behind_quit_go_with_the_run_under_dash"] = burst_test("dash", b"\x1c")


# Keys typed for the run that it had not read yet when a signal from outside
# ended it (it was held by SIGSTOP while they were typed, which neither the
# launcher nor the shell sees): they go with the run.
def unread_keys_test(shell, sig):
    def test(program):
        with Session(program, shell) as s:
            t = s.term
            s.start()
            at(s, "prompt")
            pid = s.program_pid()
            os.kill(pid, signal.SIGSTOP)
            t.wait_until(lambda: state_of(pid) == "T", "the run held")
            t.type("echo PWNED-$((6*7))\n")
            t.wait_until(lambda: unread(t) == len("echo PWNED-$((6*7))\n"), "the keys in the terminal, unread")
            os.kill(pid, sig)
            os.kill(pid, signal.SIGCONT)
            s.expect_ending(f"signal {sig}")
            s.shell_ran_nothing()
    return test


for _shell, _sig in (("dash", signal.SIGTERM), ("bash", signal.SIGTERM), ("dash", signal.SIGINT),
                     ("dash", signal.SIGHUP)):
    globals()[f"test_keys_unread_at_{_sig.name.lower()}_go_with_the_run_under_{_shell}"] = \
        unread_keys_test(_shell, _sig)


def test_intr_ends_the_whole_foreground_group(program):
    """The signal goes to the foreground process group, as the terminal
    sends it: the script that runs the program ends with it, and never
    writes what comes after the program."""
    with Session(program) as s:
        t = s.term
        s.command("sh -c '\"$V\"; echo después > despues.txt; echo después'")
        t.wait_until(lambda: any(LENGTH.strip() in line for line in t.screen()) and t.in_key_mode(),
                     "the length prompt, in key mode")
        t.key("C-c")
        t.wait_until(lambda: not children(t.pane_pid()), "the script to end")
        if os.path.exists(s.path("despues.txt")) or "después" in s.shown().replace("echo después", ""):
            raise ScreenError(f"the script went on after the program\n{t.dump()}")
        s.command("echo \"status $?\"")
        t.wait_until(lambda: "status 130" in s.shown(), "the script ended by SIGINT")


def test_stop_from_outside_under_bash(program):
    """kill -TSTP from outside, at a prompt: the run stops, bash has the
    terminal back as it was, and fg brings the run back to its line."""
    with Session(program, "bash") as s:
        t = s.term
        before = s.settings("before")
        s.command('"$V"')
        t.wait_until(lambda: any(LENGTH.strip() in line for line in t.screen()) and t.in_key_mode(),
                     "the length prompt, in key mode")
        at(s, "prompt")
        pid = children(t.pane_pid())[0]
        os.kill(pid, signal.SIGTSTP)
        t.wait_for("Stopped")
        if s.settings("stopped") != before:
            raise ScreenError("stopped with other settings")
        s.command("fg")
        t.wait_until(lambda: state_of(pid) not in ("T", "t") and t.in_key_mode(), "the run going on")
        t.wait_until(lambda: t.screen()[t.cursor()[1]] == LENGTH + "12", "the line written again")
        t.key("C-c")
        s.command("echo \"status $?\"")
        t.wait_for("status 130")
        if s.settings("after") != before:
            raise ScreenError("the settings changed")


# A run that can never have its terminal again ends by itself.

def gone_within(pid, seconds=2.0):
    end = time.monotonic() + seconds
    while state_of(pid) not in ("", "Z"):
        if time.monotonic() > end:
            return False
        time.sleep(0.05)
    return True


def test_orphaned_background_run_ends_by_itself(program):
    """Started in the background of a subshell that ends at once, the run's
    group is orphaned: no shell can bring it to the foreground, and the
    kernel throws away the stop it asks for at its pauses. It does not wait.
    (It starts a moment after the subshell ended: a group that a stopped
    member leaves orphaned is sent SIGHUP by the kernel, which would end the
    run all the same.)"""
    with Session(program) as s:
        s.command("( (sleep 0.2; exec \"$V\" < /dev/null > /dev/tty) & echo $! > pid)", makes="pid")
        pid = int(s.read("pid"))
        s.term.wait_for(CLOSING)
        if not gone_within(pid):
            raise ScreenError(f"the orphaned run is still there, state {state_of(pid)}\n{s.term.dump()}")


def parent_group_and_session(pid):
    """The process's parent, group and session, as the kernel has them."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[1]), int(fields[2]), int(fields[3])


# The terminal hangs up (its window closed) under a run that ignores SIGHUP,
# waiting at its length prompt: the run ends by itself, with the editor and
# in line mode (where the terminal is not in key mode at a prompt). Its
# group is orphaned once the interactive shell is gone; or, run as a group
# of its own by a launcher in another group of the session that outlives the
# hang-up and sees none of its stops, it is not: a stop there would last for
# good. Either way the run must take the terminal for lost.
def hung_up_test(term, kept=False):
    def test(program):
        with Session(program) as s:
            t = s.term
            if kept:
                s.command(f"{term}\"$PY\" \"$L\" status --ignore HUP --outlive HUP --own-group \"$V\"")
                pid = s.program_pid()
            else:
                s.command(f"sh -c 'echo $$ > pid.new; mv pid.new pid; trap \"\" HUP; {term}exec \"$V\"'", makes="pid")
                pid = int(s.read("pid"))
            t.wait_for(LENGTH.strip())
            launcher, group, session = parent_group_and_session(pid)
            if kept:
                _, launchers, same = parent_group_and_session(launcher)
                if group == launchers or session != same:
                    raise ScreenError(f"the run is no group of its own beside the launcher: group {group}, the "
                                      f"launcher's {launchers}, sessions {session} and {same}")
            try:
                t._tmux("kill-server")
                if not gone_within(pid):
                    raise ScreenError(f"the run on a hung-up terminal is still there, state {state_of(pid)}")
            finally:  # a run that did not end is not left running
                for left in (pid, launcher) if kept else (pid,):
                    with contextlib.suppress(ProcessLookupError):
                        os.kill(left, signal.SIGKILL)
    return test


test_hung_up_run_ends_by_itself = hung_up_test("")
test_hung_up_run_in_line_mode_ends_by_itself = hung_up_test("TERM=dumb ")
test_hung_up_run_in_a_group_not_orphaned_ends_by_itself = hung_up_test("TERM=dumb ", kept=True)


if __name__ == "__main__":
    sys.exit(run_tests(globals()))
