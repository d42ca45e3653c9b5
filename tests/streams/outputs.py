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


if __name__ == "__main__":
    sys.exit(run_tests(globals()))
