#!/usr/bin/env python3
"""Runs a program in the terminal it is started in, and writes how it ended
into a file: "exit N", or "signal N" when a signal ended it.

    launch.py STATUS_FILE [--ignore SIGNAL]... PROGRAM [ARGUMENT]...

The keyboard's signals go to the whole foreground group, this launcher
included: it takes them and lives on, while the program gets them with their
default action (caught signals are reset by exec). With --ignore the program
starts with that signal ignored, as nohup would start it.
"""

import os
import signal
import subprocess
import sys


def main():
    args = sys.argv[1:]
    status_file = args.pop(0)
    ignored = []
    while args[0] == "--ignore":
        ignored.append(getattr(signal, "SIG" + args[1]))
        args = args[2:]
    for sig in (signal.SIGINT, signal.SIGQUIT):
        signal.signal(sig, lambda *_: None)

    def child():
        for sig in ignored:
            signal.signal(sig, signal.SIG_IGN)

    code = subprocess.call(args, preexec_fn=child)
    how = f"signal {-code}" if code < 0 else f"exit {code}"
    with open(status_file + ".new", "w") as f:
        f.write(how + "\n")
    os.rename(status_file + ".new", status_file)


if __name__ == "__main__":
    main()
