#!/usr/bin/env python3
"""Runs a program in the terminal it is started in, and writes how it ended
into a file: "exit N", or "signal N" when a signal ended it.

    launch.py STATUS_FILE [--ignore SIGNAL | --outlive SIGNAL | --own-group]... PROGRAM [ARGUMENT]...

The keyboard's signals go to the whole foreground group, this launcher
included: it takes them and lives on, while the program gets them with their
default action (caught signals are reset by exec). With --ignore the program
starts with that signal ignored, as nohup would start it. With --outlive the
launcher takes that signal too, as it takes SIGINT and SIGQUIT: --outlive
TSTP leaves the stop key to the program alone, as where the program is the
terminal's whole foreground group. With --own-group the program runs as a
process group of its own in the foreground, as a shell of job control runs
a job, while the launcher waits for it in its own group, seeing none of its
stops: the program's group is never orphaned while the launcher lives.
"""

import os
import signal
import subprocess
import sys


def main():
    args = sys.argv[1:]
    status_file = args.pop(0)
    ignored, outlived = [], [signal.SIGINT, signal.SIGQUIT]
    own_group = False
    while args[0] in ("--ignore", "--outlive", "--own-group"):
        if args[0] == "--own-group":
            own_group = True
            args = args[1:]
            continue
        (ignored if args[0] == "--ignore" else outlived).append(getattr(signal, "SIG" + args[1]))
        args = args[2:]
    for sig in outlived:
        signal.signal(sig, lambda *_: None)

    def child():
        for sig in ignored:
            signal.signal(sig, signal.SIG_IGN)
        if own_group:
            os.setpgid(0, 0)
            held = signal.signal(signal.SIGTTOU, signal.SIG_IGN)  # taken from the background
            os.tcsetpgrp(0, os.getpid())
            signal.signal(signal.SIGTTOU, held)

    code = subprocess.call(args, preexec_fn=child)
    how = f"signal {-code}" if code < 0 else f"exit {code}"
    with open(status_file + ".new", "w") as f:
        f.write(how + "\n")
    os.rename(status_file + ".new", status_file)


if __name__ == "__main__":
    main()
