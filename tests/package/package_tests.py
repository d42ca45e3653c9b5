"""What the package test scripts share: the project's version, and the
runner with its Failure."""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from script_runner import Failure, run_tests  # noqa: E402,F401


def version_of_cmake(source):
    with open(os.path.join(source, "CMakeLists.txt")) as f:
        return re.search(r"project\(vectores VERSION ([0-9.]+)", f.read()).group(1)
