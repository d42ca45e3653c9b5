"""What the package test scripts share: their failures, the project's
version, and their command line."""

import os
import re
import subprocess
import sys


class Failure(AssertionError):
    pass


def version_of_cmake(source):
    with open(os.path.join(source, "CMakeLists.txt")) as f:
        return re.search(r"project\(vectores VERSION ([0-9.]+)", f.read()).group(1)


def run_tests(namespace):
    """--list, or --source DIR --build DIR PROGRAM NAME: runs the test named."""
    tests = {name[len("test_"):]: f for name, f in sorted(namespace.items()) if name.startswith("test_")}
    if sys.argv[1:] == ["--list"]:
        print(";".join(tests))
        return 0
    args = sys.argv[1:]
    source = args[args.index("--source") + 1]
    build = args[args.index("--build") + 1]
    program, name = args[-2], args[-1]
    try:
        tests[name](os.path.abspath(program), source, build)
    except (Failure, subprocess.TimeoutExpired) as e:
        print(f"FAIL {name}: {e}", file=sys.stderr)
        return 1
    print(f"ok {name}")
    return 0
