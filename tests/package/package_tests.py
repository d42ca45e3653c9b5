"""What the package test scripts share: the project's version, the
environment of a make they run, and the runner with its Failure."""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from script_runner import Failure, run_tests  # noqa: E402,F401


def version_of_cmake(source):
    with open(os.path.join(source, "CMakeLists.txt")) as f:
        return re.search(r"project\(vectores VERSION ([0-9.]+)", f.read()).group(1)


# What a make passes down to the makes under it: a make check CXX=clang++
# passes CXX=clang++ in MAKEFLAGS, which would win over the CXX a test gives.
OUTER_MAKE = ("MAKEFLAGS", "MFLAGS", "MAKELEVEL", "MAKEOVERRIDES")


def make_environment(env=None):
    """env (the tests' own by default) for a make that a test runs, as a
    shell would give it: without what an outer make passes down. The
    variables given on that make's command line are in the environment too,
    where a test may set them as it needs."""
    return {k: v for k, v in (os.environ if env is None else env).items() if k not in OUTER_MAKE}
