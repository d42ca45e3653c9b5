#!/usr/bin/env python3
"""How the line editor draws on the terminal: padded sequences written with
their padding, Enter's move down over a wrapped line's rows, a clear that
pads by waiting waited for where the entry puts the wait, a resize drawn
again only when it changes what the line looks like, a burst of them once,
and a line taller than the window after fg.

    drawing.py --list           the names of the tests
    drawing.py PROGRAM NAME     runs one test against the built program
"""

import os
import pty
import re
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
from term import HEIGHT, ScreenError, quoted  # noqa: E402
from program import LENGTH, ELEMENT_REFUSAL, Run, from_the_prompt, headings, wrapped  # noqa: E402
from pyte_terminal import Emulated  # noqa: E402
from driver import on_each, start  # noqa: E402

HOME, RIGHT = b"\x1b[H", b"\x1b[C"


# A widened window on a terminal that keeps its rows (pyte): the line, on two
# rows at 80 columns, fits one row at 132, and is written again from the
# prompt's row with everything below it erased. vt100's erase below is
# padded (ed=\E[J$<50>: some two hundred bytes with the pad characters at a
# pty's speed), as are its single moves; xterm's pads nothing.

def widened_test(term):
    def test(program):
        e = Emulated(program, term=term)
        try:
            e.pump(lambda: LENGTH.strip() in e.rows()[0], "the length prompt")
            digits = "1234567890" * 4
            e.type(digits.encode())
            e.pump(lambda: e.rows()[:2] == wrapped(LENGTH + digits) and
                   (e.screen.cursor.x, e.screen.cursor.y) == (6, 1), "the line on two rows")
            e.type(HOME + RIGHT * 5)
            at = len(LENGTH) + 5
            e.pump(lambda: (e.screen.cursor.x, e.screen.cursor.y) == (at, 0), "the cursor after the 5")
            e.resize(132)
            e.pump(lambda: e.rows()[0] == LENGTH + digits and
                   (e.screen.cursor.x, e.screen.cursor.y) == (at, 0), "the line written again on one row")
            e.type(b"7")
            line = LENGTH + digits[:5] + "7" + digits[5:]
            e.pump(lambda: e.rows() == [line] + [""] * (HEIGHT - 1) and
                   (e.screen.cursor.x, e.screen.cursor.y) == (at + 1, 0),
                   f"TERM={term}: the line with the 7 on one row, the cursor after the 7, nothing below\n{line}")
        finally:
            e.close()
    return test


for _term in ("vt100", "vt102", "xterm-256color"):
    globals()[f"test_widened_line_erases_the_rows_below_{_term.replace('-', '_')}"] = widened_test(_term)


# Enter with the cursor on the first of a line's two rows (75 digits behind
# an element prompt, Home): the cursor goes down over the line's own rows by
# the entry's move by n, its parameter made (ESC [ 1 B for xterm, as for ANSI
# with no entry), never by xterm's single step down, a line feed, which a
# terminal that keeps line ends would keep inside the line, nor to the next
# row's start by ESC [ n E; and from above the line's last row, never up.
# The one line end is the line's own, last, and the refusal goes below it.

def enter_on_the_first_row_test(term):
    def test(program):
        digits = "1" * 75
        with start("pyte", program, term=term) as d:
            d.wait_for_text(LENGTH.strip())
            d.text("1\n")
            d.wait_for_text("Elemento 1:")
            d.text(digits)
            d.key("Home")
            line = wrapped("Elemento 1: " + digits)
            d.wait_for_screen(headings(1) + line, cursor=(13, 4))
            mark = d.record()
            d.key("Enter")
            d.wait_for_screen(headings(1) + line + [ELEMENT_REFUSAL, "Elemento 1:"], cursor=(13, 7))
            enter = d.written()[mark:]
            enter = enter[:enter.index(ELEMENT_REFUSAL.encode())]
            moves = re.findall(rb"\x1b\[[0-9;]*([A-Za-z])", enter)
            if b"\x1b[1B" not in enter or b"A" in moves or b"E" in moves or enter.count(b"\n") != 1 or \
                    not enter.endswith(b"\n"):
                raise ScreenError(f"TERM={term}: Enter wrote {enter!r}, not a move down by ESC [ 1 B and "
                                  "the line end last")
    return test


test_enter_on_a_lines_first_row_moves_down_by_the_entrys_cud = enter_on_the_first_row_test("xterm")
test_enter_on_a_lines_first_row_moves_down_by_ansis_cud_with_no_entry = \
    enter_on_the_first_row_test("vectores-no-such-terminal")


# An entry whose clear pads by waiting (npc: no pad character): the clear
# goes at once, and the wait it asks for comes after it, before what follows.
SLOW_CLEAR = "slowclear|a terminal whose clear is waited for,\n\tnpc, clear=\\E[H\\E[J$<2000/>, use=xterm,\n"
CLEAR = b"\x1b[H\x1b[J"


def test_clear_that_pads_by_waiting_waits_after_it(program):
    """The first bytes come at once, the clear among them; the prompt behind
    it about 2 s later, as the entry asks. A wait at the start, before the
    clear, with the clear and the prompt together after it, is the entry's
    wait in the wrong place."""
    terminfo = tempfile.mkdtemp(prefix="vectores-terminfo-")
    try:
        source = os.path.join(terminfo, "entry.src")
        with open(source, "w") as f:
            f.write(SLOW_CLEAR)
        made = subprocess.run(["tic", "-o", terminfo, source], capture_output=True, text=True)
        if made.returncode != 0:
            raise ScreenError(f"tic could not compile the entry: {made.stderr}")
        env = {"PATH": "/usr/bin:/bin", "TERM": "slowclear", "TERMINFO": terminfo, "LC_ALL": "C.UTF-8"}
        start = time.monotonic()
        pid, fd = pty.fork()
        if pid == 0:
            os.execve(program, [program], env)
        seen, when = b"", {}
        try:
            while "prompt" not in when:
                left = start + 6.0 - time.monotonic()
                if left <= 0 or not select.select([fd], [], [], left)[0]:
                    raise ScreenError(f"waited 6 s for the length prompt; the bytes so far: {seen!r}")
                seen += os.read(fd, 4096)
                now = time.monotonic() - start
                if CLEAR in seen:
                    when.setdefault("clear", now)
                if LENGTH.encode()[:20] in seen:
                    when["prompt"] = now
        finally:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            os.close(fd)
        if "clear" not in when or seen.index(CLEAR) > seen.index(LENGTH.encode()[:20]):
            raise ScreenError(f"no clear before the prompt: {seen!r}")
        clear, prompt = when["clear"], when["prompt"]
        if clear > 1.0:
            raise ScreenError(f"the clear came {clear:.2f} s after the start, not at once: the wait came before it")
        if prompt - clear < 1.5:
            raise ScreenError(f"the prompt came {prompt - clear:.2f} s after the clear, not the 2 s the "
                              f"entry asks for (the clear at {clear:.2f} s, the prompt at {prompt:.2f} s)")
    finally:
        shutil.rmtree(terminfo, ignore_errors=True)


# Resizes in tmux, which reflows its rows and keeps the cursor's: the line
# written again there would leave the rows above it as a second copy.

def record_output(t):
    """From now on, what the program writes to the pane goes to a file too;
    gives a count of the prompt in it."""
    written = os.path.join(t.dir, "written")
    open(written, "wb").close()
    t._tmux("pipe-pane", "-t", "0", f"cat >> {quoted(written)}")

    def prompts():
        with open(written, "rb") as f:
            return f.read().count(LENGTH.encode()[:20])
    return prompts


def prompt_rows(t):
    return sum(line.startswith(LENGTH[:17]) for line in t.screen())


def typed_60_digits(r):
    """The 46-column prompt and 60 digits: two rows, the cursor at the end."""
    t = r.term
    digits = "1234567890" * 6
    r.answer_length(digits)
    t.wait_for_screen(wrapped(LENGTH + digits), cursor=(27, 2))
    return digits


def height_changed_alone(d):
    """Five rows fewer, then the 25 again, with the line's two rows fitting
    either way: the line is not written again, and the prompt is on the
    screen once (in tmux, which reflows, and in pyte, which keeps its rows
    and loses the blank ones below the cursor first). The width went to 60
    and back first, at the empty prompt: the widths those resizes left are
    not counted again for a later one."""
    digits = "1234567890" * 6
    prompt = LENGTH.encode()[:20]
    d.wait_for_text(LENGTH.strip())
    mark = d.record()
    for again, columns in enumerate((60, 80), 1):
        d.resize(columns, HEIGHT)
        d.wait_until(lambda: d.written()[mark:].count(prompt) == again, f"the prompt written again at {columns}")
    d.text(digits)
    d.wait_for_screen(wrapped(LENGTH + digits), cursor=(27, 2))
    mark = d.record()
    for rows in (20, HEIGHT):
        d.resize(80, rows)
        d.wait_until(lambda: d.tty_size() == (rows, 80), f"the terminal {rows} rows high")
    d.key("Left")  # after the resizes: the program has taken them when it moves the cursor
    d.wait_until(lambda: d.cursor()[0] == 25, "the cursor one digit back")
    d.holds(lambda: sum(line.startswith(LENGTH[:17]) for line in d.rows()) == 1, "the prompt on the screen once",
            period=0.3)
    d.wait_for_screen(wrapped(LENGTH + digits), cursor=(26, 2))
    again = d.written()[mark:].count(prompt)
    if again != 0:
        raise ScreenError(f"the prompt was written {again} times more\n{d.dump()}")
    if d.kind == "tmux":
        d.key("C-c")
        d.native.settings_kept()


test_height_changed_alone_draws_nothing = on_each(("tmux", "pyte"), height_changed_alone)


def test_fg_with_a_line_taller_than_the_window_knows_its_height(program):
    """A window of 6 rows of 20 columns, 150 digits at the length prompt (ten
    rows, the window showing the last six), Ctrl-Z and fg (under the test's
    own job-control shell): the line written again for the window's height
    as well as its width, Home shows its first six rows, the prompt's three
    among them, and a 2 typed there goes behind the prompt."""
    digits = "1234567890" * 15
    with start("pyte", program, columns=20, rows=6, jobs=True) as d:
        d.wait_for_screen(wrapped(LENGTH, 20), cursor=(7, 3))
        d.text(digits)
        d.wait_for_screen(wrapped(LENGTH + digits, 20)[-6:], cursor=(17, 6))
        d.key("C-z")
        d.native.wait_until_stopped()
        mark = d.record()
        d.native.order("fg")
        d.wait_for_bytes(LENGTH.encode()[:20], after=mark)
        d.key("Home")
        d.text("2")
        d.wait_for_screen(wrapped(LENGTH + "2" + digits, 20)[:6], cursor=(8, 3))


def test_width_burst_that_ends_as_it_began_is_drawn_once(program):
    """80, 60 and 80 columns again within a few ms (tmux passes the two on
    10 ms apart): the width changed on the way, so the line is written once
    again, once only, at 80; the screen then shows the prompt and the line
    from the cursor's row, an older copy above at most, and the editor goes
    on from there."""
    with Run(program) as r:
        t = r.term
        digits = typed_60_digits(r)
        written = record_output(t)
        t.sent.append("resize to 60, then 80")
        t._tmux("resize-window", "-t", "0", "-x", "60", "-y", str(HEIGHT), ";",
                "resize-window", "-t", "0", "-x", "80", "-y", str(HEIGHT))
        rows = wrapped(LENGTH + digits)
        t.wait_until(lambda: written() >= 1 and from_the_prompt(t.screen(), t.cursor(), LENGTH, rows, (26, 1)),
                     "the line written again at 80 columns")
        t.stays(lambda: written() == 1 and prompt_rows(t) <= 2,
                "the line written again once, one copy above at most (the prompt written again "
                f"{written()} times by now)")
        t.key("Home")
        t.type("7")
        rows = wrapped(LENGTH + "7" + digits)
        t.wait_until(lambda: from_the_prompt(t.screen(), t.cursor(), LENGTH, rows, (len(LENGTH) + 1, 0)),
                     "the 7 typed before the digits, on the line's last copy")
        t.key("C-c")
        r.settings_kept()


if __name__ == "__main__":
    sys.exit(run_tests(globals()))
