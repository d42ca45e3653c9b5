#!/usr/bin/env python3
"""Pasted text at the limits, with the line editor on: a paste larger than
the key queue's store at a pause, paste marks split across reads, a pasted
line too long for the editor, and pasted bytes that are no character.

    pastes.py --list           the names of the tests
    pastes.py PROGRAM NAME     runs one test against the built program
"""

import codecs
import fcntl
import os
import struct
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from script_runner import run_tests  # noqa: E402
from term import HEIGHT, ScreenError, quoted  # noqa: E402
from program import (LENGTH, P1, P2, LENGTH_REFUSAL, ELEMENT_REFUSAL, Run, Shell, headings, union_screen,  # noqa: E402
                     intersection_screen, addition_screen, at_end, wrapped)
from pyte_terminal import Emulated  # noqa: E402
from driver import BRACKETS, start  # noqa: E402

CUT = "(El texto pegado no cabe entero: se guardan sus líneas hasta 68 KiB y se descarta el resto.)"


def paste_bytes(t, data):
    """Pastes bytes as they are, through a file (set-buffer takes text, and
    tmux's command messages are too small for 80 KB), bracketed when the
    program asked the terminal for that."""
    path = os.path.join(t.dir, "pasted")
    with open(path, "wb") as f:
        f.write(data)
    t.sent.append(f"paste {len(data)} bytes {data[:12]!r}...")
    t._tmux("load-buffer", path)
    t._tmux("paste-buffer", "-p", "-t", "0")


def unread(t):
    """How many bytes the pane's terminal holds that the program has not read."""
    fd = os.open(t.pane_tty(), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
    finally:
        os.close(fd)


def wait_until_all_read(t):
    """Waits for the program to have read everything written to its terminal:
    nothing unread at three looks 50 ms apart (tmux writes again as soon as
    there is room, so a paste still on its way leaves bytes unread)."""
    quiet = []

    def settled():
        quiet.append(unread(t) == 0)
        return quiet[-3:] == [True] * 3

    t.wait_until(settled, "the program to read the whole paste")


def waits_for_its_key(r, screen, period=0.3):
    """The screen is shown, and stays as it is with the run going on: the
    pause does not take the queued pasted text for its key."""
    t = r.term
    t.wait_for_screen(screen, cursor=at_end(screen))
    t.stays(lambda: not r.ended() and t.screen() == screen + [""] * (HEIGHT - len(screen)),
            "the pause waiting for a typed key", period)



def pasted_at_the_pause_after_vector_1(r, pasted):
    """Length 1, element 5, and at the pause after vector 1 the bytes pasted,
    with everything the program writes kept in a file: that file's path, and
    the screen of the pause as it stood before the paste."""
    t = r.term
    written = os.path.join(t.dir, "written")
    t._tmux("pipe-pane", "-t", "0", f"cat >> {quoted(written)}")
    r.answer_length("1\n")
    t.wait_for("Elemento 1:")
    t.type("5\n")
    screen = headings(1) + ["Elemento 1: 5", "", "", P1]
    t.wait_for_screen(screen, cursor=at_end(screen))
    paste_bytes(t, pasted)
    return written, screen

# A paste larger than the key queue's store, at the pause after vector 1
# (length 1, element 5): the pause goes on waiting, the cut is said once,
# and vector 2's element comes from the paste's front. (name, the pasted
# text, the rows of vector 2's screen above its pause, vector 2.)
BIG_PASTES = [
    ("ones", b"1\r" * 40000, ["Elemento 1: 1"], [1]),
    # The first line is x1: refused, and the next one, 1, taken.
    ("letter_first", b"x" + b"1\r" * 40000, ["Elemento 1: x1", ELEMENT_REFUSAL, "Elemento 1: 1"], [1]),
    # 1 is taken; the numbers left on its line have no prompt to go to.
    ("five_numbers_a_line", b"1 2 3 4 5\r" * 8000, ["Elemento 1: 1 2 3 4 5"], [1]),
]


def big_paste_test(pasted, vector2_rows, b):
    def test(program):
        with Run(program) as r:
            t = r.term
            written, screen = pasted_at_the_pause_after_vector_1(r, pasted)
            # The cut said on rows of its own, and the pause's prompt again
            # below it, where the pause waits.
            cut = screen + wrapped(CUT) + [P1]
            t.wait_until(lambda: t.screen()[:len(cut)] == cut, "the cut said below the pause's prompt\n"
                         + "\n".join(cut))
            wait_until_all_read(t)
            t.stays(lambda: not r.ended() and t.screen() == cut + [""] * (HEIGHT - len(cut))
                    and t.cursor() == (len(P1), len(cut) - 1), "the pause waiting after the paste")
            t.type("k")
            waits_for_its_key(r, headings(2) + vector2_rows + ["", "", P1])
            for shown in (union_screen([5], b, [5] + b), intersection_screen([5], b, []),
                          addition_screen([5], b)):
                t.type("k")
                waits_for_its_key(r, shown)
            t.type("k")
            r.expect_ending("exit 0")
            r.settings_kept()
            with open(written, "rb") as f:
                said = f.read().count(CUT[:31].encode())
            if said != 1:
                raise ScreenError(f"the cut was said {said} times in the run, not once")
    return test


def test_paste_cut_then_a_stop_writes_the_pause_prompt_again(program):
    """After the cut is said, the pause waits on its prompt written again
    below it; a stop and fg write that prompt again, where the pause waits."""
    with Shell() as sh:
        t = sh.term
        sh.run("clear")
        t.wait_for_screen(["$"])
        sh.run(quoted(program), wait_for=LENGTH.strip())
        t.type("1\n5\n")
        t.wait_for(P1)
        paste_bytes(t, b"1\r" * 40000)
        t.wait_until(lambda: t.line_at_cursor() == P1 and t.line_at_cursor(-1) == wrapped(CUT)[-1],
                     "the cut said, and the pause's prompt below it")
        wait_until_all_read(t)
        t.key("C-z")
        t.wait_for("Stopped")
        sh.fg()
        t.wait_until(lambda: t.line_at_cursor() == P1 and t.cursor()[0] == len(P1),
                     "the pause's prompt written again after fg")
        t.type("k")
        t.wait_for("vector 2--->")
        t.key("C-c")


for _name, _pasted, _rows, _b in BIG_PASTES:
    globals()[f"test_paste_past_the_store_at_a_pause_{_name}"] = big_paste_test(_pasted, _rows, _b)


# Paste marks split across two reads: the start mark 100 ms after its ESC
# (inside the time a lone ESC is waited for), the end mark 300 ms inside it.
# Delivered on a pseudo-terminal of the test's own, so that the pieces come
# at the moments given. At the length prompt the pasted line gives the length
# and vector 1; at an element prompt, vector 1, the length 2 typed first.
SPLITS = {
    "start_mark_split_after_its_escape": lambda text: ([b"\x1b", b"[200~" + text + b"\x1b[201~"], 0.1),
    "end_mark_split_inside_it": lambda text: ([b"\x1b[200~" + text + b"\x1b[20", b"1~"], 0.3),
}
PLACES = {
    # name: (typed first, pasted, vector 1's screen above its pause)
    "length_prompt": (b"", b"2 3 4\r", ["Elemento 1: Elemento 2:"]),
    "element_prompt": (b"2\r", b"3 4\r", ["Elemento 1: 3 4", "Elemento 2:"]),
}
VECTOR2 = b"5 6\r"


def from_a_file(program, text):
    """The union screen of a run whose numbers come from a file, its output
    into a pipe: the screens one after another, from UNION to its pause."""
    done = subprocess.run([program], input=text.replace(b"\r", b"\n"), capture_output=True, timeout=10,
                          start_new_session=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
    out = done.stdout.decode()
    if done.returncode != 0 or "UNION\n" not in out:
        raise ScreenError(f"the run from a file: status {done.returncode}, output {out[:300]!r}")
    return ("UNION\n" + out.split("UNION\n", 1)[1].split(P2, 1)[0] + P2).split("\n")


def in_key_mode(e):
    lflag = termios.tcgetattr(e.fd)[3]
    return not lflag & termios.ECHO and not lflag & termios.ICANON


def split_test(split, place):
    typed, text, rows = PLACES[place]
    pieces, delay = SPLITS[split](text)

    def test(program):
        expected_union = from_a_file(program, typed + text + VECTOR2)
        e = Emulated(program)
        try:
            e.pump(lambda: LENGTH.strip() in e.rows()[0] and in_key_mode(e), "the length prompt")
            if typed:
                e.type(typed)
                e.pump(lambda: e.rows()[3] == "Elemento 1:" and in_key_mode(e), "the first element's prompt")
            for i, piece in enumerate(pieces):
                if i > 0:
                    time.sleep(delay)  # only delivers the piece late: the waits below are for the screen
                e.type(piece)
            # The whole screen: no refusal, no piece of a mark left as text.
            screen = headings(1) + rows + ["", P1]
            e.pump(lambda: e.rows() == screen + [""] * (HEIGHT - len(screen)), "vector 1 from the pasted line\n"
                   + "\n".join(screen))
            e.type(b"k")
            e.pump(lambda: e.rows()[3] == "Elemento 1:", "vector 2's first prompt")
            e.type(VECTOR2)
            screen = headings(2) + ["Elemento 1: 5 6", "Elemento 2:", "", P1]
            e.pump(lambda: e.rows() == screen + [""] * (HEIGHT - len(screen)), "the pause after vector 2")
            e.type(b"k")
            e.pump(lambda: e.rows()[:len(expected_union)] == expected_union, "the union screen of the same "
                   "numbers from a file\n" + "\n".join(expected_union))
        finally:
            e.close()
    return test


for _split in SPLITS:
    for _place in PLACES:
        globals()[f"test_paste_{_split}_at_the_{_place}"] = split_test(_split, _place)


def send_with_a_gap(d, first, rest, gap=1.2):
    """Sends first, then rest once the program has read first and `gap`
    seconds have gone by: a gap it sees whole, however late it reads."""
    d.send(first)
    fd = os.open(os.readlink(f"/proc/{d.native.pid}/fd/0"), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        d.wait_until(lambda: struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0] == 0,
                     "the program to read what came before the gap")
    finally:
        os.close(fd)
    time.sleep(gap)  # only delivers the rest late: the waits after it are for the screen
    d.send(rest)


def at_the_length_prompt(program, locale=None):
    """The program on pyte's terminal, its length prompt up and key mode on,
    so that what is sent from now on is read as keys. In a locale of the
    tests' own (the locales fixture's), the terminal reads what the program
    writes in that locale's charset."""
    env = None
    if locale is not None:
        env = {"LC_ALL": locale, "LOCPATH": os.environ.get("LOCPATH", "")}
        if not os.path.isdir(os.path.join(env["LOCPATH"], locale)):
            raise ScreenError(f"no {locale} in LOCPATH (the locales fixture)")
    d = start("pyte", program, env=env)
    if locale is not None:  # pyte's byte stream reads UTF-8 unless given a decoder of its own
        d.native.stream.utf8_decoder = codecs.getincrementaldecoder(locale.split(".")[1])("replace")
    d.wait_until(lambda: d.rows()[0] == LENGTH.rstrip() and in_key_mode(d), "the length prompt in key mode")
    return d


def test_escape_right_before_a_paste_leaves_the_paste_text(program):
    """Esc typed right before a paste, in the same burst, is a key of its
    own: the paste is still text, its Ctrl-U and Ctrl-C shown as '?', and the
    run goes on (had the Esc taken the paste's start mark, the Ctrl-C would
    have ended it)."""
    with at_the_length_prompt(program) as d:
        d.send(b"\x1b" + BRACKETS[0] + b"2\x15\x03" + BRACKETS[1])
        line = LENGTH + "2??"
        d.wait_for_screen([line], cursor=(len(line) + 1, 1))
        d.holds(lambda: d.rows()[:2] == [line, ""], "the pasted line, with the run going on")
        d.key("C-u")
        d.text("1\n")
        d.wait_for_screen(headings(1) + ["Elemento 1:"], cursor=(13, 4))


def test_end_mark_split_past_its_wait_ends_the_paste_there(program):
    """A paste whose end mark stops for 1.2 s after ESC [ 2 0: the paste
    ended at the gap, the part of the mark that came is text, and what comes
    after it is typed: the rest of the mark, then Ctrl-U, which empties the
    line (pasted, it would be one more '?'), and a length of 3."""
    with at_the_length_prompt(program) as d:
        send_with_a_gap(d, BRACKETS[0] + b"2\x1b[20", b"1~\x153\r")
        d.wait_for_screen(headings(1) + ["Elemento 1:"], cursor=(13, 4))


def test_rest_of_a_stalled_paste_is_no_key_of_the_pause(program):
    """A paste that stops for 1.2 s (mlterm stops sending a large paste
    until the next key) ends at the gap; its rest, when it comes with its end
    mark, is typed up to the pause after vector 1, which drops what is still
    queued of it with the mark and waits for a key of its own (before, a '7'
    of the paste was its key, and " 8" vector 2's first line)."""
    with at_the_length_prompt(program) as d:
        send_with_a_gap(d, BRACKETS[0] + b"2\r5", b" 6\r7 8\r" + BRACKETS[1])
        screen = headings(1) + ["Elemento 1: 5 6", "Elemento 2:", "", P1]
        d.wait_for_screen(screen, cursor=at_end(screen))
        d.holds(lambda: d.rows()[:len(screen) + 1] == screen + [""], "the pause waiting for a key of its own")
        d.text("k")
        d.wait_for_screen(headings(2) + ["Elemento 1:"], cursor=(13, 4))


# A start mark split for 1.2 s after these bytes is text: the paste's line
# is then refused (before, "0~2" was read as a length of 0).
MARKS_CUT_SHORT = {"after_its_2": b"\x1b[2", "after_its_20": b"\x1b[20"}


def start_mark_split_past_its_wait_test(first):
    def test(program):
        with at_the_length_prompt(program) as d:
            send_with_a_gap(d, first, b"\x1b[200~"[len(first):] + b"2\r" + BRACKETS[1])
            screen = [LENGTH + "[200~2", LENGTH_REFUSAL, LENGTH.rstrip()]
            d.wait_for_screen(screen, cursor=(len(LENGTH) + 1, 3))
    return test


for _name, _first in MARKS_CUT_SHORT.items():
    globals()[f"test_start_mark_split_past_its_wait_{_name}_is_text"] = start_mark_split_past_its_wait_test(_first)


# Up at the prompt asked again after a refusal offers the lines typed before
# (the 16 last), never a pasted line too long for the editor: that line was
# never the editor's. (name, what is given at the length prompt, each step
# waited for by the refusal it brings, and the line Up shows.)
DIGITS = b"1234567890" * 200  # 2,000 bytes, past the editor's 1024
LONG = None  # the step that pastes DIGITS and a line end
RECALLS = [
    ("pasted_long_line_is_not_offered_again", [LONG], ""),
    ("pasted_long_line_is_passed_over_for_the_typed_one", ["25\n", LONG], "25"),
    ("typed_refused_length_is_offered_again", ["25\n"], "25"),
]


def recall_test(steps, recalled):
    def test(program):
        with Run(program) as r:
            t = r.term
            t.wait_for(LENGTH.strip())
            refusals = 0
            for step in steps:
                if step is LONG:
                    paste_bytes(t, DIGITS + b"\r")
                else:
                    t.type(step)
                refusals += 1
                # Counted in the scrollback too: a long line drawn may push the first one off.
                t.wait_until(lambda: t.history().split("\n").count(LENGTH_REFUSAL) == refusals
                             and t.screen()[t.cursor()[1]] == LENGTH.rstrip()
                             and t.cursor()[0] == len(LENGTH), "the refusal and the length asked again")
            row = t.cursor()[1]
            t.key("Up")
            line = (LENGTH + recalled).rstrip()
            t.wait_until(lambda: t.screen()[row] == line and t.cursor() == (len(LENGTH) + len(recalled), row),
                         f"the line after Up: {line!r}")
            t.stays(lambda: t.screen()[row] == line and t.screen()[row + 1:] == [""] * (HEIGHT - 1 - row),
                    "the line after Up")
            t.key("C-u")
            t.type("1\n")
            t.wait_for_screen(headings(1) + ["Elemento 1:"], cursor=(13, 4))
            t.key("C-c")
            r.settings_kept()
    return test


for _name, _steps, _recalled in RECALLS:
    globals()[f"test_up_after_a_refusal_{_name}"] = recall_test(_steps, _recalled)


def test_pasted_bytes_that_are_no_character_show_one_question_mark_each(program):
    """In UTF-8, C1 starts no character (its two-byte form would be an
    overlong one) and B1 follows a lead byte only: each of the six bytes is a
    character of the line of its own, shown as '?', and Home goes back over
    all six."""
    with Run(program, env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}) as r:
        t = r.term
        r.answer_length("1\n")
        t.wait_for_screen(headings(1) + ["Elemento 1:"], cursor=(13, 4))
        paste_bytes(t, b"\xc1\xb1" * 3 + b" 12")
        t.wait_for_screen(headings(1) + ["Elemento 1: ?????? 12"], cursor=(22, 4))
        t.key("Home")
        t.type("7")
        t.wait_for_screen(headings(1) + ["Elemento 1: 7?????? 12"], cursor=(14, 4))
        t.key("C-c")
        r.settings_kept()


# Pasted bytes that are no character in a charset other than UTF-8: each is
# shown as '?', and the editor goes on, Enter giving what the same line from
# a file gives (the length before the byte, and what follows it refused as
# vector 1's first element). In EUC-JP, a lead byte at the end of a paste
# whose end mark never comes is its last character once the quiet second
# is over; in Latin-1, a NUL is a control like any other. (name, the
# locale, what the terminal sends at the length prompt, the line shown.)
NO_CHARACTER_CASES = [
    ("euc_jp_lead_byte_ends_a_paste_that_stops", "C.EUC-JP", BRACKETS[0] + b"12\xb0", "12?"),
    ("latin1_nul", "C.ISO-8859-1", BRACKETS[0] + b"1\x002" + BRACKETS[1], "1?2"),
]


def no_character_test(locale, sent, shown):
    def test(program):
        with at_the_length_prompt(program, locale) as d:
            d.send(sent)
            d.wait_for_screen([LENGTH + shown], cursor=(len(LENGTH) + len(shown) + 1, 1))
            d.key("Enter")
            d.wait_for_screen(headings(1) + ["Elemento 1:", ELEMENT_REFUSAL, "Elemento 1:"], cursor=(13, 6))
    return test


for _name, _locale, _sent, _shown in NO_CHARACTER_CASES:
    globals()[f"test_pasted_{_name}_shows_a_question_mark"] = no_character_test(_locale, _sent, _shown)


if __name__ == "__main__":
    sys.exit(run_tests(globals()))
