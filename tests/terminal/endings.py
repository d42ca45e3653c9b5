#!/usr/bin/env python3
"""vectores' stops, resumes and endings, under a shell that reads the
terminal: dash, which puts back none of its own settings, and bash where the
shell makes a difference. However the run was stopped, it is in key mode
again when it goes on, with its line written again; however it ends, by a
key or by a signal, the shell has the terminal as it was and reads nothing
meant for the run.

    endings.py --list           the names of the tests
    endings.py PROGRAM NAME     runs one test against the built program
"""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from script_runner import run_tests  # noqa: E402
from term import ScreenError, quoted  # noqa: E402
from program import LENGTH, P1, headings, union_screen, at_end, children, state_of  # noqa: E402
from pastes import paste_bytes  # noqa: E402
from signals import PWNED, SHELLS, Session, at, still_there, union_then_the_end  # noqa: E402


def stops_seen(s):
    """How many times the shell has said the job stopped."""
    return s.shown().count("Stopped")


def written_from_now(s):
    """What the terminal is sent from now on, kept in a file: a function
    that reads it."""
    path = s.path("written")
    open(path, "wb").close()
    s.term._tmux("pipe-pane", "-t", "0", f"cat >> {quoted(path)}")

    def written():
        with open(path, "rb") as f:
            return f.read()
    return written


def line_written_again(s):
    """The prompt, with 12 on its line, written again on the cursor's row
    (where the shell left the cursor after fg)."""
    t = s.term
    t.wait_until(lambda: t.screen()[t.cursor()[1]] == LENGTH + "12", "the line written again")


def edits_in_key_mode(s):
    """The line, 12, is the editor's, in key mode: a key shows once, as the
    program draws it (Ctrl-B goes left: 12, Ctrl-B, 3 is 132), and a pasted
    Ctrl-C comes bracketed, as text."""
    t = s.term
    row = t.cursor()[1]
    t.key("C-b")
    t.type("3")
    t.wait_until(lambda: t.screen()[row] == LENGTH + "132" and t.cursor() == (len(LENGTH) + 2, row),
                 "12, Ctrl-B and 3 edited into 132, the cursor on the 2")
    t.paste("\x03")
    t.wait_until(lambda: t.screen()[row] == LENGTH + "13?2" and t.cursor() == (len(LENGTH) + 3, row),
                 "the pasted Ctrl-C in the line as text")
    t.stays(lambda: not s.ended(), "the run going on after the pasted Ctrl-C", 0.3)


# A stop the program did not ask for, then fg: SIGSTOP sent to the job, the
# launcher with the program, so that the shell sees the job stop as it would
# see the program run alone stop. SIGSTOP runs no handler: the terminal stays
# as the run had it, and bash puts back its own settings (and ends bracketed
# paste to run fg), dash none. Or a SIGCONT to the program, with no stop
# before it. Either way the run is in key mode again, pastes are bracketed
# again, and its line is written again.
def resumed_test(shell, how):
    def test(program):
        with Session(program, shell) as s:
            t = s.term
            s.start()
            at(s, "prompt")
            pid = s.program_pid()
            if how == "stop":
                os.killpg(os.getpgid(pid), signal.SIGSTOP)
                t.wait_until(lambda: stops_seen(s) == 1, "the shell to say the run stopped")
                s.command("fg")
                t.wait_until(lambda: state_of(pid) not in ("T", "t"), "the run going on after fg")
                line_written_again(s)
            else:
                written = written_from_now(s)
                os.kill(pid, signal.SIGCONT)
                t.wait_until(lambda: LENGTH.encode() in written(), "the line written again after SIGCONT")
            edits_in_key_mode(s)
            os.kill(pid, signal.SIGTERM)
            s.expect_ending(f"signal {signal.SIGTERM}")
    return test


for _shell in SHELLS:
    globals()[f"test_stop_by_sigstop_then_fg_under_{_shell}"] = resumed_test(_shell, "stop")
test_sigcont_alone_writes_the_line_again = resumed_test("dash", "cont")


# Signal keys typed right behind a Ctrl-Z, in one write: the job stops, and
# after fg what followed the Ctrl-Z acts as the terminal would have it act.
# A Ctrl-C ends the run, also at a pause, where it is no key for the pause:
# typed at the pause (which reads a byte at a time, so the Ctrl-C is still
# the terminal's when the stop comes, and the shell must not read it), or
# queued with the Ctrl-Z behind the line that ends vector 1. A second Ctrl-Z
# stops the job again. (name, where the bytes come, the bytes, how many
# stops, and the signal that ends the run after them, or None: it goes on.)
QUEUED = [
    ("intr_behind_susp_at_a_prompt", "prompt", "1a 03", 1, signal.SIGINT),
    ("intr_behind_susp_at_a_pause", "pause", "1a 03", 1, signal.SIGINT),
    ("intr_behind_susp_queued_for_a_pause", "element", "35 0d 1a 03", 1, signal.SIGINT),
    ("susp_behind_susp_at_a_prompt", "prompt", "1a 1a", 2, None),
]


def queued_test(shell, where, keys, stops, sig):
    def test(program):
        with Session(program, shell) as s:
            t = s.term
            s.start()
            if where == "element":
                t.type("1\n")
                t.wait_for_screen(headings(1) + ["Elemento 1:"], cursor=(13, 4))
            else:
                at(s, where)
            pid = s.program_pid()
            t.hex_keys(keys)
            for n in range(1, stops + 1):
                t.wait_until(lambda: stops_seen(s) == n, f"the shell to say the run stopped, time {n}")
                s.command("fg")
            if sig:
                s.expect_ending(f"signal {sig}")
                return
            t.wait_until(lambda: state_of(pid) not in ("T", "t") and t.in_key_mode(), "the run going on in key mode")
            line_written_again(s)
            row = t.cursor()[1]
            t.type("3")
            t.wait_until(lambda: t.screen()[row] == LENGTH + "123", "3 typed on the line")
            os.kill(pid, signal.SIGTERM)
            s.expect_ending(f"signal {signal.SIGTERM}")
    return test


for _name, _where, _keys, _stops, _sig in QUEUED:
    for _shell in SHELLS:
        globals()[f"test_{_name}_under_{_shell}"] = queued_test(_shell, _where, _keys, _stops, _sig)


# Every signal whose default action ends a process, sent from outside at a
# prompt: the run ends by it, the terminal as it was. Under dash, which
# leaves the terminal as a run left it (bash would put back its own copy).
# SIGPIPE from outside too (one the run gets from a closed pipe still ends
# it by SIGPIPE: streams/outputs.py). The real-time signals keep their
# default (console/terminal.cpp says why).
ENDING = ["USR1", "USR2", "ALRM", "VTALRM", "PROF", "XCPU", "XFSZ", "TRAP", "SYS", "PWR", "STKFLT", "PIPE"]
ENDING = [(name.lower(), getattr(signal, "SIG" + name)) for name in ENDING]


def ending_signal_test(sig):
    def test(program):
        with Session(program) as s:
            s.start()
            at(s, "prompt")
            os.kill(s.program_pid(), sig)
            s.expect_ending(f"signal {int(sig)}")
    return test


for _name, _sig in ENDING:
    globals()[f"test_{_name}_from_outside_ends_the_run_with_the_terminal_as_it_was"] = ending_signal_test(_sig)


def test_ending_signal_ignored_at_the_start_stays_ignored(program):
    """Started with SIGUSR1 ignored, as nohup starts a program with SIGHUP
    ignored: the run does not end by it, and goes on at its prompt."""
    with Session(program) as s:
        s.start(launcher="--ignore USR1 ")
        at(s, "prompt")
        os.kill(s.program_pid(), signal.SIGUSR1)
        still_there(s, "prompt")
        s.term.key("C-c")
        s.expect_ending(f"signal {signal.SIGINT}")


def finish(s, where):
    """Ends the run the ordinary way: from the length prompt (its line
    cleared, then the length 1 and the element 5) or from vector 2's first
    prompt (the pause after vector 1 ended); vector 2 is 6, and each pause
    gets its key."""
    t = s.term
    if where == "prompt":
        t.key("C-u")
        t.type("1\n5\n")
        screen = headings(1) + ["Elemento 1: 5", "", "", P1]
        t.wait_for_screen(screen, cursor=at_end(screen))
        t.key("x")
    t.wait_for_screen(headings(2) + ["Elemento 1:"], cursor=(13, 4))
    t.type("6\n")
    screen = headings(2) + ["Elemento 1: 6", "", "", P1]
    t.wait_for_screen(screen, cursor=at_end(screen))
    t.key("x")
    union_then_the_end(s, t, union_screen([5], [6], [5, 6]))


# With the terminal's signal keys turned off (stty -isig), Ctrl-C,
# Ctrl-\ and Ctrl-Z are ordinary control keys, as they are to cat: at a
# prompt they do nothing, at a pause each is the pause's key; the run goes
# on to its ordinary end.
NO_SIGNAL_KEYS = {"ctrl_c": "C-c", "ctrl_backslash": "C-\\", "ctrl_z": "C-z"}


def no_signal_keys_test(where, key):
    def test(program):
        with Session(program) as s:
            s.start("stty -isig; ")
            at(s, where)
            s.term.key(key)
            if where == "prompt":
                still_there(s, where)
            finish(s, where)
    return test


for _name, _key in NO_SIGNAL_KEYS.items():
    for _where in ("prompt", "pause"):
        globals()[f"test_{_name}_with_isig_off_at_a_{_where}_is_an_ordinary_key"] = no_signal_keys_test(_where, _key)


# The run as the first process of a PID namespace, as in a container's -it
# run: there the kernel drops every signal whose action is the default
# (SIGKILL and SIGSTOP from outside aside), so that the run's own way to end
# by a signal, the signal sent to itself again, does not end it.
# Ctrl-C then ends the run with 128 + SIGINT, Ctrl-\ with 128 + SIGQUIT,
# the terminal as it was; Ctrl-Z does nothing, as to cat, which no stop
# stops there. `unshare --pid` runs the launcher, whose first child, the
# program, is the namespace's first process: the launcher waits for it and
# writes its own status, and outlives a stop key as in a container, where
# the run is the terminal's whole foreground group. `unshare --pid --fork`,
# as a user runs it, forks the program itself and stays in the foreground
# group: it passes on its child's exit status and takes no SIGINT while it
# waits, but a SIGQUIT ends it and a SIGTSTP stops it, so only Ctrl-C is
# tried through it. Where the test cannot make a namespace, it fails.
UNSHARE = "unshare --pid " if os.geteuid() == 0 else "unshare -r --pid "
FIRST_OF_A_NAMESPACE = [
    ("intr", "C-c", "exit 130", False),
    ("quit", "C-\\", "exit 131", False),
    ("susp", "C-z", None, False),
    ("intr_through_unshare_fork", "C-c", "exit 130", True),
]


def namespace_ids(pid):
    """The process's ids, from its own PID namespace's up to the innermost."""
    with open(f"/proc/{pid}/status") as f:
        line = next(line for line in f if line.startswith("NSpid:"))
    return [int(n) for n in line.split()[1:]]


def first_of_a_namespace_test(key, ending, fork):
    def test(program):
        made = subprocess.run(UNSHARE + "--fork true", shell=True, capture_output=True, text=True, timeout=10)
        if made.returncode != 0:
            raise ScreenError(f"no PID namespace could be made ({UNSHARE}--fork true: {made.stderr.strip()})")
        with Session(program) as s:
            if fork:
                s.start(launcher=UNSHARE + "--fork ")
            else:
                s.start(under=UNSHARE, launcher="--outlive TSTP ")
            pid = s.program_pid()
            while children(pid):
                pid = children(pid)[0]
            if namespace_ids(pid)[1:] != [1]:
                raise ScreenError(f"the program is no first process of a PID namespace: ids {namespace_ids(pid)}")
            at(s, "prompt")
            s.term.key(key)
            if ending:
                s.expect_ending(ending)
                return
            still_there(s, "prompt")
            finish(s, "prompt")
    return test


for _name, _key, _ending, _fork in FIRST_OF_A_NAMESPACE:
    globals()[f"test_{_name}_as_the_first_process_of_a_pid_namespace"] = \
        first_of_a_namespace_test(_key, _ending, _fork)


# A signal from outside while a long paste is still coming in at a prompt,
# under dash: the shell runs none of the paste, whose lines it would run
# (they make ran.txt, and say PWNED-42). Short lines, each a length the
# prompt refuses: the run reads a megabyte of them in about 0.4 s here. The
# signal comes 0.35 s into two megabytes of them, and a good part of the
# paste must still be to come then (the run's reads say how much it took),
# or the test does not reach what it is for.
LONG_PASTE = b": >ran.txt\recho PWNED-$((6*7))\r" * (2 * 1024 * 1024 // 31)
INTO_THE_PASTE = 0.35
STILL_TO_COME = 256 * 1024
DURING_A_PASTE = [signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGSEGV, signal.SIGABRT,
                  signal.SIGBUS, signal.SIGFPE, signal.SIGILL]


def bytes_read(pid):
    """How many bytes the process has read, from any descriptor, so far."""
    with open(f"/proc/{pid}/io") as f:
        return int(next(line for line in f if line.startswith("rchar:")).split()[1])


def during_a_paste_test(sig):
    def test(program):
        with Session(program) as s:
            t = s.term
            s.start()
            pid = s.program_pid()
            before = bytes_read(pid)
            paste_bytes(t, LONG_PASTE)
            time.sleep(INTO_THE_PASTE)  # the moment is what is tried: the waits below have deadlines
            taken = bytes_read(pid) - before
            if taken > len(LONG_PASTE) - STILL_TO_COME:
                raise ScreenError(f"the run had read {taken} bytes of the {len(LONG_PASTE)} pasted within "
                                  f"{INTO_THE_PASTE} s: the signal would come after the paste")
            os.kill(pid, sig)
            t.wait_until(s.ended, "the run to end")
            t.stays(lambda: not os.path.exists(s.path("ran.txt")) and PWNED not in s.shown(),
                    "the shell reading nothing of the paste", 0.3)
            s.shell_ran_nothing()
            s.expect_ending(f"signal {sig}")
    return test


for _sig in DURING_A_PASTE:
    globals()[f"test_{_sig.name.lower()}_from_outside_during_a_long_paste_leaves_none_to_the_shell"] = \
        during_a_paste_test(_sig)


# A fault of the program's own, while the editor has the terminal in key
# mode: raised by the processor in the program's process, not sent (SEGV,
# BUS, FPE, ILL), or by abort(). The handler puts the terminal back (under
# dash, which puts back nothing of its own), and the run ends by the same
# signal. A library preloaded into the program makes its read of the key
# '!' fault so (terminal/fault_on_read.cpp).
FAULTS = {"segv": signal.SIGSEGV, "bus": signal.SIGBUS, "fpe": signal.SIGFPE, "ill": signal.SIGILL,
          "abrt": signal.SIGABRT}


def fault_test(how, sig):
    def test(program):
        library = os.environ.get("FAULT_LIBRARY")
        if not library:
            raise ScreenError("no FAULT_LIBRARY to preload (tests/CMakeLists.txt names the one it builds)")
        with Session(program) as s:
            s.start("ulimit -c 0; ", launcher=f"env LD_PRELOAD={quoted(library)} FAULT_ON_READ={how} ")
            at(s, "prompt")
            s.term.type("!")
            s.expect_ending(f"signal {int(sig)}")
    return test


for _how, _sig in FAULTS.items():
    globals()[f"test_{_how}_raised_by_the_program_puts_the_terminal_back"] = fault_test(_how, _sig)


if __name__ == "__main__":
    sys.exit(run_tests(globals()))
