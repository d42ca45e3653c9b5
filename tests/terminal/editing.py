#!/usr/bin/env python3
"""vectores' line editor in a real terminal at 80x25: the keys that edit a
number's line, the history, long lines, a resize, a stop, and pasted text.

    editing.py --list           the names of the tests
    editing.py PROGRAM NAME     runs one test against the built program
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from script_runner import run_tests  # noqa: E402
from term import ScreenError, quoted  # noqa: E402
from program import (LENGTH, P1, LENGTH_REFUSAL, Run, Shell, headings, union_screen, at_end,  # noqa: E402
                     wrapped, from_the_prompt)

PROMPT = LENGTH  # the length prompt, where most of these type


def expect_length(r, n):
    """The vector 1 screen asks for exactly n elements."""
    t = r.term
    t.wait_for_screen(headings(1) + ["Elemento 1:"], cursor=(13, 4))
    t.type(" ".join(["0"] * (n - 1)) + "\n")
    t.wait_for(f"Elemento {n}:")
    t.type("0\n")
    t.wait_for(P1)


def test_left_and_insert(program):
    with Run(program) as r:
        t = r.term
        r.answer_length("2")
        t.key("Left")
        t.type("1")
        t.wait_for_screen([PROMPT + "12"], cursor=(len(PROMPT) + 2, 1))
        t.key("Enter")
        expect_length(r, 12)
        t.key("x")
        r.term.wait_for("vector 2--->")
        t.key("C-c")
        r.settings_kept()


def test_backspace_and_kill(program):
    with Run(program) as r:
        t = r.term
        r.answer_length("25")
        t.key("BSpace")
        t.wait_for_screen([PROMPT + "2"], cursor=(len(PROMPT) + 2, 1))
        t.type("x 9")
        t.key("C-u")
        t.wait_for_screen([PROMPT.rstrip()], cursor=(len(PROMPT) + 1, 1))
        t.type("3\n")
        expect_length(r, 3)
        t.key("C-c")
        r.settings_kept()


def test_terminal_kill_character(program):
    """stty kill ^X: ^X, which does nothing by default, erases the line."""
    with Run(program, before="stty kill ^X;") as r:
        t = r.term
        r.answer_length("15")
        t.key("C-x")
        t.wait_for_screen([PROMPT.rstrip()], cursor=(len(PROMPT) + 1, 1))
        t.type("2\n")
        expect_length(r, 2)
        t.key("x")
        t.wait_for("Elemento 1:")
        t.key("C-c")
        r.expect_ending("signal 2")
        r.settings_kept()


def test_up_recalls_an_earlier_line(program):
    with Run(program) as r:
        t = r.term
        r.answer_length("2\n")
        t.wait_for("Elemento 1:")
        t.type("7 8\n")
        t.wait_for(P1)
        t.key("x")
        t.wait_for_screen(headings(2) + ["Elemento 1:"], cursor=(13, 4))
        t.key("Up")
        t.wait_for_screen(headings(2) + ["Elemento 1: 7 8"], cursor=(16, 4))
        t.key("Up")
        t.wait_for_screen(headings(2) + ["Elemento 1: 2"], cursor=(14, 4))
        t.key("Down")
        t.key("Enter")
        t.wait_for(P1)
        t.key("x")
        screen = union_screen([7, 8], [7, 8], [7, 8])
        t.wait_for_screen(screen, cursor=at_end(screen))
        t.key("C-c")
        r.settings_kept()


def test_long_line_wraps_and_is_edited_across_the_wrap(program):
    with Run(program) as r:
        t = r.term
        r.answer_length("2\n")
        t.wait_for("Elemento 1:")
        typed = "1" + " " * 70 + "22222" + " " * 10  # 12 + 86 cells: into the second row
        t.type(typed)
        t.wait_for_screen(headings(1) + wrapped("Elemento 1: " + typed), cursor=(19, 5))
        t.key("Home")
        t.type("3")
        typed = "3" + typed
        t.wait_for_screen(headings(1) + wrapped("Elemento 1: " + typed), cursor=(14, 4))
        for _ in range(70):
            t.key("Right")
        t.key("BSpace")  # a blank on the second row: the rest moves back across the wrap
        typed = typed[:70] + typed[71:]
        t.wait_for_screen(headings(1) + wrapped("Elemento 1: " + typed), cursor=(3, 5))
        t.key("Enter")
        t.wait_for(P1)
        t.key("x")
        t.wait_for("Elemento 1:")
        t.type("5 6\n")
        t.wait_for(P1)
        t.key("x")
        screen = union_screen([31, 22222], [5, 6], [31, 22222, 5, 6])
        t.wait_for_screen(screen, cursor=at_end(screen))
        t.key("C-c")
        r.settings_kept()


def test_resize_while_editing(program):
    """The terminal narrows to 40 columns: the line is drawn again, wrapped
    at 40, with the cursor after the same character; editing goes on across
    the new wrap."""
    with Run(program) as r:
        t = r.term
        digits = "1234567890" * 4
        r.answer_length(digits)  # 46 + 40 cells: two rows at 80, three at 40
        t.wait_for_screen(wrapped(PROMPT + digits), cursor=(7, 2))
        t.resize(40)
        # The terminal may scroll rows into its history as it reflows them:
        # the rows are read from the cursor's.
        rows = wrapped(PROMPT + digits, 40)
        t.wait_until(lambda: [t.line_at_cursor(-2), t.line_at_cursor(-1), t.line_at_cursor(0)] == rows
                     and t.cursor()[0] == 6, f"the line wrapped at 40: {rows}")
        t.key("Home")
        t.type("9")
        rows = wrapped(PROMPT + "9" + digits, 40)
        t.wait_until(lambda: [t.line_at_cursor(-1), t.line_at_cursor(0), t.line_at_cursor(1)] == rows
                     and t.cursor()[0] == 7, f"the 9 typed before the digits: {rows}")
        t.key("End")
        t.key("C-u")
        t.type("1\n")
        expect_length(r, 1)
        t.key("C-c")
        r.settings_kept()


def shows_from_the_prompt(t, rows, cursor):
    return from_the_prompt(t.screen(), t.cursor(), PROMPT, rows, cursor)


def test_narrowed_step_by_step_the_line_stays_the_line(program):
    """tmux reflows and keeps the cursor's row: from 80 columns down to 30,
    each width shows the prompt and the line cut at it, no stale row of
    digits, the cursor after the same digit."""
    with Run(program) as r:
        t = r.term
        digits = "1234567890" * 6
        r.answer_length(digits)
        for _ in range(15):
            t.key("Left")
        at = len(PROMPT) + 45
        for width in (60, 50, 40, 30):
            t.resize(width)
            rows = wrapped(PROMPT + digits, width)
            t.wait_until(lambda: shows_from_the_prompt(t, rows, (at % width, at // width)),
                         f"the line cut at {width} columns")
        t.key("C-c")
        r.settings_kept()


def test_a_line_that_fills_its_row_stays_one_line_when_widened(program):
    """The 46-column prompt and 34 digits fill the 80-column row exactly,
    and the row is left as a wrapped one, not ended: widened to 100, the line
    is drawn once more where the cursor is, and edited there."""
    with Run(program) as r:
        t = r.term
        digits = ("1234567890" * 4)[:34]
        r.answer_length(digits)
        t.wait_for(PROMPT + digits)
        t.resize(100)
        # tmux keeps the cursor's row: the row it joined may stay above as
        # an old copy; from the prompt's last row, the line is the line.
        t.wait_until(lambda: shows_from_the_prompt(t, [PROMPT + digits], (80, 0)), "the line at 100 columns")
        t.key("BSpace")
        t.wait_until(lambda: shows_from_the_prompt(t, [PROMPT + digits[:-1]], (79, 0)), "one digit erased")
        t.key("C-c")
        r.settings_kept()


def test_a_prompt_ending_at_the_margin_keeps_its_line_below_it(program):
    """On a 46-column terminal the length prompt fills its row: emptying the
    line and typing again never leaves an empty row between them."""
    with Run(program) as r:
        t = r.term
        t.resize(46)
        t.wait_for(PROMPT.strip()[:20])
        for keys in ("12", "BSpace", "BSpace", "5", "BSpace", "7"):
            if keys == "BSpace":
                t.key(keys)
            else:
                t.type(keys)
        t.wait_until(lambda: shows_from_the_prompt(t, [PROMPT.rstrip(), "7"], (1, 1)), "the 7 right below the prompt")
        t.key("C-c")
        r.settings_kept()


def test_stop_and_fg_draw_the_line_again(program):
    with Shell() as sh:
        t = sh.term
        before = sh.settings("before")
        sh.run("clear")
        sh.run(quoted(program), wait_for=LENGTH.strip())
        t.type("12")
        t.wait_for(LENGTH + "12")
        t.key("C-z")
        t.wait_for("Stopped")
        sh.run("fg")
        t.wait_until(lambda: t.screen()[t.cursor()[1]] == LENGTH + "12"
                     and t.cursor()[0] == len(LENGTH) + 2, "the line drawn again behind its prompt")
        t.key("BSpace")
        t.type("\n")
        t.wait_for_screen(headings(1) + ["Elemento 1:"], cursor=(13, 4))
        t.key("C-c")
        t.wait_for("$")
        if sh.settings("after") != before:
            raise ScreenError("the settings changed")


def in_reverse(t, row):
    """What a row of tmux's screen shows in reverse. tmux writes an attribute
    only where it changes, rows after it included."""
    reverse, y, shown = False, 0, ""
    for piece in re.split(r"(\x1b\[[0-9;]*m|\n)", t._tmux("capture-pane", "-p", "-e", "-t", "0")):
        if piece == "\n":
            y += 1
        elif piece.startswith("\x1b["):
            for p in piece[2:-1].split(";"):
                reverse = p == "7" or (reverse and p not in ("", "0", "27"))
        elif y == row and reverse:
            shown += piece
    return shown.strip()


def test_fg_writes_the_line_again_without_the_attributes_left_on(program):
    """While the program is stopped, something the shell runs leaves reverse
    on: after fg the prompt and the line are written in plain cells, not in
    reverse (tmux's screen with its attributes)."""
    with Shell() as sh:
        t = sh.term
        sh.run("clear")
        sh.run(quoted(program), wait_for=LENGTH.strip())
        t.type("12")
        t.wait_for(LENGTH + "12")
        t.key("C-z")
        t.wait_for("Stopped")
        sh.run("printf '\\033[7m'")
        sh.fg()
        t.wait_until(lambda: t.screen()[t.cursor()[1]] == LENGTH + "12", "the line drawn again behind its prompt")
        shown = in_reverse(t, t.cursor()[1])
        if shown:
            raise ScreenError(f"the line written again in reverse: {shown!r}\n{t.dump()}")
        t.key("C-c")
        t.wait_for("$")


def test_resized_while_stopped_the_line_is_drawn_for_the_new_width(program):
    """A stopped job is told of no resize: after fg the width is read again."""
    digits = "1234567890" * 6
    with Shell() as sh:
        t = sh.term
        sh.run("clear")
        sh.run(quoted(program), wait_for=LENGTH.strip())
        t.type(digits)
        t.wait_for(digits[-10:])
        t.key("C-z")
        t.wait_for("Stopped")
        t.resize(40)
        sh.run("fg")
        whole = LENGTH + digits
        rows = wrapped(whole, 40)
        t.wait_until(lambda: shows_from_the_prompt(t, rows, (len(whole) % 40, len(rows) - 1)),
                     "the prompt and the line wrapped at 40 columns")
        prompt_row = t.cursor()[1] - (len(rows) - 1)
        t.key("Home")  # moved by the new width's rows and columns
        t.wait_until(lambda: t.cursor() == (len(LENGTH) % 40, prompt_row + 1), "the cursor at the line's start")
        t.key("C-c")
        t.wait_for("$")


def test_stop_and_fg_at_a_pause_write_its_prompt_again(program):
    """With the editor on, a pause stopped and brought back with fg shows its
    prompt again on the row the shell left the cursor on."""
    with Shell() as sh:
        t = sh.term
        sh.run("clear")
        sh.run(quoted(program), wait_for=LENGTH.strip())
        t.type("1\n")
        t.wait_for("Elemento 1:")
        t.type("5\n")
        t.wait_for(P1)
        t.key("C-z")
        t.wait_for("Stopped")
        sh.fg()
        t.wait_until(lambda: t.screen()[t.cursor()[1]] == P1 and t.cursor()[0] == len(P1),
                     "the pause's prompt written again")
        t.key("x")
        t.wait_for("vector 2--->")
        t.key("C-c")
        t.wait_for("$")


def test_stty_changed_while_stopped_is_honoured_after_fg(program):
    with Shell() as sh:
        t = sh.term
        sh.run("clear")
        sh.run(quoted(program), wait_for=LENGTH.strip())
        t.key("C-z")
        t.wait_for("Stopped")
        sh.run("stty erase '#'")
        sh.fg()
        t.type("12#")
        t.wait_until(lambda: t.screen()[t.cursor()[1]] == PROMPT + "1", "# erasing the 2")
        t.key("C-c")
        t.wait_for("$")
        sh.run("stty erase '^?'")


def test_pasted_lines_feed_the_numbers_and_every_pause_waits(program):
    with Run(program) as r:
        t = r.term
        t.wait_for(LENGTH.strip())
        t.paste("2\n1 2\n35 4\n")
        screen = headings(1) + ["Elemento 1: 1 2", "Elemento 2:", "", P1]
        t.wait_for_screen(screen, cursor=at_end(screen))
        t.stays(lambda: not r.ended() and t.screen()[6] == P1, "the pause waiting after the paste")
        t.key("x")
        screen = headings(2) + ["Elemento 1: 35 4", "Elemento 2:", "", P1]
        t.wait_for_screen(screen, cursor=at_end(screen))
        t.stays(lambda: not r.ended() and t.screen()[6] == P1, "the second pause waiting")
        t.key("x")
        screen = union_screen([1, 2], [35, 4], [1, 2, 35, 4])
        t.wait_for_screen(screen, cursor=at_end(screen))
        t.key("C-c")
        r.settings_kept()


def test_long_paste_at_a_pause_reaches_the_numbers_whole(program):
    """10 KB pasted at a pause, more than any earlier store held: the pause
    still waits, and the next prompts take the text from its front."""
    lines = [" ".join(str(10000 + 10 * row + i) for i in range(10)) for row in range(170)]
    with Run(program) as r:
        t = r.term
        t.wait_for(LENGTH.strip())
        t.paste("20\n" + " ".join(str(v) for v in range(1, 21)) + "\n")
        t.wait_for(P1)
        t.paste("\n".join(lines) + "\n")
        t.stays(lambda: not r.ended() and P1 in t.screen() and "vector 1--->" in t.screen()[0],
                "the pause waiting after the paste")
        t.key("x")
        t.wait_for("Elemento 1: " + lines[0])  # the paste's front, where it began
        t.wait_for("Elemento 11: 10010 10011")
        t.wait_for(P1)
        t.key("x")
        t.wait_for("UNION")
        shown = " ".join(t.screen())
        if "10000  10001" not in shown or "10019" not in shown or "10020" in shown:
            raise ScreenError(f"vector 2 is not 10000 to 10019\n{t.dump()}")
        t.key("C-c")
        r.settings_kept()


def test_pasted_text_with_no_line_end_shows_at_once(program):
    """A "7" pasted at a pause is on the next prompt's line before any other
    key: what is typed then joins it where the user can see it."""
    with Run(program) as r:
        t = r.term
        r.answer_length("1\n")
        t.wait_for("Elemento 1:")
        t.type("5\n")
        t.wait_for(P1)
        t.paste("7")
        t.key("x")
        t.wait_for_screen(headings(2) + ["Elemento 1: 7"], cursor=(14, 4))
        t.type("0\n")
        t.wait_for(P1)
        t.key("x")
        t.wait_for_screen(union_screen([5], [70], [5, 70]), cursor=None)
        t.key("C-c")
        r.settings_kept()


def test_pasted_line_past_the_capacity_is_refused_whole(program):
    """Its numbers are not taken cut short: the refusal, and the same prompt."""
    with Run(program) as r:
        t = r.term
        t.wait_for(LENGTH.strip())
        t.paste("1 " + "0" * 1100 + "7\n")
        t.wait_for(LENGTH_REFUSAL)
        t.wait_until(lambda: t.screen()[t.cursor()[1]].startswith(LENGTH.strip()), "the length asked again")
        t.type("2\n")
        expect_length(r, 2)
        t.key("C-c")
        r.settings_kept()


def test_pasted_control_keys_are_text(program):
    """Ctrl-A, Ctrl-U and DEL pasted through the keyboard edit nothing: they
    are in the line, shown as '?', as they would be in a file."""
    with Run(program) as r:
        t = r.term
        t.wait_for(LENGTH.strip())
        t.type("9")
        t.paste("1\x01\x15\x7f2")
        t.wait_for_screen([PROMPT + "91???2"], cursor=(len(PROMPT) + 7, 1))
        t.key("C-c")
        r.settings_kept()


def test_tab_is_a_blank(program):
    with Run(program) as r:
        t = r.term
        r.answer_length("1")
        t.key("Tab")
        t.type("2")
        t.wait_for_screen([PROMPT + "1 2"], cursor=(len(PROMPT) + 4, 1))
        t.key("Enter")  # the length 1, and the 2 for the first element
        t.wait_for(P1)
        t.key("x")
        t.wait_for("Elemento 1:")
        t.type("3\n")
        t.wait_for(P1)
        t.key("x")
        t.wait_for_screen(union_screen([2], [3], [2, 3]), cursor=None)
        t.key("C-c")
        r.settings_kept()


def test_closing_pause_leaves_the_keys_after_it_to_the_shell(program):
    """Keys typed in one burst with the closing key reach the shell."""
    with Shell() as sh:
        t = sh.term
        sh.run("clear")
        sh.run(quoted(program), wait_for=PROMPT.strip())
        t.type("0\n")
        for _ in range(4):
            t.wait_until(t.in_key_mode, "a pause")
            t.key("x")
        t.wait_for("PRESIONE UNA TECLA PARA TERMINAR")
        t.wait_until(t.in_key_mode, "the closing pause")
        t.type("xecho hecho")
        t.key("Enter")
        t.wait_until(lambda: "hecho" in [line.strip() for line in t.screen()], "the shell to run what was typed")


def test_ctrl_d_on_an_empty_line(program):
    with Run(program) as r:
        t = r.term
        r.answer_length("1")
        t.key("C-d")  # not the end: the line has a character, under the cursor or not
        t.key("Home")
        t.key("C-d")  # deletes it
        t.wait_for_screen([PROMPT.rstrip()], cursor=(len(PROMPT) + 1, 1))
        t.key("C-d")  # the end of the input: the length is 0
        t.wait_for_screen(headings(1) + ["", "", P1], cursor=(len(P1) + 1, 6))
        t.key("C-c")
        r.settings_kept()



def test_ctrl_l_writes_the_screen_again(program):
    """Another process writes over the screen while a number is being typed:
    Ctrl-L writes the screen again as it stood, the refusal and the line
    entered included, and the line being typed behind its prompt."""
    with Run(program) as r:
        t = r.term
        r.answer_length("3\n")
        t.type("5\nx\n7")
        screen = headings(1) + ["Elemento 1: 5", "Elemento 2: x",
                                "El elemento debe ser un número entero de -32768 a 32767.", "Elemento 2: 7"]
        t.wait_for_screen(screen, cursor=(14, 7))
        with open(t.pane_tty(), "w") as other:
            other.write("una línea de otro programa\notra\ny otra\n")
        t.wait_for("y otra")
        t.key("C-l")
        t.wait_for_screen(screen, cursor=(14, 7))
        t.type("8\n")
        t.wait_for_screen(screen[:-1] + ["Elemento 2: 78", "Elemento 3:"], cursor=(13, 8))
        t.key("C-c")


def test_ctrl_l_on_a_screen_taller_than_the_window(program):
    """A vector screen of more rows than the window shows: Ctrl-L writes it
    all again, and the window shows its last rows as before, the line being
    typed behind its prompt."""
    with Run(program) as r:
        t = r.term
        r.answer_length("20\n")
        t.type("".join(f"{n}\n" for n in range(1, 21)))
        t.wait_for(P1)
        t.key("k")
        t.wait_for("vector 2--->")
        t.type("".join(f"{n}\n" for n in range(101, 120)) + "7")
        t.wait_until(lambda: t.line_at_cursor() == "Elemento 20: 7", "the last prompt with 7 typed")
        before, cursor = t.screen(), t.cursor()
        with open(t.pane_tty(), "w") as other:
            other.write("\r\nescrito por otro programa\r\n")
        t.wait_for("escrito por otro programa")
        t.key("C-l")
        t.wait_until(lambda: t.screen() == before and t.cursor() == cursor, "the window as it was")
        t.key("C-c")

if __name__ == "__main__":
    sys.exit(run_tests(globals()))
