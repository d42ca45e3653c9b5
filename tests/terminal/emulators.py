#!/usr/bin/env python3
"""vectores on a terminal that does not reflow its rows on a resize, as
xterm, rxvt and st do not: the program on a pseudo-terminal, its bytes fed
to pyte (whose Screen.resize keeps the rows and the cursor as they are), and
the pseudo-terminal resized as a window is. For job control, a small shell
of the test's own stands between: unlike bash, it never reads the terminal
while the job is stopped, so what the user typed ahead stays for the job.

    emulators.py --list           the names of the tests
    emulators.py PROGRAM NAME     runs one test against the built program
"""

import os
import signal
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from script_runner import run_tests  # noqa: E402
from term import ScreenError  # noqa: E402
from program import LENGTH, children, from_the_prompt, wrapped  # noqa: E402
from pyte_terminal import WIDTH, Emulated  # noqa: E402


def shows_from_the_prompt(e, prompt, rows, cursor):
    return from_the_prompt(e.rows(), (e.screen.cursor.x, e.screen.cursor.y), prompt, rows, cursor)


def test_resize_on_a_terminal_that_keeps_its_rows(program):
    """60 digits behind the 46-column length prompt, the cursor 15 from the
    end, and the window narrowed step by step, then widened again: each
    time, the prompt and the line wrapped at the new width, the cursor after
    the same digit."""
    e = Emulated(program)
    try:
        e.pump(lambda: LENGTH.strip() in e.rows()[0], "the length prompt")
        digits = "1234567890" * 6
        e.type(digits.encode())
        e.type(b"\x1b[D" * 15)
        whole = LENGTH + digits
        at = len(LENGTH) + 45
        e.pump(lambda: shows_from_the_prompt(e, LENGTH, wrapped(whole, WIDTH), (at % WIDTH, at // WIDTH)), "the line")
        for width in (60, 50, 40, 30, 70):
            e.resize(width)
            expected = wrapped(whole, width)
            e.pump(lambda: shows_from_the_prompt(e, LENGTH, expected, (at % width, at // width)),
                   f"the line drawn again at {width} columns")
        e.type(b"\x05\x15" + b"3\r")  # the line killed and another typed: what is shown is what is held
        e.pump(lambda: any("vector 1--->" in line for line in e.rows()), "the length taken")
    finally:
        e.close()


def test_ansi_moves_for_a_terminal_with_no_entry(program):
    """TERM names no entry: the editor moves the cursor with ANSI's own
    sequences, which every current terminal knows."""
    e = Emulated(program, term="vectores-no-such-terminal")
    try:
        e.pump(lambda: LENGTH.strip() in e.rows()[0], "the length prompt")
        e.type(b"12\x1b[D3")
        e.pump(lambda: e.rows()[0] == LENGTH + "132" and e.screen.cursor.x == len(LENGTH) + 2, "132, the cursor after 3")
    finally:
        e.close()


def test_latin1_letter_at_the_editor_is_one_character(program):
    """In a Latin-1 locale, \xf1 typed at the length prompt is one character
    of the line: it is refused, as a letter typed there is. (Taken for the
    start of a UTF-8 character, it would be dropped, and Enter would give an
    empty line and no refusal.)"""
    locales = os.environ.get("LOCPATH", "")
    if not os.path.isdir(os.path.join(locales, "C.ISO-8859-1")):
        raise ScreenError("no C.ISO-8859-1 in LOCPATH (the locales fixture)")
    e = Emulated(program, env={"LC_ALL": "C.ISO-8859-1", "LOCPATH": locales})
    try:
        e.pump(lambda: "vectores:" in e.rows()[0], "the length prompt")
        e.type(b"\xf1\r")
        e.pump(lambda: any("debe ser un n" in line for line in e.rows()), "the refusal")
    finally:
        e.close()


# Job control, under the test's own shell.

def read_by_the_shell(e):
    """What a shell that reads the terminal while the job is stopped would
    get at once, as bash's line editor reads it a key at a time: whatever
    the terminal holds unread, read at its own end, the settings put back
    after."""
    fd = os.open(os.readlink(f"/proc/{e.pid}/fd/0"), os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        settings = termios.tcgetattr(fd)
        keys = list(settings)
        keys[3] &= ~termios.ICANON
        keys[6] = list(keys[6])
        keys[6][termios.VMIN], keys[6][termios.VTIME] = 0, 0
        termios.tcsetattr(fd, termios.TCSANOW, keys)
        try:
            return os.read(fd, 4096)
        except BlockingIOError:
            return b""
        finally:
            termios.tcsetattr(fd, termios.TCSANOW, settings)
    finally:
        os.close(fd)


def test_keys_typed_with_ctrl_z_wait_for_the_job(program):
    """"12" and Ctrl-Z reach the terminal together: the program reads both
    into its queue before the stop, so that a shell reading the terminal
    meanwhile gets none of it, and after fg the line holds 12."""
    e = Emulated(program, jobs=True)
    try:
        e.pump(lambda: LENGTH.strip() in e.rows()[0], "the length prompt")
        e.type(b"12\x1a")  # in one write: the terminal has both before the program reads either
        e.wait_until_stopped()
        left = read_by_the_shell(e)
        if left:
            raise ScreenError(f"the stopped job left {left!r} in the terminal for the shell\n{e.dump()}")
        e.order("fg")
        e.pump(lambda: shows_from_the_prompt(e, LENGTH, [LENGTH + "12"], (len(LENGTH) + 2, 0)), "12 on the line")
    finally:
        e.close()



def stopped_with_12_on_the_line(e):
    """At the length prompt, 12 typed and then Ctrl-Z: the job stopped."""
    e.pump(lambda: LENGTH.strip() in e.rows()[0], "the length prompt")
    e.type(b"12")
    e.pump(lambda: e.rows()[0] == LENGTH + "12", "12 on the line")
    e.type(b"\x1a")
    e.wait_until_stopped()

def test_line_written_again_after_fg_on_a_clean_row(program):
    """While the job is stopped the shell writes on the row where the
    cursor is, and below it (a prompt with a clock at its right, a line of
    its own), and fg leaves the cursor there: the prompt and the line are
    written again on that row with nothing of the shell's left beside or
    below them."""
    e = Emulated(program, jobs=True)
    try:
        stopped_with_12_on_the_line(e)
        e.order("say \r\n$ fg\x1b[70G[12:00]\r\n(listo)\x1b[A\x1b[5G")
        e.pump(lambda: e.rows()[2] == "(listo)", "what the shell wrote")
        e.order("fg")
        e.pump(lambda: shows_from_the_prompt(e, LENGTH, [LENGTH + "12"], (len(LENGTH) + 2, 0)),
               "the line written again on a clean row")
    finally:
        e.close()


def test_continued_job_takes_its_keys_at_once(program):
    """Stopped at a prompt, continued in the background (where it stops
    again, for the terminal), then brought back by fg: the terminal is in
    key mode again before the user's next key, which the terminal therefore
    does not echo on its own. The key comes 50 ms after fg; a run in which
    even the good program was not given the processor by then is tried
    again."""
    prompt = LENGTH.encode()[:15]
    for attempt in range(3):
        e = Emulated(program, jobs=True)
        try:
            e.pump(lambda: LENGTH.strip() in e.rows()[0], "the length prompt")
            e.type(b"\x1a")
            e.wait_until_stopped()
            e.order("bg")
            e.wait_until_stopped()
            mark = len(e.seen)
            e.order("fg")
            time.sleep(0.05)
            e.type(b"7")
            e.pump(lambda: prompt in e.seen[mark:] and
                   shows_from_the_prompt(e, LENGTH, [LENGTH + "7"], (len(LENGTH) + 1, 0)),
                   "the prompt written again, and 7 on the line")
            after = e.seen[mark:]
            if b"7" not in after[:after.index(prompt)]:
                return
        finally:
            e.close()
    raise ScreenError(f"three times the terminal echoed the key before the program wrote its prompt again: {after!r}")


def test_stop_from_outside_in_line_mode_keeps_the_line_typed(program):
    """TERM=dumb, so the terminal's own line mode reads the length: 12 typed
    and not yet ended when a SIGTSTP comes from outside. The handler that
    stops the run throws none of it away: after fg, Enter gives the length
    12, not an empty line."""
    e = Emulated(program, term="dumb", jobs=True)
    try:
        e.pump(lambda: LENGTH.strip() in e.rows()[0], "the length prompt")
        e.type(b"12")
        e.pump(lambda: e.rows()[0] == LENGTH + "12", "12 echoed by the terminal")
        os.kill(children(e.pid)[0], signal.SIGTSTP)
        e.wait_until_stopped()
        e.order("fg")
        e.type(b"\r")
        e.pump(lambda: any("vector 1--->" in line for line in e.rows()), "the length 12, typed before the stop")
    finally:
        e.close()


if __name__ == "__main__":
    sys.exit(run_tests(globals()))
