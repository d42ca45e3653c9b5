#!/usr/bin/env python3
"""vectores on every kind of terminal, and with its streams elsewhere: keys
only from the controlling terminal, no escape sequence where none can work,
and the numbers from wherever standard input is.

    terminals.py --list           the names of the tests
    terminals.py PROGRAM NAME     runs one test against the built program
"""

import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from script_runner import run_tests  # noqa: E402
from term import Terminal, ScreenError  # noqa: E402
from interruptions import ended_by  # noqa: E402
from program import LENGTH, P1, CLOSING, ELEMENT_REFUSAL, Run, headings, addition_screen, at_end  # noqa: E402
from raw_pty import Pty  # noqa: E402

SCREEN_TEXTS = ["Ingrese los elementos del vector 1--->", "Ingrese los elementos del vector 2--->", "UNION",
                "INTERSECCION", "ADICION", CLOSING]


# Where the keys come from.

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
        r.expect_ending("exit 0")
        screen = addition_screen([5], [6])
        t.wait_for_screen(screen, cursor=at_end(screen))


def test_no_controlling_terminal(program):
    """Output on a terminal that is nobody's controlling terminal, opened for
    reading too: no key can be read from it, so nothing waits."""
    with Terminal("exec sleep 600", files={"numbers": "1\n5\n6\n"}) as t:
        numbers = os.path.join(t.dir, "numbers")
        with open(numbers) as given, open(t.pane_tty(), "r+b", buffering=0) as screen_fd:
            try:
                done = subprocess.run(["setsid", "-w", program], stdin=given, stdout=screen_fd, timeout=10)
            except subprocess.TimeoutExpired:
                raise ScreenError(f"a pause waited with no controlling terminal\n{t.dump()}")
        if done.returncode != 0:
            raise ScreenError(f"exit status {done.returncode}, expected 0")
        screen = addition_screen([5], [6])
        t.wait_for_screen(screen, cursor=at_end(screen))


def test_terminal_of_another_session(program):
    """Started with setsid in a terminal: standard input is a terminal, but
    not the program's controlling one. It is read as a plain stream, never put
    in key mode, and no pause waits."""
    with Run(program, prefix="setsid -w") as r:
        t = r.term
        r.answer_length("1\n")
        t.wait_for("Elemento 1:")
        t.type("5\n")
        t.wait_for("Elemento 1:")  # vector 2's, after a pause that did not wait
        t.type("6\n")
        r.expect_ending("exit 0")
        t.wait_for(CLOSING)
        r.settings_kept()


def test_output_to_a_file_numbers_from_the_terminal(program):
    """No pause waits for a screen nobody sees, and the file gets no control byte."""
    with Run(program, redirect="> {dir}/out") as r:
        t = r.term
        t.type("1\n")
        t.type("5\n")
        t.type("6\n")
        r.expect_ending("exit 0")
        with open(os.path.join(r.files, "out"), "rb") as f:
            written = f.read()
        controls = sorted({b for b in written if b < 0x20 and b != 0x0A or b == 0x7F})
        if controls or b"ADICION" not in written:
            raise ScreenError(f"control bytes {controls} in the file, or no last screen: {written[-200:]!r}")


def test_numbers_through_a_slow_pipe(program):
    """Numbers arriving one line at a time through a pipe, nothing echoed: a
    refusal still stands on a line of its own."""
    with Run(program, before="mkfifo {dir}/numbers;", redirect="< {dir}/numbers") as r:
        t = r.term
        fifo = os.path.join(r.files, "numbers")
        t.wait_until(lambda: os.path.exists(fifo), "the pipe")
        with open(fifo, "w") as numbers:
            numbers.write("1\n")
            numbers.flush()
            t.wait_for("Elemento 1:")
            numbers.write("x\n")
            numbers.flush()
            t.wait_for_screen(headings(1) + ["Elemento 1:", ELEMENT_REFUSAL, "Elemento 1:"], cursor=(13, 6))
            numbers.write("5\n6\n")
        screen = headings(1) + ["Elemento 1:", ELEMENT_REFUSAL, "Elemento 1:", "", P1]
        t.wait_for_screen(screen, cursor=at_end(screen))


# What the terminal is told to do.

def test_unknown_terminal_clears_to_the_top_and_keeps_the_history(program):
    """No terminfo entry for TERM: the ANSI clear, which puts the next screen on
    line 1 and leaves what was on the screen in the scrollback."""
    with Run(program, before="echo before the run;", prefix="env TERM=no-such-terminal") as r:
        t = r.term
        t.wait_for_screen([LENGTH.rstrip()], cursor=(len(LENGTH) + 1, 1))
        history = t.history()
        if "before the run" not in history:
            raise ScreenError(f"the scrollback lost the line before the run:\n{history}")


# A terminal whose entry says it can move its cursor, but not clear.
NO_CLEAR_ENTRY = "vectores-noclear|a terminal that cannot clear,\n\tam, cols#80, lines#25, cr=\\r, cub1=^H, el=\\E[K,\n"


def dumb_terminal_test(term, entry=None):
    def test(program):
        terminfo = None
        if entry:
            terminfo = tempfile.mkdtemp(prefix="vectores-terminfo-")
            with open(os.path.join(terminfo, "entry.src"), "w") as f:
                f.write(entry)
            made = subprocess.run(["tic", "-x", "-o", terminfo, os.path.join(terminfo, "entry.src")],
                                  capture_output=True, text=True)
            if made.returncode != 0:
                raise ScreenError(f"tic could not compile the entry: {made.stderr}")
        try:
            p = Pty(program, term, terminfo)
            p.wait_for("vectores:")
            maps = p.maps()
            p.run_through()
            status = p.finish()
        finally:
            if terminfo:
                shutil.rmtree(terminfo)
        if "libtinfo" in maps and not entry:
            raise ScreenError(f"TERM={term}: the terminfo library was loaded")
        if b"\x1b" in p.seen:
            at = p.seen.index(b"\x1b")
            raise ScreenError(f"TERM={term}: an escape sequence was written: {p.seen[max(0, at - 60):at + 20]!r}")
        text = p.seen.decode()
        missing = [s for s in SCREEN_TEXTS if s not in text]
        if missing or status != 0:
            raise ScreenError(f"TERM={term}: status {status}, screens missing {missing}: {text[-400:]!r}")
        # Each screen starts on a line of its own.
        for title in ("UNION", "INTERSECCION", "ADICION"):
            if f"\r\n{title}\r\n" not in text:
                raise ScreenError(f"{title} does not start a line of its own: {text!r}")
    return test


test_dumb_terminal_gets_no_escape_sequence = dumb_terminal_test("dumb")
test_terminal_unset_gets_no_escape_sequence = dumb_terminal_test(None)
test_terminal_that_cannot_clear_gets_no_escape_sequence = dumb_terminal_test("vectores-noclear", NO_CLEAR_ENTRY)
test_terminal_set_but_empty_gets_no_escape_sequence = dumb_terminal_test("")


def test_paste_mode_and_clear_as_the_entry_has_them(program):
    """TERM=xterm: bracketed paste asked for once and ended once, at the end
    of the run; each screen cleared with the entry's clear and nothing more
    (its E3, ESC [ 3 J, would wipe the scrollback)."""
    p = Pty(program, "xterm")
    p.wait_for("vectores:")
    p.run_through()
    status = p.finish()
    on, off = p.seen.count(b"\x1b[?2004h"), p.seen.count(b"\x1b[?2004l")
    if status != 0 or (on, off) != (1, 1) or p.seen.rfind(b"\x1b[?2004l") < p.seen.rfind(b"ADICION"):
        raise ScreenError(f"status {status}, paste mode on {on} and off {off} times, or off before the end")
    if p.seen.count(b"\x1b[H\x1b[2J") != 6 or b"\x1b[3J" in p.seen:
        raise ScreenError(f"the clears are not the entry's six: {p.seen[:200]!r}")


def test_paste_mode_ended_by_an_ending_signal(program):
    p = Pty(program, "xterm")
    p.wait_for("vectores:")  # written after paste mode was asked for
    os.kill(p.pid, 15)
    status = p.ended()
    if not os.WIFSIGNALED(status) or not p.seen.endswith(b"\x1b[?2004l"):
        raise ScreenError(f"status {status}, the last bytes {p.seen[-40:]!r}")


def test_terminfo_library_by_its_runtime_name(program):
    """The library a user's machine has, libtinfo.so.6, not the development
    link libtinfo.so, which only a build machine has."""
    with tempfile.NamedTemporaryFile() as trace:
        leader, follower = pty.openpty()
        try:
            done = subprocess.run(["setsid", "strace", "-f", "-e", "trace=openat", "-o", trace.name, program],
                                  stdin=subprocess.DEVNULL, stdout=follower, stderr=subprocess.DEVNULL,
                                  env=dict(os.environ, TERM="xterm", ASAN_OPTIONS="detect_leaks=0"), timeout=10)
        finally:
            os.close(leader)
            os.close(follower)
        calls = open(trace.name).read()
    opened = [line for line in calls.splitlines() if "libtinfo" in line and "= -1" not in line]
    if done.returncode != 0 or not opened or not all("libtinfo.so.6" in line for line in opened):
        raise ScreenError(f"status {done.returncode}, libtinfo opened as: {opened}")


def test_terminfo_is_loaded_for_a_terminal_that_can_clear(program):
    """The other side of the dumb terminal tests: there the library is not
    loaded because the terminal is dumb, not because the check cannot see it."""
    p = Pty(program, "xterm")
    p.wait_for("vectores:")
    maps = p.maps()
    p.run_through()
    p.finish()
    if "libtinfo" not in maps:
        raise ScreenError("TERM=xterm: the terminfo library was not loaded")
    if b"\x1b[H\x1b[2J" not in p.seen:
        raise ScreenError(f"TERM=xterm: no clear: {p.seen[:200]!r}")


# Line mode at the terminal: TERM=dumb, so the editor is off and the
# terminal's own line mode reads the numbers, echoing them itself. The
# bytes are written to the pseudo-terminal in one burst each, as a fast
# typist's or a paste's would come. (name, [(what to wait for, what to
# write)], what must follow in the bytes the terminal shows, whether the run
# must then stay waiting at a pause, and, for a run that must end by a
# signal, that signal)
LINE_MODE_CASES = [
    # What is typed after a pause is echoed by the terminal itself.
    ("echo_after_a_pause", [(LENGTH, "1\n"), ("Elemento 1:", "5\n"), (P1, "x"), ("vector 2--->", "6\n")],
     ["Elemento 1: 6\r\n"], False),
    # Ctrl-D is the end of the input, for the numbers after it too.
    ("ctrl_d_ends_the_input_for_good", [(LENGTH, "2\n"), ("Elemento 1:", "\x04")],
     ["Elemento 2: \r\n\r\n" + P1], True),
    # The Enter the terminal echoed ends the line: the refusal starts the next.
    ("refusal_after_the_echoed_enter", [(LENGTH, "x\n")], ["x\r\nEl tama"], False),
    # A pause's key typed ahead with the numbers: the pause takes it.
    ("pause_key_typed_ahead", [(LENGTH, "1\n5\nx")], ["vector 2--->"], False),
    # Keys typed behind the pause's key are the next numbers.
    ("keys_behind_the_pause_key", [(LENGTH, "1\n"), ("Elemento 1:", "5\n"), (P1, "x6\n")],
     ["vector 2--->", "Elemento 1: ", P1], True),
    # A character cut short at a pause: the byte that cut it is no key for
    # the next pause, which waits.
    ("cut_short_character_at_a_pause", [(LENGTH, "1\n"), ("Elemento 1:", "5\n"), (P1, "\xc3\x35"),
                                        ("vector 2--->", "7\n")],
     ["Elemento 1: 7\r\n", P1], True),
    # The terminal's own signal keys, as a real terminal acts on them: at a
    # pause, where the program has the terminal in key mode (ISIG still on),
    # and at a prompt, where the terminal itself reads the line.
    ("intr_at_a_pause_is_the_terminals", [(LENGTH, "1\n"), ("Elemento 1:", "5\n"), (P1, "\x03")], [], False,
     signal.SIGINT),
    ("quit_at_a_pause_is_the_terminals", [(LENGTH, "1\n"), ("Elemento 1:", "5\n"), (P1, "\x1c")], [], False,
     signal.SIGQUIT),
    # With no bracketed paste, a pasted Ctrl-C is the terminal's too.
    ("pasted_intr_is_the_terminals", [(LENGTH, "2\n1 \x03 2\n")], [], False, signal.SIGINT),
    ("intr_pasted_at_a_pause_is_the_terminals", [(LENGTH, "1\n"), ("Elemento 1:", "5\n"), (P1, "x\x036\n")], [],
     False, signal.SIGINT),
]


def test_line_mode_at_the_terminal(program):
    wrong = []
    for name, steps, following, waits, *ending in LINE_MODE_CASES:
        p = Pty(program, "dumb")
        try:
            for wait, data in steps:
                p.wait_for(wait)
                os.write(p.fd, data.encode("utf-8", "surrogateescape") if "\xc3" not in data else
                         data.encode("latin-1"))
            for follows in following:
                p.wait_for(follows)
            if waits:
                end = time.monotonic() + 0.5
                while time.monotonic() < end:
                    if select.select([p.fd], [], [], 0.05)[0]:
                        p.seen += os.read(p.fd, 4096)
                if p.seen[p.at:].strip():
                    wrong.append(f"{name}: went on past the pause: {p.seen[p.at:][:80]!r}")
            if ending:
                end = time.monotonic() + 5
                while ended_by(p.pid) is None and time.monotonic() < end:
                    time.sleep(0.05)
                if ended_by(p.pid) != ending[0]:
                    wrong.append(f"{name}: not ended by signal {ending[0]}, but {ended_by(p.pid)}: {p.seen[-80:]!r}")
        except ScreenError as e:
            wrong.append(f"{name}: {str(e)[:300]}")
        finally:
            os.kill(p.pid, 9)
            p.ended()
    if wrong:
        raise ScreenError("\n".join(wrong))


def test_input_and_output_on_two_terminals(program):
    """Numbers typed on one terminal, screens on another: that terminal's own
    line mode reads them (the editor draws where the keys are echoed, and
    that is not where the screens are), so "1", Left, "2" is the length 1."""
    leader, follower = pty.openpty()
    try:
        with Run(program, redirect=f"> {os.ttyname(follower)}", env={"TERM": "xterm"}) as r:
            t = r.term
            shown = b""
            end = time.monotonic() + 5
            while b"vectores:" not in shown and time.monotonic() < end:
                if select.select([leader], [], [], 0.05)[0]:
                    shown += os.read(leader, 4096)
            t.type("1")
            t.key("Left")
            t.type("2\n")
            end = time.monotonic() + 5
            while b"vector 1--->" not in shown and b"debe ser" not in shown and time.monotonic() < end:
                if select.select([leader], [], [], 0.05)[0]:
                    shown += os.read(leader, 4096)
            t.key("C-c")
            if b"vector 1--->" not in shown:
                raise ScreenError(f"the length was not 1: {shown[-200:]!r}")
    finally:
        os.close(leader)
        os.close(follower)


def test_padded_clear_clears_every_screen(program):
    """TERM=vt100: its clear, padded for the terminal's speed, is longer than
    the program keeps of a sequence; every screen is cleared all the same."""
    p = Pty(program, "vt100")
    p.wait_for("vectores:")
    p.run_through()
    status = p.finish()
    clears = p.seen.count(b"\x1b[H\x1b[J")
    if clears != 6 or status != 0:
        raise ScreenError(f"TERM=vt100: {clears} clears (6 expected), status {status}: {p.seen[:300]!r}")


def test_vt52_is_sent_no_ansi_sequence(program):
    """A VT52 acts on ESC [ itself (hold-screen mode): it is not asked to
    bracket pastes, and its arrow keys (ESC A...) are no ANSI ones, so the
    terminal's own line mode reads the numbers."""
    p = Pty(program, "vt52")
    p.wait_for("vectores:")
    p.run_through()
    status = p.finish()
    if b"\x1b[" in p.seen or status != 0:
        at = p.seen.find(b"\x1b[")
        raise ScreenError(f"TERM=vt52: status {status}, a CSI sequence written: {p.seen[max(0, at - 40):at + 20]!r}")
    if p.seen.count(b"\x1bH\x1bJ") != 6:
        raise ScreenError(f"TERM=vt52: not every screen cleared: {p.seen[:300]!r}")


if __name__ == "__main__":
    sys.exit(run_tests(globals()))
