#!/usr/bin/env python3
"""vectores writing where its output cannot go, and reading with no terminal.

    outputs.py --list           the names of the tests
    outputs.py PROGRAM NAME     runs one test against the built program
"""

import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from script_runner import run_tests  # noqa: E402

BROKEN_PIPE = "vectores: error de escritura: tubería rota\n"
NUMBERS = b"20\n" + b" ".join(str(v).encode() for v in range(1, 41)) + b"\n"


def run(program, stdout, ignore_sigpipe=False, stdin=subprocess.PIPE, complaint=""):
    """Runs the program and gives its exit status; what it says on standard
    error must be `complaint`."""
    def child():
        os.setsid()  # no controlling terminal: nothing may wait for a key
        if ignore_sigpipe:
            signal.signal(signal.SIGPIPE, signal.SIG_IGN)
    with tempfile.TemporaryFile() as err:
        p = subprocess.Popen([program], stdin=stdin, stdout=stdout, stderr=err, preexec_fn=child)
        try:
            if stdin == subprocess.PIPE:
                p.stdin.write(NUMBERS)
                p.stdin.close()
            status = p.wait(timeout=5)
        except BrokenPipeError:
            status = p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            p.kill()
            raise AssertionError("the program did not end within 5 s")
        err.seek(0)
        said = err.read().decode()
    assert said == complaint, f"standard error {said!r}, expected {complaint!r}"
    return status


def closed_pipe():
    read_end, write_end = os.pipe()
    os.close(read_end)
    return write_end


def test_closed_pipe_ends_it_by_sigpipe(program):
    status = run(program, closed_pipe())
    assert status == -signal.SIGPIPE, f"status {status}, expected death by SIGPIPE"


def test_closed_pipe_with_sigpipe_ignored_fails(program):
    status = run(program, closed_pipe(), ignore_sigpipe=True, complaint=BROKEN_PIPE)
    assert status == 1, f"status {status}, expected 1"


def test_full_device_fails(program):
    with open("/dev/full", "wb") as full:
        status = run(program, full, complaint="vectores: error de escritura: no queda espacio en el dispositivo\n")
    assert status == 1, f"status {status}, expected 1"


def test_no_terminal_at_all_completes(program):
    status = run(program, subprocess.DEVNULL)
    assert status == 0, f"status {status}, expected 0"


def test_keyboard_input_with_output_gone_does_not_wait(program):
    """Numbers from a pipe that never ends: once the output has failed, the
    program asks for nothing more."""
    read_end, write_end = os.pipe()
    try:
        status = run(program, closed_pipe(), ignore_sigpipe=True, stdin=read_end, complaint=BROKEN_PIPE)
    finally:
        os.close(write_end)
    assert status == 1, f"status {status}, expected 1"


# A batch run whose numbers end early says so on standard error, after the
# last screen: (the numbers, what it says).
SHORT_INPUTS = [
    (b"3\n1 2", "vectores: la entrada terminó antes de tiempo: 4 elementos valen 0\n"),
    (b"1\n5\n", "vectores: la entrada terminó antes de tiempo: 1 elemento vale 0\n"),
    (b"", "vectores: la entrada terminó antes del tamaño: los vectores quedan vacíos\n"),
    (b"0\n", ""),   # nothing asked for that was not given
    (NUMBERS, ""),
]


def test_short_input_is_said(program):
    wrong = []
    for numbers, said in SHORT_INPUTS:
        with tempfile.TemporaryFile() as given, tempfile.TemporaryFile() as out, \
                tempfile.TemporaryFile() as err:
            given.write(numbers)
            given.seek(0)
            done = subprocess.run([program], stdin=given, stdout=out, stderr=err, preexec_fn=os.setsid,
                                  timeout=5)
            err.seek(0)
            got = err.read().decode()
        if done.returncode != 0 or got != said:
            wrong.append(f"{numbers[:20]!r}: status {done.returncode}, stderr {got!r}, expected {said!r}")
    if wrong:
        raise AssertionError("\n".join(wrong))


def test_short_input_on_a_terminal_is_not_said(program):
    """With the output on a terminal the screens show it: nothing after them."""
    import pty
    leader, follower = pty.openpty()
    try:
        with tempfile.TemporaryFile() as given, tempfile.TemporaryFile() as err:
            given.write(b"3\n1 2")
            given.seek(0)
            p = subprocess.Popen([program], stdin=given, stdout=follower, stderr=err, preexec_fn=os.setsid,
                                 env=dict(os.environ, TERM="dumb"))
            os.close(follower)
            follower = -1
            while True:  # what it writes, until it ends; no pause waits without a controlling terminal
                try:
                    if not os.read(leader, 4096):
                        break
                except OSError:
                    break
            status = p.wait(timeout=5)
            err.seek(0)
            said = err.read().decode()
    finally:
        os.close(leader)
        if follower >= 0:
            os.close(follower)
    if status != 0 or said:
        raise AssertionError(f"status {status}, stderr {said!r}")


if __name__ == "__main__":
    sys.exit(run_tests(globals()))
