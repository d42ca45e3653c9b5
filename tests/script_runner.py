"""The command line that every Python test script shares, and what a failure
looks like, so that CTest shows each one as the same single line.

    SCRIPT --list                                   the names of its tests, for CTest
    SCRIPT [--source DIR --build DIR] PROGRAM NAME  runs the test NAME on PROGRAM

A test is a function `test_NAME(program)`; where the script is given
--source and --build, `test_NAME(program, source, build)`. It fails by
raising Failure (or any AssertionError) or by a subprocess's time-out: the
runner then prints `FAIL NAME: why` on standard error and exits 1. Anything
else it raises is a fault of the test itself: the same line, then the
traceback."""

import os
import subprocess
import sys
import traceback


class Failure(AssertionError):
    pass


def run_tests(namespace):
    """Runs the script's command line over the test_ functions in namespace;
    gives the exit status."""
    tests = {name[len("test_"):]: f for name, f in sorted(namespace.items()) if name.startswith("test_")}
    args = sys.argv[1:]
    if args == ["--list"]:
        print(";".join(tests))
        return 0
    given = {}
    for option in ("source", "build"):
        if f"--{option}" in args:
            at = args.index(f"--{option}")
            given[option] = args[at + 1]
            del args[at:at + 2]
    program, name = args
    try:
        tests[name](os.path.abspath(program), **given)
    except (AssertionError, subprocess.TimeoutExpired) as e:
        print(f"FAIL {name}: {e}", file=sys.stderr)
        return 1
    except Exception as e:  # noqa: BLE001 - the test's own fault, said the same way
        print(f"FAIL {name}: {type(e).__name__}: {e}", file=sys.stderr)
        traceback.print_exc()
        return 1
    print(f"ok {name}")
    return 0
