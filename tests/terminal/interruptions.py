#!/usr/bin/env python3
"""vectores in a real terminal, interrupted: signals, job control and the keys
that are no ordinary key. Whatever happens, the terminal is given back as it
was, and every pause still waits for one key.

    interruptions.py --list           the names of the tests
    interruptions.py PROGRAM NAME     runs one test against the built program
"""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from script_runner import run_tests  # noqa: E402
from term import ScreenError, quoted  # noqa: E402
from program import (LENGTH, P1, P2, P3, CLOSING, Run, Shell, headings, union_screen, at_end,  # noqa: E402
                     children, state_of)


def ended_by(pid):
    """The signal that ended a process whose parent has not yet waited for
    it (a zombie), from the status the kernel keeps for the parent; None for
    a process that goes on or is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    if fields[0] != "Z":
        return None
    status = int(fields[49])  # the stat file's 52nd field: exit_code, as waitpid reports it
    return status & 0x7F if status & 0x7F else None


# Signals: the program ends by the signal itself, the terminal restored.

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
            r.expect_ending(f"signal {sig}")
            r.settings_kept()
    return test


for _sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
    for _where in ("pause", "prompt"):
        globals()[f"test_{_sig.name.lower()}_at_{_where}"] = signal_test(_where, _sig)


def test_ignored_signal_stays_ignored(program):
    with Run(program, ignore=["TERM"]) as r:
        t = r.term
        r.answer_length("1\n5\n")
        t.wait_for(P1)
        os.kill(r.program_pid(), signal.SIGTERM)
        t.stays(lambda: not r.ended() and t.screen()[6] == P1, "the pause waiting after SIGTERM")
        t.key("x")
        t.wait_for("Elemento 1:")
        t.type("6\n")
        for shown in (P1, P2, P3, CLOSING):
            t.wait_for(shown)
            t.key("x")
        r.expect_ending("exit 0")
        r.settings_kept()


# Job control, under an interactive shell.

def test_suspend_and_resume(program):
    with Shell() as sh:
        t = sh.term
        before = sh.settings("before")
        sh.run("clear")
        t.wait_for_screen(["$"])
        sh.run(quoted(program), wait_for=LENGTH.strip())
        t.key("C-z")  # at a number prompt
        t.wait_for("Stopped")
        at_prompt = sh.settings("at_prompt")
        sh.fg()
        t.type("2\n")
        t.wait_for_screen(headings(1) + ["Elemento 1:"], cursor=(13, 4))
        t.type("1 2\n")
        t.wait_for(P1)
        t.key("C-z")  # at a pause
        t.wait_for("Stopped")
        at_pause = sh.settings("at_pause")
        sh.fg()
        t.wait_until(t.in_key_mode, "the pause to enter key mode again")
        t.key("k")  # one key, no Enter, not shown, still ends the pause
        t.wait_for_screen(headings(2) + ["Elemento 1:"], cursor=(13, 4))
        t.type("3 4\n")
        for shown in (P1, P2, P3, CLOSING):
            t.wait_for(shown)
            t.key("x")
        t.wait_for("$")
        sh.run(f"echo $? > {sh.dir}/status.new; mv {sh.dir}/status.new {sh.dir}/status")
        status = os.path.join(t.dir, "status")
        t.wait_until(lambda: os.path.exists(status), "the exit status")
        with open(status) as f:
            if f.read().strip() != "0":
                raise ScreenError(f"exit status {open(status).read().strip()}, expected 0")
        for name, settings in (("at_prompt", at_prompt), ("at_pause", at_pause), ("after", sh.settings("after"))):
            if settings != before:
                raise ScreenError(f"settings {name} differ:\nbefore {before}\n{name} {settings}")


def test_suspended_run_ends_by_kill(program):
    """Ctrl-Z at a pause, then kill %1: the job ends by SIGTERM at once, and
    is not left stopped for tty output."""
    with Shell() as sh:
        t = sh.term
        before = sh.settings("before")
        sh.run(quoted(program), wait_for=LENGTH.strip())
        t.type("1\n5\n")
        t.wait_for(P1)
        t.key("C-z")
        t.wait_for("Stopped")
        # How it ended: bash says "Terminated" for a job that SIGTERM ended,
        # but now and then it leaves the job unreaped for a long while; the
        # kernel tells as well, for the zombie.
        program_pid = children(t.pane_pid())[0]
        sh.run("set -b; kill %1")
        t.wait_until(lambda: "Terminated" in "\n".join(t.screen()) or ended_by(program_pid) == signal.SIGTERM,
                     "the program to end by SIGTERM")
        if sh.settings("after") != before:
            raise ScreenError("the settings changed")


def test_background_pause_stops_the_whole_job(program):
    """Numbers piped in from a producer, the job started in the background:
    at its first pause the program stops its whole process group, as the
    terminal stops a job that reads it, producer included, so that bash
    reports the job stopped and fg brings it back."""
    with Shell() as sh:
        t = sh.term
        sh.run("clear")
        sh.run(f"(printf '1\\n5\\n6\\n'; exec sleep 2) | {quoted(program)} &")
        t.wait_for(P1)
        job = children(t.pane_pid())  # the producer and the program, both started by now
        if len(job) != 2:
            raise ScreenError(f"expected the two processes of the job, found {job}")
        t.wait_until(lambda: all(state_of(pid) in ("T", "t") for pid in job),
                     "the program and the producer both stopped")
        sh.run("jobs", wait_for="Stopped")
        sh.run("fg")
        t.wait_until(t.in_key_mode, "the pause waiting in the foreground")
        for _ in range(5):
            t.wait_until(t.in_key_mode, "a pause")
            t.key("x")
        t.wait_for("$")


def test_suspend_bg_fg_at_a_pause(program):
    """Ctrl-Z at a pause, bg, fg: the pause waits again with the echo off and
    ends on one key, which does not show."""
    with Shell() as sh:
        t = sh.term
        before = sh.settings("before")
        sh.run("clear")
        sh.run(quoted(program), wait_for=LENGTH.strip())
        t.type("1\n5\n")
        t.wait_for(P1)
        t.key("C-z")
        t.wait_for("Stopped")
        sh.run("bg", wait_for="&")
        sh.run("fg")
        # Nothing on the screen says that the pause waits again: its
        # terminal's settings do.
        t.wait_until(t.in_key_mode, "the pause to enter key mode again")
        t.key("k")
        t.wait_for("Ingrese los elementos del vector 2--->")
        t.wait_for("Elemento 1:")
        if any("k" == line.strip() for line in t.screen()):
            raise ScreenError(f"the key showed\n{t.dump()}")
        t.type("6\n")
        for shown in (P1, P2, P3, CLOSING):
            t.wait_for(shown)
            t.key("x")
        t.wait_for("$")
        if sh.settings("after") != before:
            raise ScreenError("the settings changed")


# Keys that are no ordinary key, and keys typed ahead.

def test_ctrl_d_at_a_number_prompt(program):
    """The end of input at a prompt: no number is waited for any more, and
    every pause still waits for its key."""
    with Run(program) as r:
        t = r.term
        r.answer_length("2\n")
        t.wait_for("Elemento 1:")
        t.key("C-d")
        t.wait_for(P1)
        for shown in ("Ingrese los elementos del vector 2--->", "UNION", "INTERSECCION", "ADICION"):
            t.stays(lambda: not r.ended() and shown not in "\n".join(t.screen()), "the pause waiting",
                    period=0.3)
            t.key("x")
            t.wait_for(shown)
        t.stays(lambda: not r.ended(), "the closing pause waiting", period=0.3)
        t.key("x")
        r.expect_ending("exit 0")
        t.wait_for(CLOSING)
        if t.screen()[3] != "  0  0" or t.screen()[6] != "  0  0":
            raise ScreenError(f"the numbers never typed are not 0\n{t.dump()}")


def test_burst_through_a_pause(program):
    """The last element, Enter, the pause's key, the next vector's numbers and
    Enter, typed in one burst: each goes where it belongs."""
    with Run(program) as r:
        t = r.term
        r.answer_length("2\n")
        t.wait_for("Elemento 1:")
        t.type("5\n")
        t.wait_for("Elemento 2:")
        t.type("6\rx7 8\r")
        t.wait_for("Ingrese los elementos del vector 2--->")
        t.wait_for(P1)  # vector 2 came from the burst: its pause is the next thing to wait
        t.key("x")
        screen = union_screen([5, 6], [7, 8], [5, 6, 7, 8])
        t.wait_for_screen(screen, cursor=at_end(screen))


def test_lone_escape_ends_a_pause_at_once(program):
    with Run(program) as r:
        t = r.term
        r.answer_length("1\n5\n")
        t.wait_for(P1)
        start = time.monotonic()
        t.key("Escape")
        t.wait_for("Ingrese los elementos del vector 2--->")
        if time.monotonic() - start > 1.0:
            raise ScreenError(f"Escape took {time.monotonic() - start:.2f} s to end the pause")
        t.wait_for_screen(headings(2) + ["Elemento 1:"], cursor=(13, 4))  # nothing of it left over


def test_ctrl_s_ends_a_pause(program):
    """Ctrl-S is a key like any other at a pause: no flow control stops the screen."""
    with Run(program) as r:
        t = r.term
        r.answer_length("1\n5\n")
        t.wait_for(P1)
        t.key("C-s")
        t.wait_for_screen(headings(2) + ["Elemento 1:"], cursor=(13, 4))


def test_latin1_key_is_one_keystroke(program):
    """In a Latin-1 locale ñ is one byte, one keystroke: the digit typed right
    behind it at a pause belongs to the next vector."""
    latin1 = {"LC_ALL": "C.ISO-8859-1", "LANG": "C.ISO-8859-1"}
    if not os.path.isdir(os.path.join(os.environ.get("LOCPATH", ""), "C.ISO-8859-1")):
        raise ScreenError("no C.ISO-8859-1 in LOCPATH (the locales fixture)")
    with Run(program, env=latin1) as r:
        t = r.term
        t.wait_for("Ingrese el tama")
        t.type("1\n5\n")
        t.wait_for(P1)
        t.hex_keys("f1 37 0d")  # ñ, 7, Enter in one burst
        t.wait_for("vector 2--->")
        t.wait_for(P1)  # the 7 was vector 2: its pause is the next thing to wait
        t.key("x")
        t.wait_for("UNION")
        if t.screen()[3] != "  5" or t.screen()[6] != "  7":
            raise ScreenError(f"the vectors are not 5 and 7\n{t.dump()}")


if __name__ == "__main__":
    sys.exit(run_tests(globals()))
