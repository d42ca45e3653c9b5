#!/usr/bin/env python3
"""vectores in a real terminal at 80x25, checked line by line as a person sees
it: the dialogue and the result screens.

    screens.py --list           the names of the tests
    screens.py PROGRAM NAME     runs one test against the built program
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from script_runner import run_tests  # noqa: E402
from program import (LENGTH, P1, LENGTH_REFUSAL, ELEMENT_REFUSAL, Run, headings, union_screen,  # noqa: E402
                     intersection_screen, addition_screen, at_end)
from driver import start  # noqa: E402
from term import ScreenError  # noqa: E402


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
        t.type("1\n")
        t.wait_for_screen(headings(1) + ["Elemento 1: 1", "Elemento 2:"], cursor=(13, 5))
        t.type("2\n")
        t.wait_for_screen(headings(1) + ["Elemento 1: 1", "Elemento 2: 2", "Elemento 3:"], cursor=(13, 6))
        t.type("3\n")
        screen = headings(1) + ["Elemento 1: 1", "Elemento 2: 2", "Elemento 3: 3", "", "", P1]
        t.wait_for_screen(screen, cursor=at_end(screen))
        t.stays(lambda: not r.ended() and t.screen()[8] == P1, "the pause waiting")
        t.key("q")  # one key, no Enter, and it does not show
        t.wait_for_screen(headings(2) + ["Elemento 1:"], cursor=(13, 4))
        for i, typed in enumerate("789", start=1):
            t.wait_for(f"Elemento {i}:")
            t.type(typed + "\n")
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
        r.expect_ending("exit 0")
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
        r.expect_ending("exit 0")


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


# What a test that waits for a screen shows when the screen does not come.

def test_a_screen_that_differs_shows_where(program):
    """The screen as it stands, with each row that differs from the one
    expected marked beside it, and both cursors counted alike, column and
    row from 1: in the tmux pane of Run and on the driver's pyte screen."""
    prompt = LENGTH.rstrip()
    at, wrong_at = (len(LENGTH) + 1, 1), (len(LENGTH) + 2, 2)
    told = {}
    with Run(program) as r:
        r.term.wait_for_screen([prompt], cursor=at)
        try:
            r.term.wait_for_screen([prompt, "otra fila"], cursor=wrong_at, deadline=0.3)
        except ScreenError as e:
            told["tmux"] = str(e)
    with start("pyte", program) as d:
        d.wait_for_screen([prompt], cursor=at)
        try:
            d.wait_for_screen([prompt, "otra fila"], cursor=wrong_at, deadline=0.3)
        except ScreenError as e:
            told["pyte"] = str(e)
    wrong = []
    for kind in ("tmux", "pyte"):
        lines = told.get(kind, "").split("\n")
        marked = [line for line in lines if line[:1] in "-+" and line[1:4].lstrip().endswith("|")]
        said = [f"  1|{prompt}", f"cursor at {at}, expected at {wrong_at}"]
        if marked != ["- 2|otra fila", "+ 2|"] or not all(any(s in line for line in lines) for s in said):
            wrong.append(f"{kind}: {told.get(kind, 'no failure')}")
    if wrong:
        raise ScreenError("\n".join(wrong))


if __name__ == "__main__":
    sys.exit(run_tests(globals()))
