#!/usr/bin/env python3
"""vectores where the terminal's entry, its timing or its size limits decide
what the program does: which entries get the editor and bracketed paste,
the bell for a key the line cannot take, a lone Esc, padding, attributes
another program left on, Ctrl-L past the screen's text it keeps and where
the terminal cannot clear, a paste near the brim of the key queue's store,
and the note at an early end.

    guards.py --list           the names of the tests
    guards.py PROGRAM NAME     runs one test against the built program
"""

import contextlib
import os
import pty
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from script_runner import run_tests  # noqa: E402
from term import ScreenError  # noqa: E402
from program import (LENGTH, P1, LENGTH_REFUSAL, ELEMENT_REFUSAL, Run, union_screen,  # noqa: E402
                     from_the_prompt, headings, at_end, wrapped)
from pyte_terminal import Emulated  # noqa: E402
from emulators import stopped_with_12_on_the_line  # noqa: E402
from raw_pty import Pty  # noqa: E402
from pastes import (CUT, at_the_length_prompt, pasted_at_the_pause_after_vector_1, wait_until_all_read,  # noqa: E402
                    waits_for_its_key)
from drawing import widened_test  # noqa: E402
from driver import on_each, start  # noqa: E402

PASTE_ON = b"\x1b[?2004h"


def compiled(entries):
    """A terminfo directory of the test's own, with the entries compiled."""
    terminfo = tempfile.mkdtemp(prefix="vectores-terminfo-")
    source = os.path.join(terminfo, "entries.src")
    with open(source, "w") as f:
        f.write(entries)
    made = subprocess.run(["tic", "-o", terminfo, source], capture_output=True, text=True)
    if made.returncode != 0:
        shutil.rmtree(terminfo)
        raise ScreenError(f"tic could not compile the entries: {made.stderr}")
    return terminfo


# Entries of the test's own: xterm without its Left key (the entry then says
# nothing of what the keys send, and ANSI's are taken), xterm with no way to
# move down, and a terminal that moves the cursor but erases with ESC K, no
# CSI sequence, as hp2621 does.
ENTRIES = ("vectores-nokcub1|xterm without the Left key,\n\tkcub1@, use=xterm,\n"
           "vectores-nocud|xterm that cannot move down,\n\tcud@, cud1@, use=xterm,\n"
           "vectores-hp|erases with ESC K as hp2621,\n\tam, cols#80, lines#24, bel=^G, clear=\\EH\\EJ, cr=\\r,\n"
           "\tcub1=^H, cud1=\\n, cuf1=\\EC, cuu1=\\EA, ed=\\EJ, el=\\EK,\n")

# Who reads the line, by the terminal's entry: "1", Left as the terminal
# sends it, "2", Enter. The editor makes that 21, a length refused; the
# terminal's own line mode gives the program "1", its Left and "2", the
# length 1 and an element refused. A pause in line mode reads a byte at a
# time, inside a paste too, so that what follows its key stays for the
# numbers. (name, TERM, [(what to wait for, what to write)], what must follow
# in the bytes, whether bracketed paste is asked for.)
ENTRY_CASES = [
    ("vt52_gets_line_mode", "vt52", [(LENGTH, b"1\x1bD2\r")], ["vector 1--->", ELEMENT_REFUSAL], False),
    ("dumb_gets_line_mode", "dumb", [(LENGTH, b"1\x1b[D2\r")], ["vector 1--->", ELEMENT_REFUSAL], False),
    ("no_left_key_gets_the_editor", "vectores-nokcub1", [(LENGTH, b"1\x1b[D2\r")], [LENGTH_REFUSAL], True),
    ("no_move_down_gets_line_mode", "vectores-nocud", [(LENGTH, b"1\x1bOD2\r")], ["vector 1--->", ELEMENT_REFUSAL],
     False),
    ("erase_of_no_csi_gets_the_editor_without_paste_mode", "vectores-hp", [(LENGTH, b"1\x1b[D2\r")],
     [LENGTH_REFUSAL], False),
    ("xterm_gets_the_editor_and_paste_mode", "xterm", [(LENGTH, b"1\x1bOD2\r")], [LENGTH_REFUSAL], True),
    ("no_entry_gets_the_editor_and_paste_mode", "vectores-no-such-terminal", [(LENGTH, b"1\x1b[D2\r")],
     [LENGTH_REFUSAL], True),
    # The pause takes the x behind a paste, and leaves 6 to vector 2.
    ("line_mode_pause_reads_a_byte_at_a_time_in_a_paste", "dumb",
     [(LENGTH, b"1\r"), ("Elemento 1:", b"5\r"), (P1, b"\x1b[200~ \x1b[201~x6\r"), (P1, b"x")],
     ["Unión de los dos vectores.\r\n  5  6\r\n"], False),
]


def test_who_reads_the_line_by_the_entry(program):
    terminfo = compiled(ENTRIES)
    wrong = []
    try:
        for name, term, steps, following, brackets in ENTRY_CASES:
            p = Pty(program, term, terminfo)
            try:
                for wait, data in steps:
                    p.wait_for(wait)
                    os.write(p.fd, data)
                for follows in following:
                    p.wait_for(follows)
                if (PASTE_ON in p.seen) != brackets:
                    wrong.append(f"{name}: bracketed paste {'not ' if brackets else ''}asked for: {p.seen[:80]!r}")
            except ScreenError as e:
                wrong.append(f"{name}: {str(e)[:300]}")
            finally:
                os.kill(p.pid, 9)
                p.ended()
    finally:
        shutil.rmtree(terminfo)
    if wrong:
        raise ScreenError("\n".join(wrong))


def each_key_past_the_line_rings_the_bell(d):
    """1,030 digits typed at the length prompt: the line takes 1,024, and
    each of the other six rings the bell once, in the bytes as written."""
    mark = d.wait_for_bytes(b"vectores:", after=d.record())
    d.text("1" * 1030)
    with contextlib.suppress(ScreenError):  # a bell too few is said below, with the count
        d.wait_until(lambda: d.written().count(b"\a", mark) >= 6, "the six bells")
    d.key("C-u")  # the line emptied, and a length after it
    d.text("1\n")
    d.wait_for_bytes(b"vector 1--->", after=mark)
    bells = d.written().count(b"\a", mark)
    if bells != 6:
        raise ScreenError(f"{bells} bells for the six keys past the line, not 6: {d.written()[-200:]!r}")


test_each_key_past_the_line_rings_the_bell = on_each(("pty", "pyte"), each_key_past_the_line_rings_the_bell)


def lone_escape_in_the_editor_then_a_digit(d):
    """12, Esc, half a second, 3: the Esc is over once its wait ran out, and
    the 3 is typed, not taken for Alt-3."""
    d.wait_for_text(LENGTH.strip())
    d.send(b"12\x1b")
    time.sleep(0.5)  # only delivers the 3 late: the wait below is for the screen
    d.text("3")
    d.wait_until(lambda: d.rows()[0] == LENGTH + "123" and d.cursor() == (len(LENGTH) + 3, 0),
                 "123, the cursor after the 3")


test_lone_escape_in_the_editor_then_a_digit = on_each(("pyte", "tmux"), lone_escape_in_the_editor_then_a_digit)


# With no entry for TERM the editor draws with ANSI's own sequences, its
# erase below among them.
test_widened_line_erases_the_rows_below_with_no_entry = widened_test("vectores-no-such-terminal")


def test_paste_mode_asked_for_again_after_fg(program):
    """A stop ends bracketed paste, for the shell; fg asks for it again,
    before the prompt is written again, so that a paste after fg comes
    bracketed (under the test's own job-control shell)."""
    e = Emulated(program, jobs=True)
    try:
        stopped_with_12_on_the_line(e)
        e.pump(lambda: e.seen.endswith(b"\x1b[?2004l"), "bracketed paste ended by the stop")
        mark = len(e.seen)
        e.order("fg")
        e.pump(lambda: LENGTH.encode()[:20] in e.seen[mark:] and
               from_the_prompt(e.rows(), (e.screen.cursor.x, e.screen.cursor.y), LENGTH, [LENGTH + "12"],
                               (len(LENGTH) + 2, 0)), "the line written again")
        after = e.seen[mark:]
        if PASTE_ON not in after or after.index(PASTE_ON) > after.index(LENGTH.encode()[:20]):
            raise ScreenError(f"bracketed paste not asked for again before the prompt after fg: {after!r}")
    finally:
        e.close()


def test_padding_of_the_clear_is_written_whole(program):
    """TERM=vt100, whose clear is padded ($<50>): behind ESC [ H ESC [ J the
    program writes as many pad bytes as tput does at the same speed, and its
    prompt after them."""
    tput = shutil.which("tput")
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(tput, ["tput", "clear"], {"TERM": "vt100", "PATH": "/usr/bin:/bin"})
    clear = b""
    try:
        while True:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            clear += chunk
    finally:
        os.waitpid(pid, 0)
        os.close(fd)
    pads = len(clear) - len(clear.rstrip(b"\0"))
    if not clear.startswith(b"\x1b[H\x1b[J") or pads < 100:
        raise ScreenError(f"tput clear at the pty's speed: {clear!r}")
    p = Pty(program, "vt100")
    try:
        p.wait_for(LENGTH.strip())
    finally:
        os.kill(p.pid, 9)
        p.ended()
    at = p.seen.index(b"\x1b[H\x1b[J") + 6
    written = len(p.seen[at:]) - len(p.seen[at:].lstrip(b"\0"))
    if written != pads or not p.seen[at + written:].startswith(LENGTH.encode()[:20]):
        raise ScreenError(f"{written} pad bytes behind the clear, tput writes {pads}: {p.seen[:at + written + 20]!r}")


# Another program leaves reverse and a red background on, as a listing in
# colour cut short does. Before the editor writes anything again (the screen
# on Ctrl-L, the line after a resize) it turns them off, with the entry's own
# sequence (xterm's; vt100's, which is padded, with its padding) or, where
# TERM has no entry, ANSI's ESC [ m; what it writes shows in plain cells. An
# entry without such a sequence, and a dumb terminal, get none at all.
LEFT_ON = b"\x1b[7;41m"
NO_SGR0 = "vectores-nosgr0|xterm that cannot turn its attributes off,\n\tsgr0@, use=xterm,\n"
RESETS = (b"\x1b[m", b"\x1b[0m", b"\x1b(B")
# (TERM, the sequence, whether the editor writes the line again.)
ATTRIBUTES_OFF_CASES = [("xterm", b"\x1b(B\x1b[m", True), ("vt100", b"\x1b[m\x0f\0", True),
                        ("vectores-no-such-terminal", b"\x1b[m", True), ("vectores-nosgr0", None, True),
                        ("dumb", None, False)]


def plain(d, rows):
    """Whether every cell of the rows is without reverse and colour."""
    screen = d.native.screen
    return all(not screen.buffer[y][x].reverse and screen.buffer[y][x].bg == "default"
               for y in rows for x in range(screen.columns))


def attributes_off_before_each_redraw(d, off, written_again):
    prompt = LENGTH.encode()[:20]
    d.wait_for_text(LENGTH.strip())
    d.text("12")
    d.wait_for_text(LENGTH + "12")
    for what, redraw, rows in (("Ctrl-L", lambda: d.key("C-l"), range(25)),
                               ("a resize", lambda: d.resize(60, 25), range(1))):
        d.from_another_program(LEFT_ON)
        mark = d.wait_for_bytes(LEFT_ON, after=d.record())
        redraw()
        if written_again:
            d.wait_until(lambda: prompt in d.written()[mark:] and d.rows()[0] == LENGTH + "12" and
                         d.cursor() == (len(LENGTH) + 2, 0), f"the line written again after {what}")
        else:  # the terminal's own line mode: Ctrl-L is a character of the line
            d.holds(lambda: not any(r in d.written()[mark:] for r in RESETS), f"no reset after {what}")
        after = d.written()[mark:]
        if off is None:
            if any(r in after for r in RESETS):
                raise ScreenError(f"after {what}, a reset where the terminal has none: {after[:80]!r}")
            continue
        first = min(after.index(b) for b in (b"\x1b[2J", b"\x1b[J", b"\x1b[K", prompt) if b in after)
        if off not in after or after.index(off) > first:
            raise ScreenError(f"after {what}, {off!r} is not written before the erase and the text: {after[:80]!r}")
        if not plain(d, rows):
            raise ScreenError(f"after {what}, cells written again in the attributes left on\n{d.dump()}")


def test_attributes_left_on_are_turned_off_before_each_redraw(program):
    terminfo = compiled(NO_SGR0)
    wrong = []
    try:
        for term, off, written_again in ATTRIBUTES_OFF_CASES:
            with start("pyte", program, term=term, env={"TERMINFO": terminfo}) as d:
                try:
                    attributes_off_before_each_redraw(d, off, written_again)
                except AssertionError as e:
                    wrong.append(f"TERM={term}: {e}")
    finally:
        shutil.rmtree(terminfo)
    if wrong:
        raise ScreenError("\n".join(wrong))


def test_ctrl_l_past_the_text_kept_writes_all_that_is_kept(program):
    """20 lines of 1,000 digits pasted at the length prompt, each refused:
    some 22 KB of screen text, past the 16 KiB kept of it for Ctrl-L, which
    then lies in two pieces. Another program writes over the screen, and
    Ctrl-L writes it again as it stood: the last refusal, the prompt below
    it and the cursor behind it."""
    with start("pyte", program) as d:
        d.wait_for_text(LENGTH.strip())
        d.paste(("1" * 1000 + "\n") * 20)
        d.wait_until(lambda: d.written().count(LENGTH_REFUSAL.encode()) == 20 and
                     d.rows()[-2:] == [LENGTH_REFUSAL, LENGTH.rstrip()] and d.cursor() == (len(LENGTH), 24),
                     "the twentieth refusal, and the prompt below it")
        before = d.rows()
        d.from_another_program(b"\r\nescrito por otro programa\r\n")
        d.wait_for_text("escrito por otro programa")
        d.key("C-l")
        d.wait_until(lambda: d.rows() == before and d.cursor() == (len(LENGTH), 24), "the screen as it stood")


# An entry that moves the cursor but cannot clear: Ctrl-L writes the prompt
# and the line again on the next row, below what was there.
NO_CLEAR = "vectores-noclear-edits|xterm that cannot clear,\n\tclear@, use=xterm,\n"


def test_ctrl_l_where_the_terminal_cannot_clear_writes_the_line_on_a_fresh_row(program):
    terminfo = compiled(NO_CLEAR)
    try:
        with start("pyte", program, term="vectores-noclear-edits", env={"TERMINFO": terminfo}) as d:
            d.wait_for_text(LENGTH.strip())
            d.text("12")
            d.wait_for_screen([LENGTH + "12"], cursor=(len(LENGTH) + 3, 1))
            d.key("C-l")
            d.wait_for_screen([LENGTH + "12"] * 2, cursor=(len(LENGTH) + 3, 2))
    finally:
        shutil.rmtree(terminfo)


def test_no_early_end_note_when_the_numbers_come_from_the_terminal(program):
    """Numbers typed at the terminal, the screens into a file, and Ctrl-D
    after the first element: the user ended the input, and standard error
    says nothing of numbers missing."""
    with Run(program, redirect="> {dir}/out 2> {dir}/err") as r:
        t = r.term
        t.type("2\n5\n")  # the terminal's own line mode holds them until the program reads
        t.key("C-d")
        r.expect_ending("exit 0")
        err, out = r.read("err"), r.read("out")
        if "ADICION" not in out or err:
            raise ScreenError(f"standard error {err!r}; the output ends {out[-120:]!r}")


def test_paste_near_the_brim_of_the_store_is_kept_whole(program):
    """69,600 bytes pasted at a pause, the store keeping 68 KiB (69,632, its
    marks among them): nothing is cut, and the paste's last line, the one
    number in it behind lines of blanks, is vector 2's element."""
    pasted = (b" " * 999 + b"\r") * 69 + b" " * 597 + b"\r" + b"7\r"  # 69,600 bytes
    with Run(program) as r:
        t = r.term
        written, screen = pasted_at_the_pause_after_vector_1(r, pasted)
        wait_until_all_read(t)
        waits_for_its_key(r, screen)
        t.type("k")
        t.wait_until(lambda: t.line_at_cursor() == P1 and "7" in (t.line_at_cursor(-2), t.line_at_cursor(-3)),
                     "the pause after vector 2, its element 7 above it", deadline=10)
        t.type("k")
        waits_for_its_key(r, union_screen([5], [7], [5, 7]))
        t.key("C-c")
        with open(written, "rb") as f:
            said = f.read().count(CUT[:31].encode())
        if said:
            raise ScreenError(f"the cut was said {said} times for a paste that fits")


def test_paste_just_past_the_store_at_a_pause_is_cut(program):
    """70,000 bytes pasted at the pause after vector 1, a step past the 68 KiB
    the store keeps: the cut is said below the pause's prompt, and the pause
    waits on its prompt written again. On pyte's pseudo-terminal, which
    takes the paste in a tenth of a second (tmux, a second)."""
    with at_the_length_prompt(program) as d:
        d.text("1\n5\n")
        screen = headings(1) + ["Elemento 1: 5", "", "", P1]
        d.wait_for_screen(screen, cursor=at_end(screen))
        d.paste("1\n" * 35000)
        cut = screen + wrapped(CUT) + [P1]
        d.wait_for_screen(cut, cursor=at_end(cut))


if __name__ == "__main__":
    sys.exit(run_tests(globals()))
